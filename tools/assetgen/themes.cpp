// Theme pictures: the painted terrain bitmap, two skies, far and middle hills and two foreground
// layers for each of "classic" (green islands under a blue sky), "candy" (pink and purple sweets)
// and "cake" (chocolate and cream). Hills and foregrounds stand on a magenta background that the
// game keys out; no other pixel of them may look like that key.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/common.hpp"
#include "tools/assetgen/jobs.hpp"
#include "tools/assetgen/png.hpp"
#include "tools/assetgen/raster.hpp"

namespace zorps::assetgen {

namespace {

// The switches below send unlisted values to the classic branch. A new theme needs its own case in
// each, or it takes the classic look and, through theme_id, the classic file names.
enum class Theme { Classic, Candy, Cake };

const char* theme_id(Theme t) {
    switch (t) {
        case Theme::Candy: return "candy";
        case Theme::Cake: return "cake";
        default: return "classic";
    }
}

// Hashes a name such as "candy/land", so each picture has its own noise that repeats from run to
// run. Changing either string changes the picture.
std::uint32_t theme_seed(Theme t, const char* what) {
    return static_cast<std::uint32_t>(Rng::hash(std::string(theme_id(t)) + "/" + what));
}

// ---- Colour keying ----------------------------------------------------------------------------

bool looks_like_key(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
    // Two overlapping boxes in colour space. The lollipop pink 1.0, 0.45, 0.70 has too much green
    // for the first test but is caught by the second, so it needs adjusting too.
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const bool a = r >= 0.62 && b >= 0.58 && g <= 0.43;
    const bool c = r >= 0.55 && b >= 0.66 && g <= 0.47 && r + b > 2.4 * g;
    return a || c;
}

// Background becomes pure magenta; a picture colour that the key would eat gets more green.
std::vector<std::uint8_t> keyed_rgba(const Canvas& cv) {
    std::vector<std::uint8_t> px = cv.to_rgba8();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Only alpha 0 becomes background. A soft edge pixel keeps its own colour and alpha, and
        // still goes through the colour test.
        if (px[i + 3] == 0) {
            px[i] = 255;
            px[i + 1] = 0;
            px[i + 2] = 255;
            px[i + 3] = 255;
        } else if (looks_like_key(px[i], px[i + 1], px[i + 2])) {
            px[i + 1] = 123;  // 0.48: above both tests' green limits
        }
    }
    return px;
}

// Uses the raw byte overload of save_png, because keying works on finished bytes and not on the
// canvas.
bool save_keyed(const Context& ctx, const std::string& rel, const Canvas& cv) {
    return save_png(ctx.path(rel), cv.width(), cv.height(), keyed_rgba(cv));
}

// ---- Skies ------------------------------------------------------------------------------------

constexpr int SKY_W = 1024;
constexpr int SKY_H = 464;  // about the shape the game stretches it to

// Listed from the top of the picture downwards.
struct SkyColors {
    Color zenith, high, mid, horizon, haze;
};

SkyColors sky_colors(Theme t) {
    switch (t) {
        case Theme::Candy:
            return {{0.42, 0.27, 0.66, 1}, {0.58, 0.40, 0.80, 1}, {0.80, 0.58, 0.90, 1}, {1.0, 0.80, 0.90, 1},
                    {0.90, 0.70, 0.88, 1}};
        case Theme::Cake:
            return {{0.36, 0.22, 0.18, 1}, {0.55, 0.36, 0.27, 1}, {0.80, 0.58, 0.42, 1}, {0.99, 0.88, 0.70, 1},
                    {0.86, 0.70, 0.55, 1}};
        default:
            return {{0.16, 0.36, 0.72, 1}, {0.26, 0.52, 0.86, 1}, {0.45, 0.72, 0.95, 1}, {0.78, 0.92, 1.0, 1},
                    {0.66, 0.84, 0.96, 1}};
    }
}

// f runs from 0 at the top to 1 at the bottom. Neighbouring bands share the colour at their
// border, so there is no seam: at 0.22 the second band starts exactly at high.
Color sky_gradient(const SkyColors& s, double f) {
    // The world's own rows fall between about 0.31 and 0.57 of the picture's height.
    if (f < 0.22) return s.zenith.lerp(s.high, smoothstep(0.0, 0.22, f));
    if (f < 0.42) return s.high.lerp(s.mid, smoothstep(0.22, 0.42, f));
    if (f < 0.56) return s.mid.lerp(s.horizon, smoothstep(0.42, 0.56, f));
    return s.horizon.lerp(s.haze, smoothstep(0.56, 0.8, f));
}

// rich selects the detailed sky with sun and clouds; otherwise a quieter backdrop is painted. Each
// has its own seed and folder.
bool write_sky(const Context& ctx, Theme t, bool rich) {
    const SkyColors s = sky_colors(t);
    Canvas cv(SKY_W, SKY_H);
    const std::uint32_t seed = theme_seed(t, rich ? "sky" : "backdrop");
    const Vec2 sun{SKY_W * 0.72, SKY_H * 0.38};
    const Color sun_col = t == Theme::Candy ? Color{1.0, 0.95, 0.85, 1} : Color{1.0, 0.97, 0.85, 1};
    for (int y = 0; y < SKY_H; ++y) {
        const double f = (y + 0.5) / SKY_H;
        for (int x = 0; x < SKY_W; ++x) {
            Color c = sky_gradient(s, f);
            if (rich) {
                // Sun glow, then long soft cloud banks.
                const double d = (Vec2{x + 0.5, y + 0.5} - sun).length();
                // The glow adds 55% of the sun colour at the centre and about 20% at 60 px.
                c = c.lerp(sun_col, 0.55 * std::exp(-d / 60.0));
                // A bell curve centred near row 204 that confines clouds to the middle of the sky;
                // 0.09 above or below it is down to 37%.
                const double band = std::exp(-std::pow((f - 0.44) / 0.09, 2.0));
                // Noise stretched five times wider than tall gives the long banks.
                const double n = fbm(x / 140.0, y / 28.0, seed, 4);
                const double cloud = smoothstep(0.05, 0.45, n) * band;
                const Color cloud_col = s.horizon.lerp(Color{1, 1, 1, 1}, 0.6);
                c = c.lerp(cloud_col, 0.55 * cloud);
            } else {
                const double n = fbm(x / 200.0, y / 60.0, seed, 3);
                c = c.lerp(s.horizon, 0.12 * smoothstep(0.0, 0.6, n));
            }
            cv.set(x, y, c);
        }
    }
    if (rich) {
        // Drawn after the pixel loop, since set replaces pixels and would wipe the disc out.
        cv.fill(circle(sun, 13.0), sun_col);
        if (t == Theme::Candy) {
            // Sugar sparkles in the high sky.
            Rng rng(seed);
            for (int k = 0; k < 60; ++k) {
                // Braced initialisers are evaluated left to right, so x is always drawn before y.
                // Ordinary call arguments carry no such promise and could give another picture
                // with another compiler.
                const Vec2 p{rng.range(0, SKY_W), rng.range(SKY_H * 0.05, SKY_H * 0.45)};
                const double r = rng.range(1.2, 2.6);
                // Two thin crossed bars make a plus-shaped star. Uniting them first keeps the
                // translucent white from doubling where they cross.
                cv.fill(unite(rounded_rect(p, r, 0.35, 0.3), rounded_rect(p, 0.35, r, 0.3)), Color{1, 1, 1, 0.8});
            }
        }
    }
    const std::string id = theme_id(t);
    const std::string rel = rich ? "assets/generated/splash/ai_sky_" + id + ".png" : "assets/maps/backdrops/" + id + ".png";
    return save_png(ctx.path(rel), cv);
}

// ---- Hills --------------------------------------------------------------------------------------

constexpr int LAYER_W = 2048;
constexpr int LAYER_H = 256;

// Fills every column from its top row down, with a coverage ramp on the top pixel.
template <typename TopFn, typename ColorFn>
void fill_heightfield(Canvas& cv, TopFn top, ColorFn color) {
    // top gives a fractional row for each column centre. The colour function also receives the
    // depth of the pixel centre below that row, which can be slightly negative in the top pixel.
    for (int x = 0; x < cv.width(); ++x) {
        const double ty = top(x + 0.5);
        const int y0 = std::max(0, static_cast<int>(std::floor(ty)));
        for (int y = y0; y < cv.height(); ++y) {
            // A top at 10.25 covers 0.75 of row 10 and all of row 11.
            const double cover = clamp01(y + 1.0 - ty);
            cv.blend(x, y, color(x + 0.5, y + 0.5, y + 0.5 - ty), cover);
        }
    }
}

// Rounded bumps (tree crowns, gumdrops) on a ridge line: the lowest top over all bumps.
struct Bumps {
    std::vector<Vec2> spots;  // x and radius
    double top_at(double x, double ridge) const {
        double best = ridge;
        for (const Vec2& s : spots) {
            const double dx = x - s.x;
            // Rows grow downwards, so the smallest value is the highest point. A bump of radius 10
            // lifts the ridge by 9 at its centre, and because ridge is taken at the queried x,
            // bumps follow the slope.
            if (std::fabs(dx) < s.y) best = std::min(best, ridge - std::sqrt(s.y * s.y - dx * dx) * 0.9);
        }
        return best;
    }
};

Bumps make_bumps(std::uint32_t seed, int count, double rmin, double rmax) {
    Rng rng(seed);
    Bumps b;
    for (int k = 0; k < count; ++k) b.spots.push_back({rng.range(0, LAYER_W), rng.range(rmin, rmax)});
    return b;
}

// Builds a ridge line, sets bumps on it, fills below it with fill_heightfield and saves with the
// background keyed. far changes heights, bump sizes and colours as well as the seed and the file
// name.
bool write_hills(const Context& ctx, Theme t, bool far) {
    Canvas cv(LAYER_W, LAYER_H);
    const std::uint32_t seed = theme_seed(t, far ? "hills far" : "hills mid");
    const double base = far ? 52.0 : 44.0;
    auto ridge = [&](double x) {
        // Sine waves of unrelated lengths plus noise keep the ridge from visibly repeating.
        // Subtracting from y raises it.
        double y = base + (far ? 22.0 : 16.0) * std::sin(x / (far ? 190.0 : 150.0) + 1.3) +
                   (far ? 12.0 : 10.0) * std::sin(x / 71.0 + 0.4) + 14.0 * fbm(x / 120.0, 0.5, seed, 4);
        // The absolute sine peaks about every 503 px; cubing it narrows the peaks and widens the
        // valleys between them.
        if (t == Theme::Candy && far) {
            // Pointed sugar peaks.
            y -= 26.0 * std::pow(std::fabs(std::sin(x / 160.0)), 3.0);
        }
        if (t == Theme::Cake) {
            // Flat-topped mesas like cake tiers.
            const double q = std::sin(x / (far ? 230.0 : 180.0) + 0.7);
            // Replaces the ridge computed above instead of adding to it. The smoothstep is still
            // zero where q passes 0.2, so the mesa sides rise steeply but without a jump.
            y = base + (far ? 8.0 : 14.0) - (q > 0.2 ? (far ? 36.0 : 28.0) : 0.0) * smoothstep(0.2, 0.35, q) +
                3.0 * fbm(x / 50.0, 1.0, seed, 2);
        }
        return y;
    };
    const Bumps bumps = make_bumps(seed + 1u, far ? 90 : 60, far ? 3.0 : 6.0, far ? 7.0 : 14.0);
    const bool bumpy = t != Theme::Cake;
    // Cake skips the bumps, which would spoil its flat tiers.
    auto top = [&](double x) { return bumpy ? bumps.top_at(x, ridge(x)) : ridge(x); };

    Color body, light, dark;
    switch (t) {
        case Theme::Candy:
            body = far ? Color{0.78, 0.66, 0.92, 1} : Color{1.0, 0.66, 0.82, 1};
            light = far ? Color{0.96, 0.92, 1.0, 1} : Color{1.0, 0.86, 0.93, 1};
            dark = far ? Color{0.62, 0.52, 0.82, 1} : Color{0.86, 0.48, 0.70, 1};
            break;
        case Theme::Cake:
            body = far ? Color{0.88, 0.72, 0.54, 1} : Color{0.52, 0.32, 0.22, 1};
            light = far ? Color{1.0, 0.93, 0.80, 1} : Color{0.99, 0.93, 0.82, 1};
            dark = far ? Color{0.74, 0.56, 0.42, 1} : Color{0.36, 0.21, 0.14, 1};
            break;
        default:
            body = far ? Color{0.50, 0.68, 0.72, 1} : Color{0.36, 0.62, 0.36, 1};
            light = far ? Color{0.66, 0.80, 0.82, 1} : Color{0.55, 0.78, 0.45, 1};
            dark = far ? Color{0.40, 0.56, 0.64, 1} : Color{0.25, 0.48, 0.28, 1};
            break;
    }

    fill_heightfield(cv, top, [&](double x, double y, double depth) {
        const double n = fbm(x / 40.0, y / 40.0, seed + 3u, 3);
        // Darkening follows the picture row, not the depth under the ridge, so high and low ground
        // share one gradient that deepens towards the bottom edge.
        Color c = body.lerp(dark, clamp01(y / LAYER_H * 0.9 + 0.25 * n));
        if (t == Theme::Cake) {
            // Cream poured over the top, dripping down in rounded tongues.
            const double drip = 5.0 + 9.0 * std::pow(clamp01(fbm(x / 9.0, 3.0, seed + 5u, 2) + 0.2), 2.0);
            // The drip length depends on x alone and lies between 5 and 14 px, so each column of
            // cream ends at its own depth.
            if (depth < drip) return light.lerp(light.darkened(0.08), depth / drip);
            return c;
        }
        if (t == Theme::Candy) {
            if (far && depth < 7.0 + 3.0 * fbm(x / 15.0, 0.0, seed + 9u, 2)) return light;  // icing on the peaks
            if (!far) {
                // Dividing by 3 before hashing gives each 3 by 3 block one value, so dots are
                // small squares and not single pixels.
                const double dots = hash2(static_cast<int>(x / 3.0), static_cast<int>(y / 3.0), seed + 11u);
                if (dots > 0.996) return Color{1.0, 1.0, 1.0, 1};
                if (dots > 0.992) return Color{0.55, 0.9, 0.95, 1};
            }
        }
        // Sunlit tops.
        return c.lerp(light, 0.7 * (1.0 - smoothstep(0.0, far ? 6.0 : 9.0, depth)));
    });
    const std::string rel =
        std::string("assets/maps/parallax/hills_") + theme_id(t) + (far ? "_far.png" : "_mid.png");
    return save_keyed(ctx, rel, cv);
}

// ---- Foregrounds ------------------------------------------------------------------------------

void tree(Canvas& cv, Rng& rng, double x, double ground, double scale, Color leaf, Color trunk) {
    // The trunk is painted first so that the crown circles hide its top end. Heights are
    // subtracted from ground because rows grow downwards.
    const double h = rng.range(50, 80) * scale;
    cv.fill(capsule({x, ground}, {x + rng.range(-3, 3), ground - h}, 4.0 * scale), trunk);
    const Vec2 crown{x, ground - h};
    for (int k = 0; k < 6; ++k) {
        const Vec2 c = crown + Vec2{rng.range(-20, 20) * scale, rng.range(-16, 10) * scale};
        const double r = rng.range(14, 22) * scale;
        // The highlight sits up and to the left of each circle. At 1.6 r the gradient reaches the
        // dark colour almost exactly at the opposite rim, which is 1.64 r away.
        cv.fill(circle(c, r), radial_gradient(c + Vec2{-r * 0.4, -r * 0.5}, r * 1.6, leaf.lightened(0.25), leaf.darkened(0.15)));
    }
}

void lollipop(Canvas& cv, Rng& rng, double x, double ground, double scale, bool plain) {
    const double h = rng.range(60, 95) * scale;
    const double r = rng.range(16, 24) * scale;
    const Vec2 c{x, ground - h};
    cv.fill(capsule({x, ground}, c, 2.4 * scale), plain ? Color{0.95, 0.95, 0.95, 1} : Color{0.98, 0.96, 0.92, 1});
    static const Color swirl[] = {{1.0, 0.45, 0.70, 1}, {1.0, 0.95, 0.98, 1}, {0.62, 0.48, 0.92, 1}, {1.0, 0.86, 0.40, 1}};
    const int a = rng.range_int(0, 3);
    // Adds 1 to 3 modulo 4, so the second colour always differs from the first: 3 with the
    // smallest step gives 0.
    const int b = (a + 1 + rng.range_int(0, 2)) % 4;
    const Color ca = plain ? Color{0.95, 0.95, 0.95, 1} : swirl[a];
    const Color cb = plain ? Color{0.85, 0.85, 0.85, 1} : swirl[b];
    cv.fill(circle(c, r), [c, r, ca, cb](Vec2 p) {
        const Vec2 d = p - c;
        const double ang = std::atan2(d.y, d.x);
        // Doubling the angle gives two arms of each colour and closes without a seam where atan2
        // jumps. The radius term twists the arms by up to 9 radians of phase at the rim.
        const double v = std::sin(ang * 2.0 + d.length() / r * 9.0);
        return v > 0.0 ? ca : cb;
    });
    if (!plain) cv.fill(ellipse(c + Vec2{-r * 0.35, -r * 0.4}, r * 0.28, r * 0.16, -0.6), Color{1, 1, 1, 0.6});
}

void candy_cane(Canvas& cv, Rng& rng, double x, double ground, double scale, bool plain) {
    const double h = rng.range(55, 80) * scale;
    const double w = 4.5 * scale;
    const double hook = 11.0 * scale;
    const Shape stick = capsule({x, ground}, {x, ground - h}, w);
    // The ring centre lies one hook radius to the right of the stick, so its left side meets the
    // stick top. The half plane keeps the rows above that point, and w * 2.0 matches the thickness
    // of the stick.
    const Shape arc = intersect(ring_of(circle({x + hook, ground - h}, hook), w * 2.0), half_plane({0, ground - h}, {0, 1}));
    const Shape cane = unite(stick, arc);
    const Color red = plain ? Color{0.9, 0.9, 0.9, 1} : Color{0.88, 0.16, 0.22, 1};
    const Color white = plain ? Color{0.98, 0.98, 0.98, 1} : Color{1.0, 0.97, 0.97, 1};
    // Lines of equal x + y are diagonals, which gives slanted stripes alternating every 7 units.
    cv.fill(cane, [red, white](Vec2 p) { return std::fmod(std::fabs(p.x + p.y) / 7.0, 2.0) < 1.0 ? red : white; });
}

void gumdrop(Canvas& cv, Rng& rng, double x, double ground, double scale, bool plain) {
    static const Color cols[] = {{0.45, 0.85, 0.45, 1}, {1.0, 0.62, 0.25, 1}, {0.65, 0.50, 0.92, 1}, {1.0, 0.45, 0.6, 1}};
    const Color c = plain ? Color{0.92, 0.92, 0.92, 1} : cols[rng.range_int(0, 3)];
    const double r = rng.range(14, 22) * scale;
    // The ellipse is centred on the ground line and its lower half cut off, leaving a flat base.
    const Shape dome = intersect(ellipse({x, ground}, r, r * 1.15), half_plane({0, ground}, {0, 1}));
    cv.fill(dome, radial_gradient({x - r * 0.3, ground - r * 0.8}, r * 1.6, c.lightened(0.35), c.darkened(0.1)));
    // The pale version ends here, before any sugar grains are painted or their random numbers
    // drawn.
    if (plain) return;
    for (int k = 0; k < 10; ++k) {
        const Vec2 p{x + rng.range(-r * 0.7, r * 0.7), ground - rng.range(2, r * 0.95)};
        cv.fill(circle(p, 0.9 * scale), Color{1, 1, 1, 0.85});
    }
}

void cupcake(Canvas& cv, Rng& rng, double x, double ground, double scale, bool plain) {
    const double w = rng.range(16, 22) * scale;
    const double h = w * 1.0;
    const Color wrap = plain ? Color{0.9, 0.9, 0.9, 1} : (rng.chance(0.5) ? Color{0.92, 0.52, 0.58, 1} : Color{0.62, 0.40, 0.28, 1});
    // The foot is 78% as wide as the rim, which gives the paper cup its taper.
    const Shape cup = polygon({{x - w, ground - h}, {x + w, ground - h}, {x + w * 0.78, ground}, {x - w * 0.78, ground}});
    cv.fill(cup, [wrap, x, w](Vec2 p) {
        // Adding w starts the pleats at the left rim, so they line up with the cup wherever it
        // stands.
        return std::fmod(std::fabs(p.x - x + w) / 5.0, 2.0) < 1.0 ? wrap : wrap.darkened(0.12);
    });
    const Color cream = plain ? Color{1, 1, 1, 1} : Color{0.99, 0.93, 0.84, 1};
    const Vec2 top{x, ground - h};
    // Three narrowing ellipses, painted from the lowest up so that each overlaps the one beneath
    // it.
    cv.fill(ellipse(top + Vec2{0, -w * 0.15}, w * 1.1, w * 0.45), cream);
    cv.fill(ellipse(top + Vec2{0, -w * 0.5}, w * 0.8, w * 0.38), cream.darkened(0.04));
    cv.fill(ellipse(top + Vec2{0, -w * 0.82}, w * 0.48, w * 0.3), cream);
    if (plain) return;
    const Vec2 cherry = top + Vec2{w * 0.1, -w * 1.15};
    // The stalk goes before the cherry, which then covers its lower end.
    cv.fill(capsule(cherry, cherry + Vec2{4.0 * scale, -8.0 * scale}, 0.9 * scale), Color{0.35, 0.5, 0.2, 1});
    cv.fill(circle(cherry, 5.0 * scale), radial_gradient(cherry + Vec2{-1.5, -1.5}, 7.0 * scale, Color{1.0, 0.4, 0.4, 1}, Color{0.7, 0.05, 0.1, 1}));
}

void candle(Canvas& cv, Rng& rng, double x, double ground, double scale, bool plain) {
    const double h = rng.range(45, 75) * scale;
    const double w = 5.0 * scale;
    const Color a = plain ? Color{0.92, 0.92, 0.92, 1} : Color{1.0, 0.55, 0.65, 1};
    const Color b = plain ? Color{1, 1, 1, 1} : Color{1.0, 0.97, 0.92, 1};
    cv.fill(rounded_rect({x, ground - h * 0.5}, w, h * 0.5, 1.5),
            [a, b](Vec2 p) { return std::fmod(std::fabs(p.y - p.x * 0.5) / 6.0, 2.0) < 1.0 ? a : b; });
    cv.fill(capsule({x, ground - h}, {x, ground - h - 5 * scale}, 0.8 * scale), Color{0.3, 0.25, 0.2, 1});
    // At scale 1 the wick ends 5 px above the wax and the flame's lower tip sits 4 px above it, so
    // they touch. Painting the flame later hides the join.
    const Vec2 f{x, ground - h - 10 * scale};
    cv.fill(ellipse(f, 3.5 * scale, 6.0 * scale), plain ? Color{1, 1, 1, 1} : Color{1.0, 0.75, 0.25, 1});
    if (!plain) cv.fill(ellipse(f + Vec2{0, 1.5 * scale}, 1.8 * scale, 3.2 * scale), Color{1.0, 0.97, 0.8, 1});
}

bool write_foreground(const Context& ctx, Theme t, bool back) {
    // The second layer is drawn by the game as a dark tinted silhouette, so it is painted pale.
    Canvas cv(LAYER_W, LAYER_H);
    const std::uint32_t seed = theme_seed(t, back ? "fg b" : "fg a");
    Rng rng(seed);
    const double ground_base = back ? 176.0 : 200.0;
    // Shared by the objects and the ground band, so the objects follow the same line that the band
    // fills.
    auto ground = [&](double x) { return ground_base + 10.0 * std::sin(x / 130.0 + 0.8) + 8.0 * fbm(x / 90.0, 0.0, seed, 3); };

    // Objects standing on the ground line, spaced out along the picture.
    double x = rng.range(10, 60);
    // Each pass ends by adding a positive step, so the loop finishes; the back layer uses wider
    // gaps to match its larger objects.
    while (x < LAYER_W - 10) {
        // Sinks the foot 6 px below the surface. The band painted afterwards covers it, so nothing
        // seems to float on a slope.
        const double g = ground(x) + 6.0;
        const double s = back ? rng.range(1.3, 1.8) : rng.range(0.8, 1.2);
        switch (t) {
            case Theme::Candy: {
                const int k = rng.range_int(0, 2);
                // Each painter draws from the shared rng, so a change in how many numbers one uses
                // shifts the objects after it.
                if (k == 0) lollipop(cv, rng, x, g, s, back);
                else if (k == 1) candy_cane(cv, rng, x, g, s, back);
                else gumdrop(cv, rng, x, g, s, back);
                break;
            }
            case Theme::Cake:
                if (rng.chance(0.55)) cupcake(cv, rng, x, g, s, back);
                else candle(cv, rng, x, g, s, back);
                break;
            default:
                if (rng.chance(0.6))
                    tree(cv, rng, x, g, s, back ? Color{0.9, 0.9, 0.9, 1} : Color{0.26, 0.55, 0.28, 1},
                         back ? Color{0.8, 0.8, 0.8, 1} : Color{0.45, 0.32, 0.2, 1});
                else
                    for (int k = 0; k < 3; ++k) {
                        // Otherwise three overlapping circles make a bush instead of a tree.
                        const Vec2 c{x + rng.range(-14, 14), g - rng.range(4, 12)};
                        const double r = rng.range(9, 15) * s;
                        const Color leaf = back ? Color{0.92, 0.92, 0.92, 1} : Color{0.32, 0.62, 0.3, 1};
                        cv.fill(circle(c, r), radial_gradient(c + Vec2{-r * 0.4, -r * 0.5}, r * 1.6, leaf.lightened(0.2), leaf.darkened(0.12)));
                    }
                break;
        }
        x += rng.range(back ? 120 : 70, back ? 260 : 160);
    }

    // The ground band the objects stand on.
    Color top_col, body_col;
    switch (t) {
        case Theme::Candy: top_col = {1.0, 0.9, 0.95, 1}; body_col = {0.98, 0.62, 0.80, 1}; break;
        case Theme::Cake: top_col = {0.99, 0.93, 0.82, 1}; body_col = {0.45, 0.27, 0.18, 1}; break;
        default: top_col = {0.45, 0.72, 0.35, 1}; body_col = {0.30, 0.52, 0.26, 1}; break;
    }
    if (back) {
        top_col = {0.95, 0.95, 0.95, 1};
        body_col = {0.88, 0.88, 0.88, 1};
    }
    // Must come after the objects, because it hides their feet.
    fill_heightfield(cv, ground, [&](double px, double py, double depth) {
        const double n = fbm(px / 30.0, py / 30.0, seed + 2u, 3);
        const double lip = 5.0 + 3.0 * fbm(px / 12.0, 0.0, seed + 4u, 2);
        if (depth < lip) return top_col;
        // Depth adds 0.2 of darkening for each 40 px, on top of a small base and noise.
        return body_col.darkened(clamp01(0.1 + 0.12 * n + depth / 200.0));
    });

    const std::string rel = std::string("assets/maps/parallax/fg_") + theme_id(t) + (back ? "_b.png" : ".png");
    return save_keyed(ctx, rel, cv);
}

// ---- Terrain bitmaps --------------------------------------------------------------------------

constexpr int MAP_W = 3600;
constexpr int MAP_H = 900;

struct Island {
    double x0, x1;   // ends
    double top;      // mean surface row (cake: the lower tier's top)
    double rise;     // how far the middle stands above the ends (cake: the upper tier's height, 0 for none)
    double depth;    // thickness at the middle (cake: the lower tier's height)
};

// Holds the outline of the terrain as a function of x. write_terrain fills between the surface and
// underside that span reports, and decorate uses the same span to stand its objects on the
// surface.
struct Land {
    std::vector<Island> islands;
    std::uint32_t seed;
    bool tiered = false;  // cake: flat-topped tiers with rounded corners

