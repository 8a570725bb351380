#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class WindService;

// The match's weather: rain, drizzle, a storm with lightning, snow, or nothing. Particles fall
// from above the world, drift with the wind and end at the water surface. Visual only: it draws
// from the process's unseeded source.
class WeatherFX : public Node2D {
public:
    enum class Kind { CLEAR = 0, DRIZZLE = 1, RAIN = 2, STORM = 3, SNOW = 4 };

    struct Particle {
        Vec2 pos;
        Vec2 vel;
        double size = 0.0;
        double phase = 0.0;
    };
    struct Splash {
        Vec2 pos;
        double age = 0.0;
        double life = 0.0;
    };
    struct KindTraits {
        int count;
        double fall_min, fall_max;
        double size_min, size_max;
        double drift;
        const char* display_name;
    };

    explicit WeatherFX(std::string name = "WeatherFX");

    Kind kind = Kind::RAIN;
    double water_line_y = 620.0;

    // With the match's wind service: its wind_force is read each frame while it lives.
    void setup(int width, int height, const std::string& weather = "rain", WindService* wind_service = nullptr,
               double line_y = -1.0);
    // Replaces where the wind is read from (a stand-in wind in previews and tests).
    void set_wind_source(std::function<double()> wind) { _wind = std::move(wind); }
    void set_water_line(double y) { water_line_y = y; }
    std::string display_name() const;

    static Kind kind_from_name(const std::string& name);
    static const KindTraits& traits(Kind k);

    void process(double dt) override;
    void draw(Canvas& canvas) override;

    const std::vector<Particle>& particles() const { return _particles; }
    const std::vector<Splash>& splashes() const { return _splashes; }
    double flash_left() const { return _flash_left; }
    // The sideways speed the wind adds this frame.
    double wind_drift() const;

private:
    Particle _make_particle(bool spread);

    int _w = 3600;
    int _h = 900;
    std::function<double()> _wind;
    std::vector<Particle> _particles;
    std::vector<Splash> _splashes;
    double _flash_left = 0.0;
};

}  // namespace zorps
