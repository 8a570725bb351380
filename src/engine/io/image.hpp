#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"

namespace zorps {

struct Rgba8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr bool operator==(const Rgba8&) const = default;
    static constexpr Rgba8 from_color(const Color& c) { return {c.r8(), c.g8(), c.b8(), c.a8()}; }
    constexpr Color to_color() const { return Color::from_rgba8(r, g, b, a); }
};

// An RGBA image of 8 bits a channel: rows top to bottom, each row left to right, four bytes
// a pixel. An image of zero size is empty. Reads outside the image give transparent black and
// writes outside it are ignored; the raw accessors do no checks and are for hot loops.
class Image {
public:
    static constexpr int CHANNELS = 4;
    // The default limit on decoded images (64 MiB of pixels); callers reading untrusted
    // data may pass a tighter one.
    static constexpr std::size_t DEFAULT_MAX_PIXELS = std::size_t{4096} * 4096;
    // No side may exceed this, decoded or created.
    static constexpr int MAX_SIDE = 32768;

    Image() = default;
    // An image of the size filled with one colour; empty when a side is not in 1..MAX_SIDE.
    Image(int width, int height, Rgba8 fill = {});
    static Image create(int width, int height, const Color& fill);
    // Adopts raw RGBA bytes; nullopt when their count is not width * height * 4.
    static std::optional<Image> from_rgba8(int width, int height, std::vector<std::uint8_t> bytes);

    bool empty() const { return _width == 0 || _height == 0; }
    int width() const { return _width; }
    int height() const { return _height; }
    std::size_t stride() const { return static_cast<std::size_t>(_width) * CHANNELS; }
    bool operator==(const Image&) const = default;

    bool has_pixel(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }

    // Raw access. data()[(y * width + x) * 4 + 3] is the alpha of (x, y).
    std::uint8_t* data() { return _bytes.data(); }
    const std::uint8_t* data() const { return _bytes.data(); }
    std::uint8_t* row(int y) { return _bytes.data() + static_cast<std::size_t>(y) * stride(); }
    const std::uint8_t* row(int y) const { return _bytes.data() + static_cast<std::size_t>(y) * stride(); }
    const std::vector<std::uint8_t>& bytes() const { return _bytes; }

    // Alpha of a pixel, 0 outside the image.
    std::uint8_t alpha_at(int x, int y) const {
        return has_pixel(x, y) ? _bytes[(static_cast<std::size_t>(y) * _width + x) * CHANNELS + 3] : 0;
    }
    Rgba8 get_rgba8(int x, int y) const;
    void set_rgba8(int x, int y, Rgba8 c);
    Color get_pixel(int x, int y) const;
    void set_pixel(int x, int y, const Color& c);

    void fill(Rgba8 c);
    void fill(const Color& c) { fill(Rgba8::from_color(c)); }
    // Clipped to the image.
    void fill_rect(const Rect2i& rect, Rgba8 c);
    void fill_rect(const Rect2i& rect, const Color& c) { fill_rect(rect, Rgba8::from_color(c)); }

    // Copies src_rect of src to (dst_x, dst_y), replacing pixels (no blending); both sides
    // are clipped. src may be this image, overlapping regions included.
    void blit_rect(const Image& src, const Rect2i& src_rect, int dst_x, int dst_y);
    // A copy of the part of rect inside the image; empty when they do not overlap.
    Image get_region(const Rect2i& rect) const;

    // Nearest neighbour: target pixel (x, y) takes source (x * w / new_w, y * h / new_h),
    // rounded down. A size outside 1..MAX_SIDE leaves the image unchanged and returns false.
    bool resize_nearest(int new_width, int new_height);
    Image resized_nearest(int new_width, int new_height) const;

    // PNG of the image; empty when the image is empty or encoding fails.
    std::vector<std::uint8_t> encode_png() const;
    // Decodes PNG bytes to RGBA. nullopt for anything that is not a whole, valid PNG or that
    // claims more than max_pixels (checked on the header before anything is allocated).
    static std::optional<Image> decode_png(std::span<const std::uint8_t> bytes,
                                           std::size_t max_pixels = DEFAULT_MAX_PIXELS);

    static std::optional<Image> load_png(const std::filesystem::path& path,
                                         std::size_t max_pixels = DEFAULT_MAX_PIXELS);
    // Written atomically; false when the image is empty or the write fails.
    bool save_png(const std::filesystem::path& path) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _bytes;
};

}  // namespace zorps