    // Height lost to a quarter-circle corner: r at the very end, 0 from r inwards. With r 22 and 2
    // px from the end it is about 12.8.
    static double corner_drop(double from_end, double r) {
        if (from_end >= r) return 0.0;
        const double k = r - from_end;
        // The max keeps the root valid for a point beyond the end, which then simply loses the
        // full r.
        return r - std::sqrt(std::max(0.0, r * r - k * k));
    }

    // Used by both span and layer_depth, so the painted cream line falls exactly on the lower
    // tier's surface.
    double tier_top(const Island& is, double x) const {
        const double from_end = std::min(x - is.x0, is.x1 - x);
        return is.top + 3.0 * fbm(x / 90.0, 1.0, seed, 2) + corner_drop(from_end, 22.0);
    }

    // Surface and underside of the island at x, or false where x is past its ends.
    bool span(const Island& is, double x, double& top, double& bottom) const {
        if (x <= is.x0 || x >= is.x1) return false;
        if (tiered) {
            top = tier_top(is, x);
            const double w = is.x1 - is.x0;
            // The upper tier leaves 24% free on each side: an island from 90 to 1060 carries one
            // from about 323 to 827.
            const double u0 = is.x0 + 0.24 * w;
            const double u1 = is.x1 - 0.24 * w;
            if (is.rise > 0.0 && x > u0 && x < u1) {
                const double from_end = std::min(x - u0, u1 - x);
                // The smaller row is the higher surface, so the upper tier wins wherever it stands
                // above the lower.
                top = std::min(top, is.top - is.rise + 2.0 * fbm(x / 70.0, 2.0, seed, 2) + corner_drop(from_end, 16.0));
            }
            const double from_end = std::min(x - is.x0, is.x1 - x);
            bottom = is.top + is.depth - corner_drop(from_end, 30.0);
            // A slice 2 px thick or less counts as air.
            return bottom > top + 2.0;
        }
        const double u = (x - is.x0) / (is.x1 - is.x0);
        // Zero at both ends and 1 in the middle; it shapes the rise, the thickness and the length
        // of the rock points.
        const double bell = std::sin(PI * u);
        top = is.top - is.rise * std::pow(bell, 0.8) + 44.0 * fbm(x / 240.0, is.top, seed, 4) +
              9.0 * fbm(x / 38.0, 7.0, seed + 1u, 2);
        // Rounded ends: the surface drops toward the tips.
        top += 70.0 * std::pow(1.0 - smoothstep(0.0, 0.09, std::min(u, 1.0 - u)), 2.0);
        // A rugged underside with hanging points of rock.
        const double spikes = std::max(0.0, fbm(x / 21.0, 5.0, seed + 3u, 2));
        bottom = is.top + is.depth * std::pow(bell, 0.7) + 24.0 * fbm(x / 80.0, 3.0, seed + 2u, 3) +
                 46.0 * spikes * spikes * bell;
        // Near the tips the underside can lie above the surface, so the visible island may end
        // before x0 or x1.
        return bottom > top + 2.0;
    }

