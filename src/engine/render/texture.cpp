#include "engine/render/texture.hpp"

#include <algorithm>
#include <cstring>

namespace zorps {

namespace {
std::uint64_t g_next_texture_id = 1;
std::vector<std::uint64_t>& released_ids() {
    // Never destroyed: textures held by other statics may die after it at exit.
    static auto* ids = new std::vector<std::uint64_t>();
    return *ids;
}
}  // namespace

Texture::Texture(int width, int height)
    : _width(std::max(0, width)),
      _height(std::max(0, height)),
      _pixels(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4u, 0),
      _id(g_next_texture_id++),
      _pending{0, 0, _width, _height} {}

Texture::Texture(int width, int height, const std::uint8_t* rgba) : Texture(width, height) {
    if (rgba && !_pixels.empty()) std::memcpy(_pixels.data(), rgba, _pixels.size());
}

Texture::~Texture() { released_ids().push_back(_id); }

void Texture::update(const std::uint8_t* rgba) {
    if (!rgba || _pixels.empty()) return;
    std::memcpy(_pixels.data(), rgba, _pixels.size());
    _pending = Rect2i{0, 0, _width, _height};
    _pixels_updated += static_cast<std::uint64_t>(_width) * static_cast<std::uint64_t>(_height);
}

void Texture::update_region(const std::uint8_t* source_rgba, Rect2i rect) {
    if (!source_rgba) return;
    const Rect2i r = rect.intersection(Rect2i{0, 0, _width, _height});
    if (r.empty()) return;
    const std::size_t row_bytes = static_cast<std::size_t>(r.w) * 4u;
    for (int y = r.y; y < r.end_y(); ++y) {
        const std::size_t off = (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                                 static_cast<std::size_t>(r.x)) * 4u;
        std::memcpy(_pixels.data() + off, source_rgba + off, row_bytes);
    }
    _pending = _pending.merge(r);
    _pixels_updated += static_cast<std::uint64_t>(r.w) * static_cast<std::uint64_t>(r.h);
}

Rect2i Texture::take_pending_upload() const {
    const Rect2i r = _pending;
    _pending = Rect2i{};
    return r;
}

std::vector<std::uint64_t> Texture::take_released_ids() {
    std::vector<std::uint64_t> out;
    out.swap(released_ids());
    return out;
}

}  // namespace zorps
