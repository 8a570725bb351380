// Terrain hot paths: the carve with its clean-up, the collision rebuild and the pixel queries
// that the computer opponent's search calls millions of times a turn.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/physics/character_body_2d.hpp"
#include "engine/physics/static_body_2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {
namespace {

constexpr int W = 3600;
constexpr int H = 900;

// One generated match terrain, made once.
const Image& generated_image() {
    // The lambda runs on the first call only, and its fixed seed gives every benchmark the same
    // land. The image is copied out because t ends with the lambda; an Image of W by H stands in
    // when t holds none.
    static const Image img = [] {
        PixelTerrain t;
        t.layout_profile = *MapLayouts::procedural().front();
        t.water_line_y = H - 60;
        RandomNumberGenerator rng(20240611);
        t.generate_hills(W, H, rng);
        return t.image() ? *t.image() : Image(W, H);
    }();
    return img;
}

// A terrain inside a scene tree, with its collision built before any timing starts. The tree owns
// the node, so the plain pointer is good only as long as this struct lives. Flags and image are
// set before add_child, so the node enters the tree already configured.
struct TreeTerrain {
    SceneTree tree;
    PixelTerrain* terrain = nullptr;
    TreeTerrain() {
        auto t = std::make_unique<PixelTerrain>();
        t->auto_generate = false;
        t->defer_ready_build = true;
        t->set_image(generated_image());
        t->water_line_y = H - 60;
        terrain = tree.root().add_child(std::move(t));
        terrain->rebuild_collision();
    }
};

// Draws random columns until n of them have land, so the range from 200 to W - 200 must hold some
// or the loop does not end. The fixed seed repeats the same points in each run. As y grows
// downwards, r * 0.5 puts the centre below the surface: radius 40 on a surface at 500 gives 520.
std::vector<Vec2> carve_points(const PixelTerrain& t, double r, int n) {
    RandomNumberGenerator rng(7);
    std::vector<Vec2> out;
    // Blasts on the land's surface, half the disc in the ground.
    while (static_cast<int>(out.size()) < n) {
        const double x = rng.randf_range(200, W - 200);
        if (t._column_surface_y(static_cast<int>(x), H) < 0) continue;
        out.push_back({x, t.surface_y_at(x) + r * 0.5});
    }
    return out;
}

void BM_CarveCircle(benchmark::State& state) {
    const double r = static_cast<double>(state.range(0));
    TreeTerrain s;
    const auto points = carve_points(*s.terrain, r, 256);
    std::size_t i = 0;
    for (auto _ : state) {
        s.terrain->carve_circle(points[i], r);
        // The points were chosen on untouched land, so after all 256 the image is put back.
        // Otherwise later carves would hit ground already removed and look cheaper. The timer is
        // paused to keep the copy out of the result.
        if (++i == points.size()) {
            state.PauseTiming();
            s.terrain->set_image(generated_image());
            i = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarveCircle)->Arg(16)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

void BM_RebuildCollision(benchmark::State& state) {
    TreeTerrain s;
    // Nothing is carved between iterations, so each rebuild starts from the same image. The box
    // count reported afterwards gives the size of the result to read the time against.
    for (auto _ : state) {
        s.terrain->rebuild_collision();
        benchmark::DoNotOptimize(s.terrain->collision_body());
    }
    state.counters["boxes"] = static_cast<double>(s.terrain->collision_body()->box_count());
}
BENCHMARK(BM_RebuildCollision)->Unit(benchmark::kMicrosecond);

std::vector<Vec2> random_points(int n) {
    RandomNumberGenerator rng(3);
    std::vector<Vec2> out;
    // The range reaches 50 pixels past each edge, so some queries fall outside the image and that
    // path is timed too.
    for (int i = 0; i < n; ++i) out.push_back({rng.randf_range(-50, W + 50), rng.randf_range(-50, H + 50)});
    return out;
}

void BM_IsSolid(benchmark::State& state) {
    PixelTerrain t;
    t.set_image(generated_image());
    const auto pts = random_points(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.is_solid(pts[i]));
        // Wraps 4095 back to 0 without a division. This works because the point count, 4096, is a
        // power of two; change both together.
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_IsSolid);

void BM_ColumnSurface(benchmark::State& state) {
    PixelTerrain t;
    t.set_image(generated_image());
    const auto pts = random_points(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        // The cast truncates towards zero, so an x of -0.5 asks for column 0 while -1.5 asks for
        // column -1.
        benchmark::DoNotOptimize(t._column_surface_y(static_cast<int>(pts[i].x), H));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_ColumnSurface);

void BM_FloorYNear(benchmark::State& state) {
    PixelTerrain t;
    t.set_image(generated_image());
    const auto pts = random_points(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.floor_y_near(pts[i].x, pts[i].y));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_FloorYNear);

void BM_MixedSpawnSpots(benchmark::State& state) {
    PixelTerrain t;
    t.set_image(generated_image());
    t.water_line_y = H - 60;
    for (auto _ : state) {
        // Seeded afresh in each iteration so that every call starts from the same random sequence
        // and the timings compare like with like.
        RandomNumberGenerator rng(5);
        benchmark::DoNotOptimize(t.pick_mixed_spawn_spots(8, rng, true, 0.4, 0.25));
    }
}
BENCHMARK(BM_MixedSpawnSpots)->Unit(benchmark::kMicrosecond);

// One physics tick of a walking creature on the terrain's collision body.
void BM_CreatureSlide(benchmark::State& state) {
    TreeTerrain s;
    auto* zorp = s.tree.root().emplace_child<CharacterBody2D>("Zorp");
    zorp->add_shape(Shape2D::capsule(7, 20, {0, -2}));
    zorp->set_collision_layer(2);
    zorp->set_collision_mask(1);
    zorp->floor_max_angle = 62.0 * 3.14159265358979323846 / 180.0;
    zorp->floor_snap_length = 10;
    zorp->floor_constant_speed = true;
    const double x0 = 900;
    // Starts 30 above the surface, so the first ticks are a short fall before the walk begins.
    const Vec2 start{x0, s.terrain->surface_y_at(x0) - 30};
    zorp->set_position(start);
    int n = 0;
    for (auto _ : state) {
        zorp->velocity.x = 120;
        // Gravity of 980 a second adds about 16.3 to the fall speed in each tick. The walking
        // speed is set again each tick, so whatever the last slide left in x does not carry over.
        zorp->velocity.y += 980.0 / 60.0;
        zorp->move_and_slide(1.0 / 60.0);
        // 600 ticks are ten seconds: at 120 a second the creature gets at most about 1200 from x
        // 900, well inside the 3600 wide map. Clearing the velocity keeps the old fall speed out
        // of the next run.
        if (++n == 600) {
            zorp->set_position(start);
            zorp->velocity = {};
            n = 0;
        }
    }
}
BENCHMARK(BM_CreatureSlide);

}  // namespace
}  // namespace zorps