    // Depth below the nearest tier top above (y), for layered colouring.
    double layer_depth(const Island& is, double x, double y, double top) const {
        if (!tiered) return y - top;
        // Depth restarts at the lower tier even under the upper one: with the tiers at 450 and
        // 560, row 559 has depth 109 and row 560 depth 0. This paints a cream layer between them.
        const double lower = tier_top(is, x);
        return y >= lower ? y - lower : y - top;
    }
};

// Islands run left to right without overlapping in x. If two did overlap, write_terrain would let
// the later one paint over the earlier.
Land land_for(Theme t) {
    Land l;
    l.seed = theme_seed(t, "land");
    switch (t) {
        case Theme::Candy:
            l.islands = {{70, 1150, 560, 70, 240}, {1290, 1700, 600, 40, 210}, {1880, 2330, 590, 50, 230},
                         {2450, 3530, 555, 80, 245}};
            break;
        case Theme::Cake:
            l.tiered = true;
            l.islands = {{90, 1060, 560, 110, 210}, {1180, 1600, 610, 0, 170}, {1720, 2160, 560, 120, 230},
                         {2300, 2620, 620, 0, 150}, {2740, 3520, 565, 100, 205}};
            break;
        default:
            l.islands = {{60, 1180, 560, 90, 230}, {1330, 1760, 620, 50, 200}, {1900, 2260, 580, 60, 260},
                         {2420, 3540, 550, 100, 240}};
            break;
    }
    return l;
}

// depth counts down from the surface and above_bottom up from the underside. The branches return
// early from the surface inwards, so their order decides which layer covers which.
Color land_color(Theme t, std::uint32_t seed, int x, int y, double depth, double above_bottom) {
    const double n = fbm(x / 18.0, y / 18.0, seed + 20u, 3);
    const double grain = hash2(x, y, seed + 21u);
    switch (t) {
        case Theme::Candy: {
            // Icing on top, candy stripes below, sprinkles throughout.
            const double icing = 12.0 + 6.0 * fbm(x / 14.0, 0.0, seed + 22u, 2);
            if (depth < icing) return Color{1.0, 0.93, 0.97, 1}.lerp(Color{1.0, 0.82, 0.92, 1}, depth / icing);
            // Sprinkles: short rods, at most one per 20 px cell.
            {
                const int cx = x / 20, cy = y / 20;
                const double h = hash2(cx, cy, seed + 23u);
                if (h < 0.45) {
                    // The centre keeps 4 px from the near cell borders and up to 16 px in, while a
                    // rod reaches less than 4 px from its centre. It cannot leave its cell, so
                    // neighbours need no lookup.
                    const double sx = cx * 20.0 + 4.0 + 12.0 * hash2(cx, cy, seed + 30u);
                    const double sy = cy * 20.0 + 4.0 + 12.0 * hash2(cx, cy, seed + 31u);
                    const double ang = PI * hash2(cx, cy, seed + 32u);
                    const double ux = std::cos(ang), uy = std::sin(ang);
                    // Rotates the offset into the rod's own axes, so its length and thickness can
                    // be tested separately.
                    const double along = (x - sx) * ux + (y - sy) * uy;
                    const double across = -(x - sx) * uy + (y - sy) * ux;
                    if (std::fabs(along) < 3.5 && std::fabs(across) < 1.2) {
                        static const Color sprinkles[] = {{0.45, 0.85, 0.95, 1}, {1.0, 0.92, 0.4, 1}, {1.0, 1.0, 1.0, 1},
                                                          {0.55, 0.9, 0.5, 1}};
                        // Reuses h, which is below 0.45 here. The product just exceeds 4 at the
                        // very top of that range, and the modulo keeps the index inside the table.
                        return sprinkles[static_cast<int>(h * 8.9) % 4];
                    }
                }
            }
            // The 10000 keeps the sum positive where noise would push it below zero, since fmod
            // returns a negative remainder for a negative input. Stripes repeat every 46 units,
            // half in each colour.
            const double stripe = std::fmod(x * 0.6 + y + 8.0 * n + 10000.0, 46.0);
            Color c = stripe < 23.0 ? Color{0.96, 0.52, 0.74, 1} : Color{0.99, 0.80, 0.88, 1};
            c = c.lerp(Color{0.55, 0.36, 0.70, 1}, smoothstep(60.0, 220.0, depth) * 0.7);
            // Shades the lowest 8 px as an underside.
            if (above_bottom < 8.0) c = c.darkened(0.2);
            return c.darkened(0.05 * grain);
        }
        case Theme::Cake: {
            const double cream = 14.0 + 10.0 * std::pow(clamp01(fbm(x / 11.0, 0.0, seed + 24u, 2) + 0.3), 2.0);
            if (depth < cream) return Color{1.0, 0.96, 0.88, 1}.lerp(Color{0.97, 0.88, 0.76, 1}, depth / cream);
            // Sponge layered with cream and a line of jam.
            const double layer = std::fmod(depth + 3.0 * n, 70.0);
            // In each 70 px cycle the sponge takes the first 58, cream the next 8 and jam the last
            // 4.
            if (layer > 58.0 && layer < 66.0) return Color{0.99, 0.93, 0.82, 1};
            if (layer >= 66.0) return Color{0.78, 0.16, 0.22, 1};
            Color c = Color{0.50, 0.30, 0.18, 1}.lerp(Color{0.36, 0.20, 0.12, 1}, smoothstep(0.0, 260.0, depth));
            if (grain > 0.985) c = Color{0.25, 0.13, 0.08, 1};  // chocolate chips
            return c.darkened(0.08 * (n + 0.5));
        }
        default: {
            if (depth < 9.0) return Color{0.40, 0.74, 0.28, 1}.darkened(0.1 * grain);
            if (depth < 14.0) return Color{0.42, 0.52, 0.22, 1};
            Color c = Color{0.62, 0.40, 0.22, 1}.lerp(Color{0.40, 0.25, 0.16, 1}, smoothstep(10.0, 200.0, depth));
            // Pebbles: at most one per 26 px cell, looked up in this cell and its neighbours.
            const int cx = x / 26, cy = y / 26;
            // Unlike sprinkles, a pebble may sit anywhere in its cell and reach up to about 10 px
            // sideways, so it can spill into the next one. Checking only the current cell would
            // cut it off at the border.
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const double h = hash2(cx + i, cy + j, seed + 26u);
                    if (h > 0.35) continue;
                    const double px = (cx + i) * 26.0 + 26.0 * hash2(cx + i, cy + j, seed + 27u);
                    const double py = (cy + j) * 26.0 + 26.0 * hash2(cx + i, cy + j, seed + 28u);
                    const double r = 3.0 + 5.0 * hash2(cx + i, cy + j, seed + 29u);
                    // Dividing by 1.3 r across and r down makes pebbles wider than tall; a squared
                    // sum below 1 is inside.
                    const double dx = (x - px) / (r * 1.3), dy = (y - py) / r;
                    const double q = dx * dx + dy * dy;
                    if (q < 1.0) {
                        const Color rock{0.60, 0.55, 0.50, 1};
                        // dy is negative at the top of the pebble, so it is lighter there and
                        // darker underneath.
                        return rock.lerp(Color{0.40, 0.36, 0.34, 1}, clamp01(0.5 + dy * 0.6 - dx * 0.2)).darkened(0.08 * grain);
                    }
                }
            if (above_bottom < 8.0) c = c.darkened(0.2);
            return c.darkened(0.1 * n + 0.05 * grain);
        }
    }
}

