#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class CameraFX;
class PixelTerrain;
class WaterPlane;
class WeatherFX;
class WindService;
class WorldBackdrop;

// Stand-in first screen until the match exists: a freshly generated terrain of a random layout
// and theme with its backdrop, clouds, water and weather. The view is dragged with the mouse,
// edge-scrolled, and zoomed with the wheel and the zoom keys.
class WorldPreview : public Node2D {
public:
    struct Options {
        std::optional<std::uint64_t> seed;  // none: a fresh random one
        std::string theme_id;               // empty: random
        std::string layout_id;              // empty: random
        std::string weather;                // empty: from the theme's bias
        int width = 3600;
        int height = 900;
    };

    explicit WorldPreview(Options options);
    WorldPreview() : WorldPreview(Options{}) {}

    void ready() override;
    void input(const InputEvent& event) override;

    CameraFX* camera() const;
    PixelTerrain* terrain() const;
    WaterPlane* water() const;
    WeatherFX* weather() const;
    WorldBackdrop* backdrop() const;
    const std::string& theme_id() const { return _theme_id; }
    const std::string& layout_id() const { return _layout_id; }

private:
    Options _options;
    std::string _theme_id;
    std::string _layout_id;
    NodeRef<CameraFX> _camera;
    NodeRef<PixelTerrain> _terrain;
    NodeRef<WaterPlane> _water;
    NodeRef<WeatherFX> _weather;
    NodeRef<WorldBackdrop> _backdrop;
    NodeRef<WindService> _wind;
    bool _dragging = false;
};

}  // namespace zorps
