#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/dirty_rects.hpp"
#include "engine/core/rect2.hpp"

namespace zorps {

// Pixels that can be drawn: an RGBA8 copy kept on the CPU side, plus a record of which parts
// changed since the back end last uploaded it. A back end uploads lazily when the texture is
// drawn, so several edits in one frame cost one upload of their rectangles.
//
// A texture may be made from its size and a filler that makes its pixels when they are first
// asked for: a picture that is never drawn (a headless run) is then never decoded or copied.
class Texture {
public:
    // Writes width x height RGBA8 pixels into `rgba`, which arrives sized and transparent; false
    // when they could not be made (the texture then stays transparent).
    using Filler = std::function<bool(std::uint8_t* rgba)>;

    Texture(int width, int height);  // transparent
    Texture(int width, int height, const std::uint8_t* rgba);
    Texture(int width, int height, Filler filler);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> create(int width, int height, const std::uint8_t* rgba) {
        return std::make_shared<Texture>(width, height, rgba);
    }

    int width() const { return _width; }
    int height() const { return _height; }
    // Rows top to bottom, four bytes a pixel; the filler runs on the first call.
    const std::uint8_t* pixels() const { return pixel_data().data(); }
    const std::vector<std::uint8_t>& pixel_data() const {
        if (_filler) _fill();
        return _pixels;
    }
    // False while the filler has still to run.
    bool has_pixels() const { return !_filler; }
    std::uint64_t id() const { return _id; }

    // Replaces every pixel (same size).
    void update(const std::uint8_t* rgba);
    // Copies `rect` out of a full source picture of this texture's size (stride = width).
    void update_region(const std::uint8_t* source_rgba, Rect2i rect);

    // For the back end: the rectangles to upload since its last call, empty when nothing changed.
    std::vector<Rect2i> take_pending_uploads() const;
    bool has_pending_upload() const { return !_pending.empty(); }
    // Pixels copied into this texture by updates since creation (a measure of refresh cost).
    std::uint64_t pixels_updated() const { return _pixels_updated; }

    // Counts updates of any texture's pixels: unchanged between two frames, no picture changed.
    static std::uint64_t changes();
    // Ids of textures destroyed since the last call, so a back end can drop its copies.
    static std::vector<std::uint64_t> take_released_ids();

private:
    void _fill() const;

    int _width = 0;
    int _height = 0;
    mutable std::vector<std::uint8_t> _pixels;
    mutable Filler _filler;
    std::uint64_t _id = 0;
    mutable DirtyRects _pending;
    std::uint64_t _pixels_updated = 0;
};

}  // namespace zorps
