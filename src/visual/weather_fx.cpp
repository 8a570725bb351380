/*
 * Simulates and draws falling rain or snow, the splashes rain leaves on the water, and the storm's
 * flashes. setup picks the kind and fills a fixed-size pool; process moves it, and a particle that
 * reaches the water or leaves the sides is replaced in its own slot, so the pool keeps its size.
 * draw only reads that state. Wind comes through a stored function that may be empty, which counts
 * as no wind.
 */
#include "visual/weather_fx.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/maps/wind_service.hpp"

namespace zorps {

namespace {

// Indexed by the value of Kind, so the rows must stay in the enum's order and a new kind needs its
// row at the matching place.
const WeatherFX::KindTraits KIND_TRAITS[] = {
    {0, 0, 0, 0, 0, 0, "Clear"},                  // CLEAR
    {28, 140, 260, 1.0, 2.2, 55, "Drizzle"},      // DRIZZLE
    {48, 220, 400, 1.0, 2.2, 90, "Rain"},         // RAIN
    {72, 420, 680, 1.0, 2.6, 140, "Storm"},       // STORM
    {40, 28, 55, 1.5, 3.2, 40, "Snow"},           // SNOW
};

}  // namespace

WeatherFX::WeatherFX(std::string name) : Node2D(std::move(name)) { set_z_index(15); }

const WeatherFX::KindTraits& WeatherFX::traits(Kind k) { return KIND_TRAITS[static_cast<int>(k)]; }

// Matching ignores case, and a few names are synonyms. An empty name means no weather, while an
// unknown one falls back to rain.
WeatherFX::Kind WeatherFX::kind_from_name(const std::string& name) {
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (n == "snow") return Kind::SNOW;
    if (n == "drizzle" || n == "mist") return Kind::DRIZZLE;
    if (n == "storm" || n == "thunder") return Kind::STORM;
    if (n == "clear" || n == "none" || n.empty()) return Kind::CLEAR;
    return Kind::RAIN;
}

std::string WeatherFX::display_name() const { return traits(kind).display_name; }

double WeatherFX::wind_drift() const {
    if (!_wind) return 0.0;
    // The kind's drift is the speed in px a second at a wind force of 1: a force of 0.5 moves
    // storm rain by 70 and snow by 20.
    return _wind() * traits(kind).drift;
}

// Starts the weather afresh. The wind source is replaced even when no service is given, so
// set_wind_source has to come after this call to last. A negative line_y keeps the present water
// line.
void WeatherFX::setup(int width, int height, const std::string& weather, WindService* wind_service,
                      double line_y) {
    std::function<double()> wind;
    if (wind_service) {
        // Holds a node reference instead of the bare pointer, so once the service is gone the wind
        // reads as 0.
        wind = [ref = NodeRef<WindService>(wind_service)] {
            const WindService* w = ref.get();
            return w ? w->wind_force() : 0.0;
        };
    }
    _w = width;
    _h = height;
    _wind = std::move(wind);
    if (line_y >= 0.0) water_line_y = line_y;
    set_name("WeatherFX");
    set_z_index(15);
    _flash_left = 0.0;
    _splashes.clear();
    kind = kind_from_name(weather);
    _particles.clear();
    if (kind != Kind::CLEAR) {
        const int n = traits(kind).count;
        _particles.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) _particles.push_back(_make_particle(true));
    }
    queue_redraw();
}

WeatherFX::Particle WeatherFX::_make_particle(bool spread) {
    RandomSource& r = cosmetic_random();
    const double surface = water_line_y - 4.0;
    Particle p;
    p.pos.x = r.randf_range(-40.0, _w + 40.0);
    if (spread) {
        // The first fill spreads particles over the upper part of the world, so the weather is
        // already under way. With a height of 900 and the line at 620, the limit is the smaller of
        // 270 and 576, giving y from -120 to 270. The max below keeps the range valid when the
        // water is very high.
        const double m = std::min(std::trunc(0.3 * _h), std::trunc(surface - 40.0));
        p.pos.y = r.randf_range(-120.0, std::max(-40.0, m));
    } else {
        p.pos.y = r.randf_range(-140.0, -20.0);
    }
    if (kind == Kind::SNOW) {
        p.vel = {r.randf_range(-12.0, 12.0), r.randf_range(28.0, 55.0)};
        p.size = r.randf_range(1.5, 3.2);
        p.phase = r.randf_range(0.0, 2.0 * std::numbers::pi);
    } else {
        const KindTraits& s = traits(kind);
        p.vel.x = r.randf_range(-8.0, 8.0);
        p.vel.y = r.randf_range(s.fall_min, s.fall_max);
        p.size = r.randf_range(s.size_min, s.size_max);
        p.phase = 0.0;
    }
    return p;
}