// Extra solid shapes on top of the islands: lollipops on candy, cherries on cake.
void decorate(Theme t, const Land& land, std::vector<std::uint8_t>& px) {
    // The objects are painted on a separate canvas the size of the map and then copied into px,
    // where they replace the land they touch.
    if (t == Theme::Classic) return;
    Canvas deco(MAP_W, MAP_H);
    Rng rng(land.seed + 77u);
    for (const Island& is : land.islands) {
        // One object per full 380 px of length: 1080 px gets 2, and the 320 px cake island gets
        // none.
        const int count = static_cast<int>((is.x1 - is.x0) / 380.0);
        for (int k = 0; k < count; ++k) {
            // Spreads the objects evenly between margins of 90 px, then shifts each by up to 40
            // px.
            const double x = lerpd(is.x0 + 90, is.x1 - 90, (k + 0.5) / count) + rng.range(-40, 40);
            double top = 0, bottom = 0;
            if (!land.span(is, x, top, bottom)) continue;
            if (t == Theme::Candy) {
                const double h = rng.range(110, 170);
                const double r = rng.range(40, 58);
                // The stick runs from h above the surface to 12 px below it, so it stays rooted
                // where the ground slopes.
                deco.fill(rounded_rect({x, top - h * 0.5 + 6}, 7.0, h * 0.5 + 6, 3.0), Color{0.98, 0.97, 0.94, 1});
                // The head's centre is only 0.6 r above the stick's end, so the disc overlaps it.
                const Vec2 c{x, top - h - r * 0.6};
                const Color a{1.0, 0.45, 0.68, 1};
                const Color b{1.0, 0.93, 0.97, 1};
                deco.fill(circle(c, r), [c, r, a, b](Vec2 p) {
                    const Vec2 d = p - c;
                    return std::sin(std::atan2(d.y, d.x) * 2.0 + d.length() / r * 10.0) > 0.0 ? a : b;
                });
            } else {
                const double r = rng.range(18, 26);
                // Sinks the cherry 4 px into the cream so that it does not balance on a single
                // point.
                const Vec2 c{x, top - r + 4};
                deco.fill(circle(c, r), radial_gradient(c + Vec2{-r * 0.35, -r * 0.4}, r * 1.5, Color{0.98, 0.35, 0.35, 1},
                                                        Color{0.62, 0.05, 0.1, 1}));
                deco.fill(circle(c + Vec2{-r * 0.35, -r * 0.4}, r * 0.2), Color{1.0, 0.8, 0.8, 1});
                deco.fill(rounded_rect(c + Vec2{5, -r - 14}, 3.0, 16.0, 2.0, 0.35), Color{0.35, 0.48, 0.18, 1});
            }
        }
    }
    // Terrain is hard-edged: a pixel is land or air, nothing in between.
    const std::vector<std::uint8_t> d = deco.to_rgba8();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Antialiased edges are decided at half alpha: 127 stays as it was, 128 becomes solid.
        // to_rgba8 gives straight colour, so kept edge pixels are not darkened.
        if (d[i + 3] < 128) continue;
        px[i] = d[i];
        px[i + 1] = d[i + 1];
        px[i + 2] = d[i + 2];
        px[i + 3] = 255;
    }
}

