#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/png_writer.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps::testing {

// One frame drawn through SDL's software renderer, as RGBA bytes.
struct Frame {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    // Pixels in the rectangle markedly brighter than dark plates and the clear colour.
    int bright_in(Rect2 r) const {
        int n = 0;
        const int x0 = std::max(0, static_cast<int>(r.position.x)), x1 = std::min(w, static_cast<int>(r.end().x));
        const int y0 = std::max(0, static_cast<int>(r.position.y)), y1 = std::min(h, static_cast<int>(r.end().y));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
                if (std::max({px[i], px[i + 1], px[i + 2]}) > 180) ++n;
            }
        return n;
    }
};

// Draws the tree's frame offscreen and keeps it beside the build as `png_name` for a person
// to look at.
inline Frame render_frame(SceneTree& tree, Vec2 size, const std::string& png_name) {
    auto backend = SdlRenderBackend::create_offscreen(static_cast<int>(size.x), static_cast<int>(size.y));
    EXPECT_TRUE(backend);
    Frame f;
    if (!backend) return f;
    Renderer renderer(*backend);
    renderer.render_frame(tree);
    EXPECT_TRUE(backend->read_pixels(f.px, f.w, f.h));
    write_file_atomic(std::filesystem::path(ZORPS_BUILD_DIR) / png_name,
                      encode_png_rgba(f.px, f.w, f.h, static_cast<std::size_t>(f.w) * 4));
    return f;
}

}  // namespace zorps::testing
