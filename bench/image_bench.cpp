/*
 * Times PNG encoding and decoding, an alpha scan and a nearest-neighbour enlargement on synthetic
 * terrain pictures. terrain_like draws them from fixed noise seeds, so a run can be compared with
 * the last one. The encode, decode and scan benches share one picture of 3600 x 900 without
 * changing it, while the resize bench draws a smaller source of its own. Inputs are made ready
 * before the timing loops, so drawing them is not measured.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/noise.hpp"
#include "engine/io/image.hpp"

namespace {

using zorps::Image;
using zorps::Rgba8;

// A match-sized terrain: air above a rolling surface, speckled dirt below, so the PNG
// compresses like a real map rather than like random bytes.
Image terrain_like(int w, int h) {
    Image img(w, h);
    const zorps::FractalNoise surface(7, 0.004, 4), grain(8, 0.08, 2);
    for (int x = 0; x < w; ++x) {
        // The surface swings around 55% of the height: at h = 900 a noise value of 0 gives top =
        // 495, and 0.5 gives 607.
        const int top = static_cast<int>(h * (0.55 + 0.25 * surface.get_noise_2d(x, 0.0)));
        for (int y = std::max(top, 0); y < h; ++y) {
            const double g = grain.get_noise_2d(x, y);
            const auto shade = static_cast<std::uint8_t>(110 + 30 * g);
            img.set_rgba8(x, y, {shade, static_cast<std::uint8_t>(shade * 0.62), static_cast<std::uint8_t>(shade * 0.35), 255});
        }
    }
    return img;
}

const Image& match_terrain() {
    static const Image img = terrain_like(3600, 900);
    return img;
}

void BM_PngEncode3600x900(benchmark::State& state) {
    const Image& img = match_terrain();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto png = img.encode_png();
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncode3600x900)->Unit(benchmark::kMillisecond);

void BM_PngDecode3600x900(benchmark::State& state) {
    const auto png = match_terrain().encode_png();
    for (auto _ : state) {
        auto img = Image::decode_png(png);
        benchmark::DoNotOptimize(img);
    }
}
BENCHMARK(BM_PngDecode3600x900)->Unit(benchmark::kMillisecond);

// The terrain's solidity test, once per pixel of the whole map.
void BM_AlphaScan3600x900(benchmark::State& state) {
    const Image& img = match_terrain();
    for (auto _ : state) {
        // The count is handed to DoNotOptimize below; without a use of it the compiler could drop
        // the whole scan.
        int solid = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) solid += img.alpha_at(x, y) >= 128;
        benchmark::DoNotOptimize(solid);
    }
    // Repeats the size given in match_terrain; change both together, or the rate per pixel is
    // wrong.
    state.SetItemsProcessed(state.iterations() * 3600 * 900);
}
BENCHMARK(BM_AlphaScan3600x900)->Unit(benchmark::kMillisecond);

void BM_ResizeNearest1280x720To3600x900(benchmark::State& state) {
    const Image src = terrain_like(1280, 720);
    for (auto _ : state) {
        Image big = src.resized_nearest(3600, 900);
        benchmark::DoNotOptimize(big.data());
    }
}
BENCHMARK(BM_ResizeNearest1280x720To3600x900)->Unit(benchmark::kMillisecond);

}  // namespace
