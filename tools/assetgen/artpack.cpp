// The art pack: explosion frames and the three supply crate pictures.

#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/common.hpp"
#include "tools/assetgen/jobs.hpp"
#include "tools/assetgen/png.hpp"
#include "tools/assetgen/raster.hpp"

namespace zorps::assetgen {

namespace {

// One job is made per frame, and the time step divides by this minus one, so it has to stay at 2
// or more.
constexpr int BOOM_FRAMES = 10;
constexpr int BOOM_SIZE = 96;  // the game scales it by radius / 48, so a 48 px blast fills it

// Blends linearly between six stops. For v = 0.5, x is 2.5, so the result lies halfway between the
// third and fourth stops. Callers may pass values outside 0 .. 1, since v is clamped first.
Color fire_ramp(double v) {
    // 0 is the white-hot core, 1 the sooty rim.
    static const Color stops[] = {{1.0, 1.0, 0.9, 1.0},  {1.0, 0.92, 0.45, 1.0}, {1.0, 0.62, 0.16, 1.0},
                                  {0.92, 0.3, 0.08, 1.0}, {0.5, 0.14, 0.08, 1.0}, {0.22, 0.16, 0.15, 1.0}};
    constexpr int n = sizeof(stops) / sizeof(stops[0]);
    const double x = clamp01(v) * (n - 1);
    // Without the cap, v = 1 would give k = 5 and read a stop past the end. With it, k is 4 and
    // the blend factor 1, which is exactly the last stop.
    const int k = std::min(n - 2, static_cast<int>(x));
    return stops[k].lerp(stops[k + 1], x - k);
}

// `dir` is a unit vector, `dist` and `size` are pixels, and `delay` is a share of the whole
// animation.
struct Puff {
    Vec2 dir;
    double dist, size, delay;
};

// Each frame is drawn from scratch, with no state kept between calls. The generators start from
// the same fixed strings every time, so puffs and sparks keep their identity from frame to frame
// and only t moves them. Layers go on back to front: smoke, fireball, ring, sparks.
bool write_explosion_frame(const Context& ctx, int index) {
    const double t = static_cast<double>(index) / (BOOM_FRAMES - 1);  // 0 .. 1 over the animation
    Canvas cv(BOOM_SIZE, BOOM_SIZE);
    const Vec2 c{BOOM_SIZE * 0.5, BOOM_SIZE * 0.5};

    Rng rng("explosion puffs");
    std::vector<Puff> puffs;
    for (int k = 0; k < 9; ++k) {
        // The puffs sit 0.70 rad apart and the jitter is at most 0.3 either way, so neighbours can
        // come close but never swap places.
        const double a = TAU * k / 9.0 + rng.range(-0.3, 0.3);
        // Braced initialisers are evaluated left to right, so the draws are taken as distance,
        // size, delay. Reordering them changes every frame.
        puffs.push_back({{std::cos(a), std::sin(a)}, rng.range(10, 22), rng.range(9, 14), rng.range(0.0, 0.2)});
    }

    // Smoke behind the fire: soft puffs that swell, drift up and thin out, drawn as one field so
    // that overlapping puffs merge instead of stacking.
    for (int y = 0; y < BOOM_SIZE; ++y) {
        for (int x = 0; x < BOOM_SIZE; ++x) {
            const Vec2 p{x + 0.5, y + 0.5};
            double density = 0.0;
            for (const Puff& f : puffs) {
                // A puff with delay 0.2 starts at t = 0.45 and has reached life 0.73 at the last
                // frame, so some smoke is still there when the animation ends.
                const double life = clamp01((t - 0.25 - f.delay) / 0.75);
                if (life <= 0.0) continue;
                const Vec2 at = c + f.dir * (f.dist * (0.5 + 0.5 * life)) + Vec2{0, -8.0 * life};
                const double r = f.size * (0.6 + 0.6 * life);
                const double q = 1.0 - (p - at).length_squared() / (r * r);
                // The smoothstep fades a puff in over the first fifth of its life, otherwise it
                // would pop up at full density.
                if (q > 0.0) density = std::max(density, q * (1.0 - life) * smoothstep(0.0, 0.2, life));
            }
            if (density <= 0.0) continue;
            // Adding t to the y coordinate scrolls the noise upwards, 14 pixels over the
            // animation, along with the rising puffs.
            const double n = fbm(p.x / 7.0, p.y / 7.0 + t * 2.0, 99u, 3);
            const double a = clamp01(density * 1.4 * (0.8 + 0.35 * n));
            const double shade = clamp01(0.5 - (p.y - c.y) / 90.0 + 0.1 * n);
            cv.blend(x, y, Color{0.22, 0.2, 0.2, 1.0}.lerp(Color{0.58, 0.54, 0.52, 1.0}, shade), a * 0.8);
        }
    }

    // The fireball: an uneven disc that swells quickly, then cools from its rim inwards.
    const double radius = 7.0 + 27.0 * smoothstep(0.0, 0.55, t) + 4.0 * t;
    const double cool = smoothstep(0.2, 1.0, t);
    // Reaches 0 at t = 1, so the last frame holds no fire, only the remaining smoke.
    const double fade = 1.0 - smoothstep(0.55, 1.0, t);
    const std::uint32_t seed = 4242u;
    for (int y = 0; y < BOOM_SIZE; ++y) {
        for (int x = 0; x < BOOM_SIZE; ++x) {
            const Vec2 p{x + 0.5, y + 0.5};
            const Vec2 d = p - c;
            const double dist = d.length();
            const double ang = std::atan2(d.y, d.x);
            // The noise is sampled along a circle rather than by the angle itself, because atan2
            // jumps from PI to -PI and would leave a visible seam on the left side.
            const double edge_n = fbm(std::cos(ang) * 2.2 + 10.0, std::sin(ang) * 2.2 + t * 1.5, seed, 3);
            const double r_edge = radius * (1.0 + 0.16 * edge_n);
            // Softens the rim over one pixel: with r_edge = 20, cover is 1 at distance 19.5, 0.5
            // at 20 and 0 at 20.5.
            const double cover = clamp01(r_edge - dist + 0.5);
            if (cover <= 0.0) continue;
            const double churn = fbm(p.x / 9.0, p.y / 9.0 - t * 3.0, seed + 7u, 3);
            // Leaving churn aside, v runs from 0 to 0.55 across the disc while cool is 0, and from
            // 0.55 to 1.55 when cool is 1. The rim therefore passes into the sooty stops first.
            const double v = dist / std::max(1.0, r_edge) * (0.55 + 0.45 * cool) + cool * 0.55 + churn * 0.18;
            Color col = fire_ramp(v);
            // The cooled, sooty parts thin out first.
            const double body = fade * (1.0 - 0.55 * smoothstep(0.75, 1.1, v) * cool);
            cv.blend(x, y, col, cover * body);
        }
    }

    // A bright flash ring and sparks in the first frames.
    if (t < 0.35) {
        // Covers frame indices 0 to 3. As k grows the ring moves outwards while its width and
        // opacity shrink.
        const double k = t / 0.35;
        cv.stroke(circle(c, radius * 1.15 + 6.0 * k), Color{1.0, 0.95, 0.7, 1.0}, 2.5 * (1.0 - k) + 0.5, 0.8 * (1.0 - k));
    }
    Rng sparks("explosion sparks");
    for (int k = 0; k < 14; ++k) {
        const double a = sparks.range(0, TAU);
        const double speed = sparks.range(28, 46);
        const double life = clamp01(t / 0.6);
        // Life depends on t alone, so all sparks vanish together, from frame index 6 (t = 0.67)
        // on.
        if (life >= 1.0) continue;
        const Vec2 dir{std::cos(a), std::sin(a)};
        // y points down, so the squared term bends the path downwards like gravity.
        const Vec2 head = c + dir * (radius * 0.4 + speed * life) + Vec2{0, 14.0 * life * life};
        const Vec2 tail = head - dir * (4.0 * (1.0 - life) + 1.0);
        cv.fill(capsule(tail, head, 1.1 * (1.0 - life) + 0.4), Color{1.0, 0.85, 0.35, 1.0 - life});
    }

    const std::string name = std::string(ART_PACK_DIR) + "/fx/explosion/Explosion" + std::to_string(index + 1) + ".png";
    return save_png(ctx.path(name), cv);
}

// ---- Crates -------------------------------------------------------------------------------

constexpr int CRATE_W = 18;
constexpr int CRATE_H = 16;  // at the game's scale of 1.35 this fills the crate's 24 x 20 body

const Color CRATE_EDGE = Color::hex(0x3c2e1fff);

// Paints the whole body, so it has to run before the emblem is drawn on top. The dark outline is
// simply the first, larger fill showing around the smaller face.
void crate_box(Canvas& cv, Color face) {
    const Shape box = rounded_rect({CRATE_W * 0.5, CRATE_H * 0.5}, CRATE_W * 0.5 - 0.6, CRATE_H * 0.5 - 0.6, 1.6);
    cv.fill(box, CRATE_EDGE);
    const Shape inner = grow(box, -1.1);
    cv.fill(inner, linear_gradient({0, 1}, {0, CRATE_H - 1.0}, face.lightened(0.25), face.darkened(0.18)));
    // Planks and corner bands.
    for (double y : {5.6, 10.4}) cv.fill(capsule({2.0, y}, {CRATE_W - 2.0, y}, 0.35), face.darkened(0.35), 0.7);
    // Clipping to `inner` keeps the band from painting over the dark outline.
    cv.fill(intersect(ring_of(grow(box, -2.4), 1.1), inner), face.darkened(0.3), 0.9);
    for (const Vec2 corner : {Vec2{2.6, 2.6}, Vec2{CRATE_W - 2.6, 2.6}, Vec2{2.6, CRATE_H - 2.6},
                              Vec2{CRATE_W - 2.6, CRATE_H - 2.6}})
        cv.fill(circle(corner, 0.75), Color{0.95, 0.92, 0.8, 1.0});
}

bool write_weapon_crate(const Context& ctx) {
    Canvas cv(CRATE_W, CRATE_H);
    crate_box(cv, Color::hex(0xe7c15bff));
    // A round bomb with a lit fuse.
    const Vec2 c{CRATE_W * 0.5 - 0.4, CRATE_H * 0.5 + 0.8};
    cv.fill(circle(c, 3.9), CRATE_EDGE);
    cv.fill(circle(c, 3.1), radial_gradient(c + Vec2{-1.2, -1.2}, 4.0, Color{0.45, 0.45, 0.5, 1}, Color{0.1, 0.1, 0.14, 1}));
    cv.fill(capsule(c + Vec2{1.8, -2.6}, c + Vec2{3.4, -4.6}, 0.55), CRATE_EDGE);
    cv.fill(circle(c + Vec2{3.8, -5.0}, 1.1), Color{1.0, 0.8, 0.2, 1.0});
    return save_png(ctx.path(std::string(ART_PACK_DIR) + "/crates/crate_weapon.png"), cv);
}

bool write_health_crate(const Context& ctx) {
    Canvas cv(CRATE_W, CRATE_H);
    crate_box(cv, Color::hex(0xe65b54ff));
    const Vec2 c{CRATE_W * 0.5, CRATE_H * 0.5};
    // The sizes are half extents: two bars of 9.2 by 3.2 pixels, crossed at the centre.
    const Shape cross = unite(rounded_rect(c, 4.6, 1.6, 0.4), rounded_rect(c, 1.6, 4.6, 0.4));
    cv.fill(grow(cross, 0.9), CRATE_EDGE);
    cv.fill(cross, Color{1.0, 0.98, 0.95, 1.0});
    return save_png(ctx.path(std::string(ART_PACK_DIR) + "/crates/crate_health.png"), cv);
}

bool write_utility_crate(const Context& ctx) {
    Canvas cv(CRATE_W, CRATE_H);
    crate_box(cv, Color::hex(0x62a9e8ff));
    // A five-pointed star reaches 5 up but only about 4 down from its centre, so it is nudged down
    // to look centred.
    const Vec2 c{CRATE_W * 0.5, CRATE_H * 0.5 + 0.3};
    std::vector<Vec2> star;
    // Ten corners 36 degrees apart alternate between outer and inner radius, starting with a tip
    // straight up.
    for (int i = 0; i < 10; ++i) {
        const double a = -PI / 2 + TAU * i / 10.0;
        const double r = i % 2 == 0 ? 5.0 : 2.2;
        star.push_back(c + Vec2{std::cos(a) * r, std::sin(a) * r});
    }
    const Shape s = polygon(star);
    cv.fill(grow(s, 0.8), CRATE_EDGE);
    cv.fill(s, Color{1.0, 0.88, 0.3, 1.0});
    return save_png(ctx.path(std::string(ART_PACK_DIR) + "/crates/crate_utility.png"), cv);
}

}  // namespace

// The frame index is captured by value because a job runs after the loop variable is gone. Labels
// and file names count from 1, the index from 0.
void add_explosion_jobs(std::vector<Job>& jobs) {
    for (int i = 0; i < BOOM_FRAMES; ++i)
        jobs.push_back({"explosion frame " + std::to_string(i + 1),
                        [i](const Context& ctx) { return write_explosion_frame(ctx, i); }});
}

void add_crate_jobs(std::vector<Job>& jobs) {
    jobs.push_back({"weapon crate", write_weapon_crate});
    jobs.push_back({"health crate", write_health_crate});
    jobs.push_back({"utility crate", write_utility_crate});
}

}  // namespace zorps::assetgen
