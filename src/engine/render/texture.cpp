/*
 * Holds a texture's RGBA8 pixels in memory and records which rectangles changed, so that a reader
 * of take_pending_uploads can copy just those. Pixels come from the caller or from a filler that
 * runs later in _fill. Updates also raise a process-wide counter, and destroyed textures leave
 * their ids in a shared list.
 */
#include "engine/render/texture.hpp"

#include <algorithm>
#include <cstring>

namespace zorps {

namespace {
// Ids count up and are not reused, so anything stored under a dead texture's id cannot be taken
// for a new texture's.
std::uint64_t g_next_texture_id = 1;
std::uint64_t g_texture_changes = 0;
std::vector<std::uint64_t>& released_ids() {
    // Never destroyed: textures held by other statics may die after it at exit.
    static auto* ids = new std::vector<std::uint64_t>();
    return *ids;
}
// Widening before the multiplication avoids int overflow: 40000 by 40000 needs 6.4 billion bytes.
std::size_t byte_size(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u; }
}  // namespace

Texture::Texture(int width, int height)
    : _width(std::max(0, width)),
      _height(std::max(0, height)),
      _pixels(byte_size(_width, _height), 0),
      _id(g_next_texture_id++) {
    _pending.add(Rect2i{0, 0, _width, _height});
}

Texture::Texture(int width, int height, const std::uint8_t* rgba) : Texture(width, height) {
    if (rgba && !_pixels.empty()) std::memcpy(_pixels.data(), rgba, _pixels.size());
}

// No pixels are allocated here; _fill does that when they are first needed.
Texture::Texture(int width, int height, Filler filler)
    : _width(std::max(0, width)), _height(std::max(0, height)), _filler(std::move(filler)), _id(g_next_texture_id++) {
    _pending.add(Rect2i{0, 0, _width, _height});
}

Texture::~Texture() { released_ids().push_back(_id); }

void Texture::_fill() const {
    // The filler is taken out first so that it runs once. If it reports failure, anything it wrote
    // is wiped to transparent black.
    Filler fill = std::move(_filler);
    _filler = nullptr;
    _pixels.assign(byte_size(_width, _height), 0);
    if (fill && !_pixels.empty() && !fill(_pixels.data())) std::fill(_pixels.begin(), _pixels.end(), std::uint8_t{0});
    _pending.clear();
    _pending.add(Rect2i{0, 0, _width, _height});
}

void Texture::update(const std::uint8_t* rgba) {
    if (!rgba) return;
    // A full overwrite makes a waiting filler pointless. Its buffer may not exist yet, hence the
    // resize.
    _filler = nullptr;
    _pixels.resize(byte_size(_width, _height));
    if (_pixels.empty()) return;
    std::memcpy(_pixels.data(), rgba, _pixels.size());
    _pending.clear();
    _pending.add(Rect2i{0, 0, _width, _height});
    _pixels_updated += static_cast<std::uint64_t>(_width) * static_cast<std::uint64_t>(_height);
    ++g_texture_changes;
}

void Texture::update_region(const std::uint8_t* source_rgba, Rect2i rect) {
    if (!source_rgba) return;
    const Rect2i r = rect.intersection(Rect2i{0, 0, _width, _height});
    if (r.empty()) return;
    // Fills first, so that the pixels around the rectangle hold the filler's picture.
    if (_filler) _fill();
    const std::size_t row_bytes = static_cast<std::size_t>(r.w) * 4u;
    for (int y = r.y; y < r.end_y(); ++y) {
        // One offset serves both buffers, so the source must be a full-size image, not just the
        // rectangle. At width 10, x 2, y 1 starts at byte 48.
        const std::size_t off = (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                                 static_cast<std::size_t>(r.x)) * 4u;
        std::memcpy(_pixels.data() + off, source_rgba + off, row_bytes);
    }
    _pending.add(r);
    _pixels_updated += static_cast<std::uint64_t>(r.w) * static_cast<std::uint64_t>(r.h);
    ++g_texture_changes;
}

std::vector<Rect2i> Texture::take_pending_uploads() const { return _pending.take(); }

std::uint64_t Texture::changes() { return g_texture_changes; }

std::vector<std::uint64_t> Texture::take_released_ids() {
    std::vector<std::uint64_t> out;
    // Swapping empties the shared list, so each id is handed out once.
    out.swap(released_ids());
    return out;
}

}  // namespace zorps
