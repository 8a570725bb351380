#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/dirty_rects.hpp"
#include "engine/core/rect2.hpp"
#include "engine/io/image.hpp"

namespace zorps {

// The pixels of a terrain: one RGBA8 image or none, with the solidity rule (a pixel is solid
// when its alpha is 128 or more) and the rectangles changed since the display last took them.
// Reads are cheap enough for the hot paths; writes belong to the terrain's build and its edits.
class TerrainImage {
public:
    static constexpr std::uint8_t SOLID_ALPHA = 128;

    bool has_image() const { return _image.has_value() && _image->width() > 0 && _image->height() > 0; }
    int width() const { return _image ? _image->width() : 0; }
    int height() const { return _image ? _image->height() : 0; }
    const std::optional<Image>& image() const { return _image; }

    // Alpha byte of an in-image pixel; the caller has checked the bounds.
    std::uint8_t alpha_at(int x, int y) const {
        return _image->data()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(_image->width()) +
                               static_cast<std::size_t>(x)) * 4 + 3];
    }
    bool solid_px(int x, int y) const { return alpha_at(x, y) >= SOLID_ALPHA; }
    // Air outside the image.
    bool solid_px_or_air(int x, int y) const {
        return has_image() && static_cast<unsigned>(x) < static_cast<unsigned>(width()) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height()) && solid_px(x, y);
    }

    // The first solid row of column x among rows 0 to rows - 1; -1 without an image, outside
    // the image or for a column without land there.
    int _column_surface_y(int x, int rows) const;

    // The spawn bands of a classic match: columns below 34 % or above 66 % of the width.
    static bool _in_spawn_band_x(int x, int width);

    // Writable pixels; has_image() must hold.
    Image& pixels() { return *_image; }
    void set(Image img) { _image = std::move(img); }
    void reset() { _image.reset(); }
    std::optional<Image> take() { return std::exchange(_image, std::nullopt); }

    // Pixels changed since the display last took them (empty when none).
    const DirtyRects& dirty() const { return _dirty; }
    // Marks a pixel rectangle, clipped to the image.
    void mark_dirty(const Rect2i& r);
    void mark_all_dirty() { mark_dirty(Rect2i{0, 0, width(), height()}); }
    std::vector<Rect2i> take_dirty() { return _dirty.take(); }
    void clear_dirty() { _dirty.clear(); }

private:
    std::optional<Image> _image;
    DirtyRects _dirty;
};

}  // namespace zorps