void WeatherFX::process(double dt) {
    // Movement runs every frame, but a redraw is asked for only on even ones, which halves the
    // drawing work. Outside a tree there is no frame count, so each call asks.
    const bool redraw_frame = !tree() || tree()->frame_count() % 2 == 0;
    // Splashes age after the particles move, so one made this frame is already dt old.
    auto age_splashes = [&] {
        for (Splash& s : _splashes) s.age += dt;
        std::erase_if(_splashes, [](const Splash& s) { return s.age >= s.life; });
    };
    if (kind == Kind::CLEAR) {
        age_splashes();
        if (redraw_frame) queue_redraw();
        return;
    }
    RandomSource& r = cosmetic_random();
    if (kind == Kind::STORM) {
        _flash_left = std::max(0.0, _flash_left - dt);
        // The chance is scaled by dt, so flashes come about 0.35 times a second at any frame rate.
        // None starts while another is still showing.
        if (_flash_left == 0.0 && r.randf() < 0.35 * dt) _flash_left = r.randf_range(0.05, 0.14);
    }
    const double drift = wind_drift();
    const double surface = water_line_y - 2.0;
    for (Particle& p : _particles) {
        if (kind == Kind::SNOW) {
            p.phase += 3.0 * dt;
            p.pos.x += (p.vel.x + drift + 18.0 * std::sin(p.phase)) * dt;
        } else {
            p.pos.x += (p.vel.x + drift) * dt;
        }
        p.pos.y += p.vel.y * dt;
        bool ended = false;
        // The water test comes before the side test, so rain that lands beyond the sides can still
        // splash. Snow ends without a splash.
        if (p.pos.y >= surface) {
            ended = true;
            if (kind != Kind::SNOW && r.randf() < 0.35)
                _splashes.push_back(Splash{{p.pos.x, surface}, 0.0, r.randf_range(0.12, 0.28)});
        } else if (p.pos.x < -80.0 || p.pos.x > _w + 80.0) {
            ended = true;
        }
        // Assigning into the slot, rather than erasing and adding, keeps the loop's references
        // valid. The new particle starts above the world.
        if (ended) p = _make_particle(false);
    }
    age_splashes();
    if (redraw_frame) queue_redraw();
}

void WeatherFX::draw(Canvas& c) {
    if (kind == Kind::CLEAR && _splashes.empty()) return;
    if (kind == Kind::STORM && _flash_left > 0.0)
        c.draw_rect(Rect2{-40.0, -40.0, _w + 80.0, water_line_y + 40.0}, {0.85, 0.9, 1.0, 0.12});
    const double surface = water_line_y - 2.0;
    if (kind == Kind::SNOW) {
        for (const Particle& p : _particles)
            if (p.pos.y < surface) c.draw_circle(p.pos, p.size, {0.95, 0.97, 1.0, 0.75});
    } else if (kind != Kind::CLEAR) {
        const double streak = kind == Kind::DRIZZLE ? 8.0 : (kind == Kind::STORM ? 14.0 : 10.0);
        const double opacity = kind == Kind::DRIZZLE ? 0.35 : (kind == Kind::STORM ? 0.55 : 0.45);
        for (const Particle& p : _particles) {
            // Checked again because the water line may have risen since the particles last moved.
            if (p.pos.y >= surface) continue;
            // The tail points up and back against the particle's own sideways speed. Wind drift is
            // not part of vel, so it moves the streaks without slanting them.
            const Vec2 tail = p.pos - Vec2{0.02 * p.vel.x, streak + 2.0 * p.size};
            c.draw_line(p.pos, tail, {0.65, 0.8, 1.0, opacity}, 1.0);
        }
    }
    for (const Splash& s : _splashes) {
        // Runs from 0 to 1 over the splash's life, so the ring grows from 2 to 9 px while it fades
        // out.
        const double f = s.age / std::max(0.01, s.life);
        c.draw_ring(s.pos, 2.0 + 7.0 * f, {0.75, 0.9, 1.0, 0.45 * (1.0 - f)}, 10, 1.2, true);
    }
}

}  // namespace zorps
