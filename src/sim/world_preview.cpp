/*
 * Builds a landscape once in `ready` and afterwards only lets `input` move the camera over it. One
 * generator serves theme, layout, weather and hills in turn, and the finished terrain hands its
 * water line to the weather and the water. The child nodes belong to the tree; the members are
 * only references to them, so the accessors give null before `ready` has run or once a child is
 * gone.
 */
#include "sim/world_preview.hpp"

#include <SDL_keycode.h>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_themes.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/preview_creature.hpp"
#include "sim/maps/wind_service.hpp"
#include "visual/soft_props.hpp"
#include "visual/terrain_display.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {

WorldPreview::WorldPreview(Options options) : Node2D("WorldPreview"), _options(std::move(options)) {}

CameraFX* WorldPreview::camera() const { return _camera.get(); }
PixelTerrain* WorldPreview::terrain() const { return _terrain.get(); }
WaterPlane* WorldPreview::water() const { return _water.get(); }
WeatherFX* WorldPreview::weather() const { return _weather.get(); }
WorldBackdrop* WorldPreview::backdrop() const { return _backdrop.get(); }

void WorldPreview::ready() {
    RandomNumberGenerator rng;
    // A seed repeats a world only with the same options: a theme, layout or weather given by name
    // skips its pick, and later picks may then come out differently.
    if (_options.seed) rng.set_seed(*_options.seed);
    else rng.randomize();
    const int w = _options.width, h = _options.height;

    _theme_id = _options.theme_id.empty() ? MapThemes::pick_random(&rng) : _options.theme_id;
    const ThemeRecord& theme = MapThemes::get_theme(_theme_id);
    const LayoutRecord& layout = _options.layout_id.empty() ? MapLayouts::pick(rng) : MapLayouts::get_layout(_options.layout_id);
    _layout_id = layout.id;
    const std::string weather =
        _options.weather.empty() ? MapLayouts::pick_weather(rng, theme.weather_bias) : _options.weather;

    if (SceneTree* t = tree()) Viewport::of(*t).set_clear_color(MapThemes::sky_fill_color(_theme_id));

    auto* wind = add_child(std::make_unique<WindService>());
    wind->randomize_wind(1.0);
    _wind = NodeRef<WindService>(wind);

    auto* cam = add_child(std::make_unique<CameraFX>());
    _camera = NodeRef<CameraFX>(cam);

    auto owned_terrain = std::make_unique<PixelTerrain>();
    // The raw pointer is taken here because ownership moves to the tree in `add_child`.
    PixelTerrain* terrain = owned_terrain.get();
    // Automatic generation is off and the settings go in before the node is added; the hills come
    // from the explicit call below, which uses this function's generator.
    terrain->auto_generate = false;
    terrain->layout_profile = layout;
    terrain->dirt_tint = theme.dirt_tint;
    terrain->grass_tint = theme.grass_tint;
    terrain->gen_size = {w, h};
    add_child(std::move(owned_terrain));
    _terrain = NodeRef<PixelTerrain>(terrain);
    TerrainDisplay::attach(*terrain);
    // Weather, water and props are set up after this call, so they work with the generated terrain
    // and its water line.
    terrain->generate_hills(w, h, rng);

    auto* backdrop = add_child(std::make_unique<WorldBackdrop>());
    backdrop->setup(w, h, cam, _theme_id);
    // Puts the backdrop ahead of the wind, camera and terrain, which were added before it.
    move_child(backdrop, 0);
    _backdrop = NodeRef<WorldBackdrop>(backdrop);

    auto* weather_fx = add_child(std::make_unique<WeatherFX>());
    weather_fx->setup(w, h, weather, wind, terrain->water_line_y);
    _weather = NodeRef<WeatherFX>(weather_fx);

    auto* water = add_child(std::make_unique<WaterPlane>());
    water->setup(w, h, terrain->water_line_y);
    water->set_tint(theme.water_tint);
    _water = NodeRef<WaterPlane>(water);

    add_child(std::make_unique<SoftProps>())->setup(w, h, terrain);

    cam->configure_limits(w, h);
    cam->release_follow();
    // Smoothing is off while the start view is set, so the camera jumps there instead of gliding,
    // and is switched on again afterwards. With the default size the centre is (1800, 405).
    cam->set_smoothing_enabled(false);
    cam->set_position({w / 2.0, 0.45 * h});
    cam->set_zoom(0.48);
    cam->clear_user_zoom(0.48);
    cam->set_smoothing_enabled(true);

    add_preview_creature(*this);

    engine_log(LogLevel::Info, "boot",
               "world preview: theme " + _theme_id + ", layout " + _layout_id + ", weather " +
                   weather_fx->display_name());
}

void WorldPreview::input(const InputEvent& e) {
    CameraFX* cam = _camera.get();
    if (!cam) return;
    switch (e.type) {
        case InputEvent::Type::MouseButton:
            // Buttons 1 to 3 all drag. Releasing one of two held buttons clears the flag, but the
            // button mask keeps the pan going.
            if (e.button >= 1 && e.button <= 3) _dragging = e.pressed;
            break;
        case InputEvent::Type::MouseMotion:
            // The camera moves against the pointer, so the ground seems to follow it. Dividing by
            // the zoom turns screen pixels into world pixels: at 0.48 a drag of 48 moves the view
            // by 100. The lower bound of 0.01 prevents a division by zero.
            if (_dragging || e.button_mask != 0) cam->pan_by(e.relative * (-1.0 / std::max(cam->zoom(), 0.01)));
            break;
        case InputEvent::Type::MouseWheel:
            // Only the sign counts, so each wheel event is one zoom step however large its value,
            // and purely sideways scrolling does nothing.
            if (e.wheel.y > 0.0) cam->adjust_user_zoom(1);
            else if (e.wheel.y < 0.0) cam->adjust_user_zoom(-1);
            break;
        case InputEvent::Type::Key:
            if (!e.pressed) break;
            // Plus shares its key with equals on many layouts, so accepting both makes Shift
            // unnecessary.
            if (e.keycode == SDLK_PLUS || e.keycode == SDLK_EQUALS || e.keycode == SDLK_KP_PLUS) cam->adjust_user_zoom(1);
            else if (e.keycode == SDLK_MINUS || e.keycode == SDLK_KP_MINUS) cam->adjust_user_zoom(-1);
            break;
        default:
            break;
    }
}

}  // namespace zorps
