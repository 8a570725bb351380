/*
 * Holds an image as one block of RGBA bytes, row after row without gaps, and edits, copies,
 * scales, encodes and decodes it. Sizes pass valid_size before they are stored, and the byte count
 * is kept equal to width times height times CHANNELS, which the pixel and row arithmetic relies
 * on. Pixel and rectangle calls clip to the image instead of failing. PNG input goes from load_png
 * through the checks in decode_png to from_rgba8; output goes from encode_png to
 * write_file_atomic.
 */
#include "engine/io/image.hpp"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/png_writer.hpp"

namespace zorps {
namespace {

constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool valid_size(int w, int h) {
    return w >= 1 && h >= 1 && w <= Image::MAX_SIDE && h <= Image::MAX_SIDE;
}

void log_image(std::string_view text) {
    engine_log(LogLevel::Warning, "image", text);
}

// Whether every chunk after the signature lies inside the bytes. The decoder reserves room for a
// chunk as its header claims before reading it, so a small file claiming a huge chunk would make
// it allocate gigabytes.
bool chunks_fit(std::span<const std::uint8_t> bytes) {
    std::size_t at = sizeof(PNG_SIGNATURE);
    // Eight bytes are needed to read a chunk's length and type. Fewer left over without an IEND
    // still returns true, leaving a cut-off file for the decoder to judge.
    while (at + 8 <= bytes.size()) {
        // The length is big-endian. Each byte is widened before the shift, as a top byte of 0x80
        // or more would not fit an int when shifted by 24.
        const std::size_t length = (std::size_t{bytes[at]} << 24) | (std::size_t{bytes[at + 1]} << 16) |
                                   (std::size_t{bytes[at + 2]} << 8) | std::size_t{bytes[at + 3]};
        // Length, type, data and checksum.
        if (length > bytes.size() - at - 12 || at + 12 > bytes.size()) return false;
        // Bytes after IEND are not examined.
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return true;
        // Steps over the 12 framing bytes and the data: an IHDR of 13 bytes at offset 8 puts the
        // next chunk at 33.
        at += 12 + length;
    }
    return true;
}

}  // namespace

// A refused size leaves the image empty instead of throwing, so callers with unchecked sizes
// should test empty(). Zero by zero is a quiet way to ask for an empty image; other bad sizes are
// logged.
Image::Image(int width, int height, Rgba8 fill_color) {
    if (!valid_size(width, height)) {
        if (width != 0 || height != 0)
            log_image("refused image size " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    _width = width;
    _height = height;
    _bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * CHANNELS);
    // The bytes start zero: transparent black needs no second pass over them.
    if (fill_color != Rgba8{}) fill(fill_color);
}

Image Image::create(int width, int height, const Color& fill_color) {
    return Image(width, height, Rgba8::from_color(fill_color));
}

std::optional<Image> Image::from_rgba8(int width, int height, std::vector<std::uint8_t> bytes) {
    if (!valid_size(width, height)) return std::nullopt;
    // The match must be exact, as later accesses index by width and height without looking at the
    // vector's size. At four channels, 2 by 3 pixels take 24 bytes.
    if (bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * CHANNELS)
        return std::nullopt;
    Image img;
    img._width = width;
    img._height = height;
    img._bytes = std::move(bytes);
    return img;
}

Rgba8 Image::get_rgba8(int x, int y) const {
    if (!has_pixel(x, y)) return {};
    // The cast of y makes the whole sum size_t, so large images do not overflow int. In an image
    // 10 wide, pixel (3, 2) is number 23 and starts at byte 92.
    const std::uint8_t* p = &_bytes[(static_cast<std::size_t>(y) * _width + x) * CHANNELS];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set_rgba8(int x, int y, Rgba8 c) {
    if (!has_pixel(x, y)) return;
    std::uint8_t* p = &_bytes[(static_cast<std::size_t>(y) * _width + x) * CHANNELS];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Color Image::get_pixel(int x, int y) const {
    if (!has_pixel(x, y)) return Color(0.0, 0.0, 0.0, 0.0);
    return get_rgba8(x, y).to_color();
}

void Image::set_pixel(int x, int y, const Color& c) {
    set_rgba8(x, y, Rgba8::from_color(c));
}

void Image::fill(Rgba8 c) {
    fill_rect({0, 0, _width, _height}, c);
}

void Image::fill_rect(const Rect2i& rect, Rgba8 c) {
    // After clipping, the row pointers below stay inside the buffer for any rectangle, including
    // one with a negative corner.
    const Rect2i r = rect.intersection({0, 0, _width, _height});
    if (r.empty()) return;
    const std::uint8_t px[4] = {c.r, c.g, c.b, c.a};
    // Fill the first row, then copy it down.
    std::uint8_t* first = row(r.y) + static_cast<std::size_t>(r.x) * CHANNELS;
    for (int x = 0; x < r.w; ++x) std::memcpy(first + static_cast<std::size_t>(x) * CHANNELS, px, CHANNELS);
    const std::size_t span = static_cast<std::size_t>(r.w) * CHANNELS;
    for (int y = r.y + 1; y < r.end_y(); ++y)
        std::memcpy(row(y) + static_cast<std::size_t>(r.x) * CHANNELS, first, span);
}

// Copies the bytes as they are, alpha included, with no blending. Parts outside either image are
// dropped without a report.
void Image::blit_rect(const Image& src, const Rect2i& src_rect, int dst_x, int dst_y) {
    // Clip against the source, then the destination, moving the other side along.
    Rect2i s = src_rect.intersection({0, 0, src._width, src._height});
    if (s.empty()) return;
    // What was cut from the source's left or top shifts the target by as much. A source x of -2
    // with width 5 becomes 0 with width 3, and a target x of 4 becomes 6.
    dst_x += s.x - src_rect.x;
    dst_y += s.y - src_rect.y;
    const Rect2i d = Rect2i{dst_x, dst_y, s.w, s.h}.intersection({0, 0, _width, _height});
    if (d.empty()) return;
    // The same in the other direction: a target x of -3 is clipped to 0, so reading starts 3
    // pixels further into the source.
    s.x += d.x - dst_x;
    s.y += d.y - dst_y;
    s.w = d.w;
    s.h = d.h;
    const std::size_t span = static_cast<std::size_t>(d.w) * CHANNELS;
    // memmove and the row order keep an overlapping copy within one image correct.
    const bool upward = &src == this && d.y > s.y;
    for (int i = 0; i < d.h; ++i) {
        const int k = upward ? d.h - 1 - i : i;
        std::memmove(row(d.y + k) + static_cast<std::size_t>(d.x) * CHANNELS,
                     src.row(s.y + k) + static_cast<std::size_t>(s.x) * CHANNELS, span);
    }
}

// The result has the clipped size, so it can be smaller than rect, and its corner is the clipped
// corner. A rectangle wholly outside gives an empty image.
Image Image::get_region(const Rect2i& rect) const {
    const Rect2i r = rect.intersection({0, 0, _width, _height});
    if (r.empty()) return {};
    Image out(r.w, r.h);
    out.blit_rect(*this, r, 0, 0);
    return out;
}

// False means a bad size or an empty image, and leaves the pixels untouched.
bool Image::resize_nearest(int new_width, int new_height) {
    if (!valid_size(new_width, new_height) || empty()) return false;
    if (new_width == _width && new_height == _height) return true;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(new_width) * static_cast<std::size_t>(new_height) *
                                  CHANNELS);
    // The source column for each x is the same in every row, so it is worked out once. From 10
    // wide to 4, columns 0, 2, 5 and 7 are taken; rounding down keeps the index below the old
    // width. The 64-bit product avoids overflow.
    std::vector<int> src_x(static_cast<std::size_t>(new_width));
    for (int x = 0; x < new_width; ++x)
        src_x[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<std::int64_t>(x) * _width / new_width);
    std::uint8_t* dst = out.data();
    for (int y = 0; y < new_height; ++y) {
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * _height / new_height);
        const std::uint8_t* srow = row(sy);
        for (int x = 0; x < new_width; ++x) {
            std::memcpy(dst, srow + static_cast<std::size_t>(src_x[static_cast<std::size_t>(x)]) * CHANNELS,
                        CHANNELS);
            dst += CHANNELS;
        }
    }
    // Replaced only now, because the loop above still reads rows with the old size and bytes.
    _width = new_width;
    _height = new_height;
    _bytes = std::move(out);
    return true;
}

Image Image::resized_nearest(int new_width, int new_height) const {
    Image copy = *this;
    if (!copy.resize_nearest(new_width, new_height)) return {};
    return copy;
}

// An empty vector stands for both an empty image and a failed encoding; only the failure is
// logged.
std::vector<std::uint8_t> Image::encode_png() const {
    if (empty()) return {};
    std::vector<std::uint8_t> out = encode_png_rgba(_bytes, _width, _height, stride());
    if (out.empty()) log_image("PNG encoding failed");
    return out;
}

std::optional<Image> Image::decode_png(std::span<const std::uint8_t> bytes, std::size_t max_pixels) {
    // stb_image also recognises other formats, so the signature is what restricts input to PNG.
    if (bytes.size() < sizeof(PNG_SIGNATURE) || std::memcmp(bytes.data(), PNG_SIGNATURE, sizeof(PNG_SIGNATURE)) != 0) {
        log_image("not a PNG");
        return std::nullopt;
    }
    // stb_image takes the length as an int, so this must precede the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        log_image("PNG data too large");
        return std::nullopt;
    }
    if (!chunks_fit(bytes)) {
        log_image("PNG chunk runs past the end of the data");
        return std::nullopt;
    }
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    // The header alone first: a hostile file must not make us allocate what it claims.
    if (stbi_info_from_memory(bytes.data(), len, &w, &h, &comp) == 0) {
        log_image(std::string("unreadable PNG header: ") + stbi_failure_reason());
        return std::nullopt;
    }
    // valid_size runs first, so the product is taken of two positive, bounded sides.
    if (!valid_size(w, h) ||
        static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > max_pixels) {
        log_image("PNG of " + std::to_string(w) + "x" + std::to_string(h) + " exceeds the size limit");
        return std::nullopt;
    }
    int dw = 0, dh = 0;
    // Asking for CHANNELS makes stb_image convert grey, palette or RGB files to the stored layout;
    // comp merely reports what the file had.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), len, &dw, &dh, &comp, CHANNELS);
    if (pixels == nullptr) {
        log_image(std::string("PNG decoding failed: ") + stbi_failure_reason());
        return std::nullopt;
    }
    // The limits were applied to w and h, and the copy below is sized from them, so the decoded
    // size has to agree.
    if (dw != w || dh != h) {
        stbi_image_free(pixels);
        log_image("PNG size changed while decoding");
        return std::nullopt;
    }
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * CHANNELS;
    // Copied out because the decoder's buffer has to be released with stbi_image_free and cannot
    // be handed to a vector.
    std::vector<std::uint8_t> data(pixels, pixels + n);
    stbi_image_free(pixels);
    return from_rgba8(w, h, std::move(data));
}

std::optional<Image> Image::load_png(const std::filesystem::path& path, std::size_t max_pixels) {
    // The default file size limit of read_file_bytes applies here, besides max_pixels on the
    // decoded size.
    const auto bytes = read_file_bytes(path);
    if (!bytes) return std::nullopt;
    return decode_png(*bytes, max_pixels);
}

bool Image::save_png(const std::filesystem::path& path) const {
    const auto png = encode_png();
    // Stops before the target is touched, so an empty image or a failed encoding does not replace
    // an existing file.
    if (png.empty()) return false;
    return write_file_atomic(path, png);
}

}  // namespace zorps