bool write_terrain(const Context& ctx, Theme t) {
    const Land land = land_for(t);
    // Zero bytes are transparent, so each pixel not written below stays air.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(MAP_W) * MAP_H * 4, 0);
    for (int x = 0; x < MAP_W; ++x) {
        for (const Island& is : land.islands) {
            double top = 0, bottom = 0;
            if (!land.span(is, x + 0.5, top, bottom)) continue;
            // Takes only whole rows from the surface to the underside, both included, and clips
            // them to the picture. No pixel gets partial alpha.
            const int y0 = std::max(0, static_cast<int>(std::ceil(top)));
            const int y1 = std::min(MAP_H - 1, static_cast<int>(std::floor(bottom)));
            for (int y = y0; y <= y1; ++y) {
                // Passes the same x + 0.5 as the span call, so the tier boundary is computed at
                // the same point as the surface.
                const Color c = land_color(t, land.seed, x, y, land.layer_depth(is, x + 0.5, y, top), bottom - y);
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * MAP_W + x) * 4];
                p[0] = c.r8();
                p[1] = c.g8();
                p[2] = c.b8();
                p[3] = 255;
            }
        }
    }
    // Needs all land finished first, since it overwrites it.
    decorate(t, land, px);
    // Terrain files have names of their own and do not follow theme_id, unlike the other pictures.
    const char* file = t == Theme::Candy ? "candy_lollipop.png" : (t == Theme::Cake ? "chocolate_cake.png" : "classic_islands.png");
    return save_png(ctx.path(std::string("assets/maps/") + file), MAP_W, MAP_H, std::move(px));
}

}  // namespace

void add_theme_jobs(std::vector<Job>& jobs) {
    // Adds seven jobs for each theme. Each captures t by value, so it remains valid after the
    // loop, and paints only when it is run with a Context. The jobs share no canvas or random
    // state, since each write function builds its own.
    for (Theme t : {Theme::Classic, Theme::Candy, Theme::Cake}) {
        const std::string id = theme_id(t);
        jobs.push_back({id + " terrain", [t](const Context& c) { return write_terrain(c, t); }});
        jobs.push_back({id + " sky", [t](const Context& c) { return write_sky(c, t, true); }});
        jobs.push_back({id + " backdrop", [t](const Context& c) { return write_sky(c, t, false); }});
        jobs.push_back({id + " far hills", [t](const Context& c) { return write_hills(c, t, true); }});
        jobs.push_back({id + " middle hills", [t](const Context& c) { return write_hills(c, t, false); }});
        jobs.push_back({id + " foreground", [t](const Context& c) { return write_foreground(c, t, false); }});
        jobs.push_back({id + " back foreground", [t](const Context& c) { return write_foreground(c, t, true); }});
    }
}

}  // namespace zorps::assetgen
