/*
 * Encodes RGBA rows into a complete PNG held in memory. Each row is run through all five PNG
 * filters, and the one with the lowest estimated cost is stored behind a byte naming it. The
 * filtered rows are then compressed as one zlib stream and wrapped in length-and-checksum chunks
 * after the signature. Filters predict from the original pixels, not from filtered output, so the
 * input has to stay unchanged during the call. Unusable sizes and compression failures give an
 * empty vector.
 */
#include "engine/io/png_writer.hpp"

#if ZORPS_HAVE_ZLIB
#include <zlib.h>
#else
// The browser build has no zlib: stb_image_write's own deflate stands in, slower but the same format.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#endif

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zorps {
namespace {

constexpr int CHANNELS = 4;

// PNG integers are big-endian: 3600 is written as 00 00 0E 10.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t chunk_crc(const std::uint8_t* data, std::size_t len) {
#if ZORPS_HAVE_ZLIB
    return static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(len)));
#else
    // This computes the same CRC-32 as zlib, bit by bit. The term 0u - (c & 1u) is all ones when
    // the low bit is set and zero otherwise, which applies the polynomial without a branch.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < len; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
#endif
}

// The zlib stream of the filtered rows; empty on failure.
std::vector<std::uint8_t> deflate_rows(std::vector<std::uint8_t>& filtered) {
#if ZORPS_HAVE_ZLIB
    // Run-length matching suits filtered pictures: nearly the size of a full search, far faster.
    z_stream zs{};
    // Window bits of 15 ask for a zlib header and trailer, which PNG requires; a negative value
    // would give a raw deflate stream.
    if (deflateInit2(&zs, 6, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return {};
    // deflateBound gives room for the worst case, so one deflate call with Z_FINISH can take all
    // the input. Anything but Z_STREAM_END is therefore a failure.
    std::vector<std::uint8_t> packed(deflateBound(&zs, static_cast<uLong>(filtered.size())));
    zs.next_in = filtered.data();
    zs.avail_in = static_cast<uInt>(filtered.size());
    zs.next_out = packed.data();
    zs.avail_out = static_cast<uInt>(packed.size());
    const int rc = deflate(&zs, Z_FINISH);
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return {};
    return packed;
#else
    int len = 0;
    unsigned char* z = stbi_zlib_compress(filtered.data(), static_cast<int>(filtered.size()), &len, 6);
    if (!z || len <= 0) return {};
    // The bytes are copied into a vector so that the C allocation can be released at once.
    std::vector<std::uint8_t> packed(z, z + len);
    STBIW_FREE(z);
    return packed;
#endif
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers type and data but not the length, so its start is noted after the length
    // is written. An empty IEND still gets a checksum over its four type bytes.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, chunk_crc(out.data() + start, out.size() - start));
}

// Picks whichever of left, above and upper-left lies nearest to a + b - c. For 10, 20 and 15 the
// estimate is 15, so c wins. Ties go to a, then b; decoders use the same order, so changing it
// would corrupt the picture.
std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    if (pb <= pc) return static_cast<std::uint8_t>(b);
    return static_cast<std::uint8_t>(c);
}

// Treats the byte as signed and takes its size: 255 stands for -1 and costs 1, 128 costs 128.
unsigned cost_of(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// Fills `out` with the row filtered by `type`; returns the usual "sum of signed bytes" cost
// by which the cheapest filter is picked. One loop per filter keeps the inner loops branch-free.
template <typename Predict>
unsigned filter_with(const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::uint8_t* out,
                     Predict predict) {
    unsigned cost = 0;
    // The first pixel has no left neighbour, so left and upper-left count as zero.
    for (std::size_t i = 0; i < CHANNELS && i < n; ++i) {
        const auto v = static_cast<std::uint8_t>(row[i] - predict(0, prev[i], 0));
        out[i] = v;
        cost += cost_of(v);
    }
    for (std::size_t i = CHANNELS; i < n; ++i) {
        // Neighbours are a whole pixel back, so red is predicted from red. The difference wraps
        // modulo 256: 5 predicted as 10 is stored as 251, and a decoder adding 10 gets 5 again.
        const auto v = static_cast<std::uint8_t>(row[i] - predict(row[i - CHANNELS], prev[i], prev[i - CHANNELS]));
        out[i] = v;
        cost += cost_of(v);
    }
    return cost;
}

// The numbers are PNG's own filter codes and end up in the file, so they cannot be reordered.
unsigned filter_row(int type, const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::uint8_t* out) {
    switch (type) {
        case 1: return filter_with(row, prev, n, out, [](int a, int, int) { return a; });
        case 2: return filter_with(row, prev, n, out, [](int, int b, int) { return b; });
        case 3: return filter_with(row, prev, n, out, [](int a, int b, int) { return (a + b) / 2; });
        case 4: return filter_with(row, prev, n, out, [](int a, int b, int c) { return int{paeth(a, b, c)}; });
        default: return filter_with(row, prev, n, out, [](int, int, int) { return 0; });
    }
}

}  // namespace

std::vector<std::uint8_t> encode_png_rgba(std::span<const std::uint8_t> pixels, int width, int height,
                                          std::size_t stride) {
    if (width <= 0 || height <= 0) return {};
    const std::size_t row_bytes = static_cast<std::size_t>(width) * CHANNELS;
    // The last row needs no padding: width 2, height 3 and stride 12 need 12 * 2 + 8 = 32 bytes.
    if (stride < row_bytes || pixels.size() < stride * static_cast<std::size_t>(height - 1) + row_bytes) return {};

    // Each row takes one extra byte for its filter code.
    std::vector<std::uint8_t> filtered((row_bytes + 1) * static_cast<std::size_t>(height));
    const std::vector<std::uint8_t> zero_row(row_bytes, 0);
    std::array<std::vector<std::uint8_t>, 5> trial;
    for (auto& t : trial) t.resize(row_bytes);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + stride * static_cast<std::size_t>(y);
        // PNG defines the row above the first one as all zeros.
        const std::uint8_t* prev = y > 0 ? row - stride : zero_row.data();
        int best = 0;
        unsigned best_cost = ~0u;
        for (int type = 0; type < 5; ++type) {
            const unsigned cost = filter_row(type, row, prev, row_bytes, trial[type].data());
            // The strict comparison keeps the lowest code on a tie, so an all-zero row stays
            // unfiltered.
            if (cost < best_cost) {
                best_cost = cost;
                best = type;
            }
        }
        std::uint8_t* dst = filtered.data() + (row_bytes + 1) * static_cast<std::size_t>(y);
        dst[0] = static_cast<std::uint8_t>(best);
        std::memcpy(dst + 1, trial[best].data(), row_bytes);
    }

    const std::vector<std::uint8_t> packed = deflate_rows(filtered);
    if (packed.empty()) return {};

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no interlace
    // IHDR has to come first and IEND last for the file to be a valid PNG.
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

}  // namespace zorps
