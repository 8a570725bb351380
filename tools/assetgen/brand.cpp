// The game's logo: a grinning spore blob beside the name, drawn as strokes so that it stays sharp
// at the sizes the logo spin scales it to. It is wide, so that it sits above a menu without
// pushing the buttons off a 16:9 screen.

#include <cmath>
#include <vector>

#include "tools/assetgen/common.hpp"
#include "tools/assetgen/jobs.hpp"
#include "tools/assetgen/png.hpp"
#include "tools/assetgen/raster.hpp"

namespace zorps::assetgen {

namespace {

constexpr int LOGO_W = 1024;
constexpr int LOGO_H = 400;

// Strokes of one letter in a unit box (x right, y down), as polylines.
using Stroke = std::vector<Vec2>;

Stroke arc(Vec2 c, double rx, double ry, double a0, double a1, int steps = 18) {
    Stroke s;
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + (a1 - a0) * i / steps;
        s.push_back(c + Vec2{std::cos(a) * rx, std::sin(a) * ry});
    }
    return s;
}

std::vector<Stroke> letter(char ch) {
    switch (ch) {
        case 'Z': return {{{0.05, 0.05}, {0.95, 0.05}, {0.05, 0.95}, {0.95, 0.95}}};
        case 'O': return {arc({0.5, 0.5}, 0.45, 0.45, 0.0, TAU, 32)};
        case 'R': {
            Stroke bowl{{0.08, 0.05}, {0.55, 0.05}};
            for (const Vec2 p : arc({0.55, 0.275}, 0.33, 0.225, -PI / 2, PI / 2)) bowl.push_back(p);
            bowl.push_back({0.08, 0.5});
            return {{{0.08, 0.05}, {0.08, 0.95}}, bowl, {{0.5, 0.5}, {0.92, 0.95}}};
        }
        case 'P': {
            Stroke bowl{{0.08, 0.05}, {0.55, 0.05}};
            for (const Vec2 p : arc({0.55, 0.285}, 0.35, 0.235, -PI / 2, PI / 2)) bowl.push_back(p);
            bowl.push_back({0.08, 0.52});
            return {{{0.08, 0.05}, {0.08, 0.95}}, bowl};
        }
        case 'S': {
            Stroke s = arc({0.5, 0.275}, 0.4, 0.225, -0.15 * PI, -PI * 1.5, 20);
            for (const Vec2 p : arc({0.5, 0.725}, 0.4, 0.225, -PI / 2, PI * 0.85, 20)) s.push_back(p);
            return {s};
        }
        default: return {};
    }
}

Shape strokes_shape(const std::vector<Stroke>& strokes, Vec2 at, Vec2 size, double radius) {
    Shape out = circle(at, 0.0);
    bool first = true;
    for (const Stroke& s : strokes) {
        for (std::size_t i = 1; i < s.size(); ++i) {
            const Vec2 a = at + Vec2{s[i - 1].x * size.x, s[i - 1].y * size.y};
            const Vec2 b = at + Vec2{s[i].x * size.x, s[i].y * size.y};
            Shape seg = capsule(a, b, radius);
            out = first ? seg : unite(out, seg);
            first = false;
        }
    }
    return out;
}

bool write_logo(const Context& ctx) {
    Canvas cv(LOGO_W, LOGO_H);
    cv.clear(Color{0, 0, 0, 0});

    // The blob: a soft glow, a wobbly outlined body with a light top, and its spore spots.
    const Vec2 c{190.0, 200.0};
    cv.fill(circle(c, 176.0), radial_gradient(c, 176.0, Color{0.55, 1.0, 0.45, 0.35}, Color{0.55, 1.0, 0.45, 0.0}));
    std::vector<Vec2> rim;
    for (int i = 0; i < 48; ++i) {
        const double a = TAU * i / 48.0;
        const double r = 138.0 + 7.0 * std::sin(5.0 * a) + 4.0 * std::cos(3.0 * a);
        rim.push_back(c + Vec2{std::cos(a) * r, std::sin(a) * r * 0.92});
    }
    const Shape body = polygon(rim);
    cv.fill_outlined(body, radial_gradient(c + Vec2{-40, -60}, 200.0, Color{0.62, 1.0, 0.5, 1}, Color{0.1, 0.5, 0.2, 1}),
                     Color{0.03, 0.14, 0.06, 1.0}, 9.0);
    Rng spots("logo spots");
    for (int i = 0; i < 9; ++i) {
        const double a = spots.range(0.0, TAU);
        const double r = spots.range(60.0, 115.0);
        const Vec2 p = c + Vec2{std::cos(a) * r, std::sin(a) * r * 0.85};
        if (p.y > c.y - 20.0 && std::fabs(p.x - c.x) < 90.0) continue;  // keep the face clear
        cv.fill(circle(p, spots.range(7.0, 14.0)), Color{0.2, 0.7, 0.3, 0.55});
    }
    // Eyes and grin.
    for (const double dx : {-46.0, 46.0}) {
        const Vec2 e = c + Vec2{dx, -18.0};
        cv.fill_outlined(ellipse(e, 26.0, 32.0), Color{1, 1, 0.96, 1}, Color{0.03, 0.14, 0.06, 1}, 5.0);
        cv.fill(circle(e + Vec2{dx * 0.12, 6.0}, 13.0), Color{0.05, 0.08, 0.06, 1});
        cv.fill(circle(e + Vec2{dx * 0.12 - 4.0, 1.0}, 4.0), Color{1, 1, 1, 1});
    }
    Stroke grin = arc(c + Vec2{0, 30.0}, 58.0, 34.0, 0.15 * PI, 0.85 * PI);
    cv.fill(strokes_shape({grin}, {0, 0}, {1, 1}, 6.0), Color{0.03, 0.14, 0.06, 1});

    // The name, in thick rounded strokes with a dark rim and a yellow-green face.
    const char* name = "ZORPS";
    const Vec2 letter_size{110.0, 150.0};
    const double gap = 20.0;
    const double width = 5 * letter_size.x + 4 * gap;
    Vec2 at{372.0 + (LOGO_W - 372.0 - width) * 0.5, (LOGO_H - letter_size.y) * 0.5};
    for (const char* p = name; *p; ++p) {
        const std::vector<Stroke> strokes = letter(*p);
        cv.fill(strokes_shape(strokes, at, letter_size, 26.0), Color{0.03, 0.12, 0.05, 1.0});
        cv.fill(strokes_shape(strokes, at, letter_size, 17.0),
                linear_gradient({0, at.y}, {0, at.y + letter_size.y}, Color{1.0, 0.97, 0.45, 1}, Color{0.5, 0.95, 0.3, 1}));
        at.x += letter_size.x + gap;
    }
    return save_png(ctx.path("assets/generated/brand/zorps_logo.png"), cv);
}

// The menu backdrop: a deep green dusk over rolling hills and a still sea, dark enough that the
// menu's light text reads anywhere on it.
bool write_menu_backdrop(const Context& ctx) {
    constexpr int W = 1280;
    constexpr int H = 720;
    Canvas cv(W, H);
    cv.clear(Color{0, 0, 0, 1});
    cv.fill(rounded_rect({W * 0.5, H * 0.5}, W * 0.5, H * 0.5, 0.0),
            linear_gradient({0, 0}, {0, H}, Color{0.03, 0.10, 0.07, 1}, Color{0.10, 0.24, 0.14, 1}));
    cv.fill(circle({W * 0.78, H * 0.22}, 260.0),
            radial_gradient({W * 0.78, H * 0.22}, 260.0, Color{0.55, 0.9, 0.4, 0.22}, Color{0.55, 0.9, 0.4, 0.0}));
    Rng stars("menu stars");
    for (int i = 0; i < 70; ++i) {
        const Vec2 p{stars.range(0.0, W), stars.range(0.0, H * 0.5)};
        cv.fill(circle(p, stars.range(0.8, 2.0)), Color{0.85, 1.0, 0.8, stars.range(0.25, 0.7)});
    }
    // Two ranges of hills, the nearer darker.
    const auto hills = [&](double base, double amp, double freq, double phase, Color top, Color bottom) {
        std::vector<Vec2> pts{{0.0, static_cast<double>(H)}};
        for (int x = 0; x <= W; x += 16) {
            const double y = base - amp * (0.6 * std::sin(x * freq + phase) + 0.4 * std::sin(x * freq * 2.3 + phase * 1.7));
            pts.push_back({static_cast<double>(x), y});
        }
        pts.push_back({static_cast<double>(W), static_cast<double>(H)});
        cv.fill(polygon(pts), linear_gradient({0, base - amp}, {0, static_cast<double>(H)}, top, bottom));
    };
    hills(H * 0.62, 70.0, 0.006, 0.4, Color{0.12, 0.32, 0.16, 1}, Color{0.05, 0.14, 0.08, 1});
    hills(H * 0.74, 55.0, 0.009, 2.1, Color{0.08, 0.22, 0.11, 1}, Color{0.03, 0.09, 0.05, 1});
    cv.fill(rounded_rect({W * 0.5, H * 0.93}, W * 0.5, H * 0.07, 0.0),
            linear_gradient({0, H * 0.86}, {0, H}, Color{0.08, 0.25, 0.32, 0.95}, Color{0.03, 0.10, 0.16, 1}));
    return save_png(ctx.path("assets/generated/splash/menu_backdrop.png"), cv);
}

}  // namespace

void add_brand_jobs(std::vector<Job>& jobs) {
    jobs.push_back({"logo", write_logo});
    jobs.push_back({"menu backdrop", write_menu_backdrop});
}

}  // namespace zorps::assetgen
