/*
 * Rasterises indexed triangles into an RGBA8 buffer in memory through the pixel_blit functions.
 * begin_frame fills the buffer and drops any clip, and each draw_geometry call then writes through
 * a PixelTarget limited to the clip in force. Untextured triangles are gathered and filled in one
 * batch, while textured ones are drawn in index order, two at a time where they form an upright
 * rectangle.
 */
#include "engine/render/software_render_backend.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.hpp"

namespace zorps {

// Sizes below 1 become 1, so the buffer has at least one pixel. _width and _height are declared
// before _pixels, so they are already set when its size is computed.
SoftwareRenderBackend::SoftwareRenderBackend(int width, int height)
    : _width(std::max(1, width)), _height(std::max(1, height)),
      _pixels(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4u, 0) {}

PixelTarget SoftwareRenderBackend::target() {
    return PixelTarget{_pixels.data(), _width, _height, _width * 4, _clip.value_or(Rect2i{0, 0, _width, _height})};
}

void SoftwareRenderBackend::begin_frame(Color clear_color) {
    _clip.reset();
    // Red takes the lowest byte, which comes first in memory on a little-endian machine. Alpha is
    // forced to 255 whatever the clear colour holds: r 255, g 128, b 0 gives 0xff0080ff.
    const std::uint32_t c = static_cast<std::uint32_t>(clear_color.r8()) |
                            static_cast<std::uint32_t>(clear_color.g8()) << 8 |
                            static_cast<std::uint32_t>(clear_color.b8()) << 16 | 0xff000000u;
    auto* words = reinterpret_cast<std::uint32_t*>(_pixels.data());
    std::fill(words, words + static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), c);
}

void SoftwareRenderBackend::set_clip_rect(const Rect2* rect) {
    if (rect == nullptr) {
        _clip.reset();
        return;
    }
    // Edges round outward so that partly covered pixels stay inside: x from 10.4 to 15.6 becomes
    // 10 to 16, 6 pixels wide. A negative size ends as an empty clip.
    const int x0 = static_cast<int>(std::floor(rect->position.x));
    const int y0 = static_cast<int>(std::floor(rect->position.y));
    const int x1 = static_cast<int>(std::ceil(rect->end().x));
    const int y1 = static_cast<int>(std::ceil(rect->end().y));
    _clip = Rect2i{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SoftwareRenderBackend::draw_geometry(const Texture* texture, TextureFilter filter, const RenderVertex* vertices,
                                          int vertex_count, const int* indices, int index_count) {
    if (vertex_count <= 0 || index_count <= 0) return;
    PixelTarget out = target();
    const bool smooth = filter == TextureFilter::Linear;
    // A triangle with an index outside the vertex array is skipped, and the others in the call are
    // still drawn.
    const auto valid = [&](const int* t) {
        return std::all_of(t, t + 3, [&](int k) { return k >= 0 && k < vertex_count; });
    };
    if (!texture) {
        // clear() keeps the vector's capacity, so later calls seldom allocate.
        _corners.clear();
        for (int i = 0; i + 3 <= index_count; i += 3) {
            if (!valid(indices + i)) continue;
            for (int k = 0; k < 3; ++k) {
                const RenderVertex& v = vertices[indices[i + k]];
                _corners.push_back(PaintVertex{v.x, v.y, v.r, v.g, v.b, v.a});
            }
        }
        fill_triangles(out, _corners.data(), static_cast<int>(_corners.size() / 3));
        return;
    }
    const PixelSource source{texture->pixels(), texture->width(), texture->height()};
    // Six indices are used at once for an upright rectangle, otherwise three, so a failed
    // rectangle test still lets the next pair start one triangle later. One or two leftover
    // indices are ignored.
    for (int i = 0; i + 3 <= index_count;) {
        UprightQuad q;
        if (i + 6 <= index_count && valid(indices + i) && valid(indices + i + 3) &&
            as_upright_quad(vertices, indices + i, q)) {
            // The whole rectangle gets a single colour, that of its first vertex.
            const RenderVertex& c = vertices[indices[i]];
            const TexturedRect rect{q.x, q.y, static_cast<double>(q.x) + q.w, static_cast<double>(q.y) + q.h,
                                    q.u0, q.v0, q.u1, q.v1, c.r, c.g, c.b, c.a};
            blit_textured_rect(out, source, rect, smooth);
            i += 6;
            continue;
        }
        if (valid(indices + i)) {
            TexVertex t[3];
            for (int k = 0; k < 3; ++k) {
                const RenderVertex& v = vertices[indices[i + k]];
                t[k] = TexVertex{v.x, v.y, v.u, v.v, v.r, v.g, v.b, v.a};
            }
            fill_textured_triangle(out, source, t[0], t[1], t[2], smooth);
        }
        i += 3;
    }
}

bool SoftwareRenderBackend::read_pixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    rgba = _pixels;
    width = _width;
    height = _height;
    return true;
}

}  // namespace zorps
