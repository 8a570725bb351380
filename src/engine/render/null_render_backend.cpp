/*
 * Keeps each geometry call as a batch in memory instead of drawing it, and adds up the texture
 * pixels a back end would have uploaded.
 */
#include "engine/render/render_backend.hpp"
#include "engine/render/texture.hpp"

namespace zorps {

void NullRenderBackend::begin_frame(Color clear_color) {
    _clear = clear_color;
    // The upload total is not reset here, so it runs on across frames.
    _batches.clear();
}

void NullRenderBackend::draw_geometry(const Texture* texture, TextureFilter filter, const RenderVertex* vertices,
                                      int vertex_count, const int* indices, int index_count) {
    if (texture) {
        // As a real back end would: the pixels are made before they go up.
        texture->pixels();
        for (const Rect2i& up : texture->take_pending_uploads())
            uploaded_pixels += static_cast<std::uint64_t>(up.w) * static_cast<std::uint64_t>(up.h);
    }
    Batch b;
    b.texture = texture;
    b.filter = filter;
    // Copied, because the caller's buffers are emptied right after the call.
    b.vertices.assign(vertices, vertices + vertex_count);
    b.indices.assign(indices, indices + index_count);
    _batches.push_back(std::move(b));
}

std::size_t NullRenderBackend::triangle_count() const {
    std::size_t n = 0;
    // Three indices make a triangle, so a quad's six count as 2.
    for (const auto& b : _batches) n += b.indices.size() / 3;
    return n;
}

}  // namespace zorps
