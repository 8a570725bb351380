#include "sim/match/match_startup.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/maps/map_themes.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/terrain_display.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_view.hpp"
#include "visual/aim_reticle.hpp"
#include "visual/soft_props.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {

namespace {

std::vector<TurnTeam> turn_teams(const std::vector<TeamRecord>& teams) {
    std::vector<TurnTeam> out;
    out.reserve(teams.size());
    for (const TeamRecord& t : teams) out.push_back(TurnTeam{t.id, t.zorp_names});
    return out;
}


}  // namespace

Task<void> MatchStartup::_run_start_up() {
    SceneTree& st = *_mc.tree();
    const int w = _mc.terrain_size.x;
    const int h = _mc.terrain_size.y;

    // The mode's companion prepares the match before anything else (an asynchronous match loads).
    _mc._companion.make(_mc);
    if (MatchCompanion* companion = _mc.companion()) {
        _mc._step("companion");
        const bool ready = co_await companion->prepare();
        if (_mc._leaving()) co_return;
        if (!ready) {
            _mc._step("mode_failed");
            co_return;
        }
    }

    // Seeds: the shared seed of a shared match, a fresh one otherwise.
    Game* game = _mc._game();
    if (const std::optional<MatchConfigRecord> cfg = _shared_config()) {
        if (cfg->seed && game != nullptr) {
            _mc._rng.set_seed(*cfg->seed);
            game->rng.set_seed(*cfg->seed);
        }
    } else {
        _mc._rng.randomize();
    }
    _mc._step("seeds");

    // Teams, scheme and companions of the mode.
    _mc._configure_mode();
    _mc._step("configure_mode");

    // Battle music.
    if (AudioBus* bus = services::audio_bus(_mc)) {
        bus->stop_all_sfx();
        bus->play_music("battle");
    }
    _mc._step("music");

    // Theme.
    std::string theme_id = game ? game->current_map_theme : std::string(MapThemes::DEFAULT_THEME);
    if (const std::optional<MatchConfigRecord> cfg = _shared_config(); cfg && game) {
        theme_id = cfg->map_theme.value_or(game->current_map_theme);
        if (!theme_id.empty()) game->current_map_theme = theme_id;
    } else if (game && ((_mc.companion() != nullptr && _mc.companion()->draws_theme()) || game->current_map_theme.empty())) {
        theme_id = MapThemes::pick_random(_mc._rng);
        game->current_map_theme = theme_id;
    }
    const ThemeRecord theme = MapThemes::get_theme(theme_id);
    _mc._step("theme");

    // Layout and weather.
    LayoutRecord layout = _pick_match_layout();
    const std::string weather_kind = _pick_match_weather(theme);
    _mc._step("layout_weather");

    // Offline the terrain must not follow from the previous match's draws.
    const MatchCompanion* companion = _mc.companion();
    const bool shared_world = companion != nullptr && companion->builds_shared_world();
    if (game && !shared_world) {
        const std::uint32_t salt = _mc._rng.randi();
        const std::uint32_t hash = match_util::hash32(layout.id.empty() ? std::string("layout") : layout.id);
        game->rng.set_seed(static_cast<std::uint64_t>(hash ^ salt) ^ entropy_seed());
        _mc._step("reseed");
    }

    // The terrain object, built once it is in the tree.
    auto terrain_obj = std::make_unique<PixelTerrain>("Terrain");
    terrain_obj->layout_profile = layout;
    terrain_obj->dirt_tint = theme.dirt_tint;
    terrain_obj->grass_tint = theme.grass_tint;
    terrain_obj->gen_size = _mc.terrain_size;
    terrain_obj->auto_generate = false;
    terrain_obj->defer_ready_build = true;

    // Preset water line.
    terrain_obj->water_line_y =
        static_cast<double>(h - 60) + std::clamp(layout.water_line_offset.value_or(0.0), -40.0, 24.0);

    // A pre-baked map, never for a match whose peers must build the same terrain from the
    // shared seed (each machine holds its own cache, and the pick itself draws from that seed).
    bool prebaked = false;
    MapPool* pool = services::find<MapPool>(_mc, MapPool::NAME);
    if (!layout.use_bitmap.value_or(false) && !shared_world && pool != nullptr &&
        pool->has_any() && game != nullptr) {
        const BakedMapEntry entry =
            pool->pick_random(game->rng, layout.id, layout.island_mode.value_or(std::string()));
        if (entry.image && !entry.image->empty()) {
            Image img = *entry.image;
            const double water = entry.water_line_y.value_or(terrain_obj->water_line_y);
            terrain_obj->water_line_y = match_util::fit_image_to_world(img, water, w, h);
            terrain_obj->set_image(std::move(img));
            const std::string baked_layout =
                entry.layout_id.empty() ? (layout.id.empty() ? std::string("prebaked") : layout.id) : entry.layout_id;
            const std::string kept_name = layout.display_name.empty() ? std::string("Battlefield") : layout.display_name;
            layout = MapLayouts::get_layout(baked_layout);
            layout.id = baked_layout;
            layout.display_name = kept_name;
            terrain_obj->layout_profile = layout;
            _mc._log_info("map", "prebaked " + (entry.id.empty() ? std::string("?") : entry.id) + " layout=" + baked_layout +
                                 " (" + (entry.source.empty() ? std::string("?") : entry.source) + ")");
            prebaked = true;
            _mc._step("prebaked");
        }
    }

    // The theme's painted map.
    bool theme_bitmap = false;
    if (!prebaked && layout.use_bitmap.value_or(false)) {
        if (auto img = MapThemes::load_map_image(theme_id)) {
            if (img->width() != w || img->height() != h) img->resize_nearest(w, h);
            terrain_obj->set_image(std::move(*img));
            theme_bitmap = true;
            _mc._step("theme_bitmap");
        }
    }
    const bool has_image = terrain_obj->has_image();

    // Loading curtain.
    if (Cutscenes* cs = services::cutscenes(_mc)) cs->play_loading();
    _mc._step("curtain");

    // HUD.
    if (!match_util::shown_nowhere(_mc)) _mc._view.make(_mc);
    _mc._flash(has_image ? "PREPARING BATTLE\u2026" : "LOADING MAP\u2026", 2.0);
    _mc._step("hud");

    // Camera: ours replaces any the layout brought.
    for (std::size_t i = _mc.child_count(); i-- > 0;)
        if (auto* old_cam = dynamic_cast<Camera2D*>(_mc.child(i)); old_cam != nullptr && !dynamic_cast<CameraFX*>(old_cam))
            old_cam->queue_free();
    CameraFX* cam = _mc.emplace_child<CameraFX>("CameraFX");
    _mc._camera = cam;
    cam->make_current();
    cam->configure_limits(w, h);
    cam->release_follow();
    cam->set_smoothing_enabled(false);
    cam->set_position(Vec2{0.5 * w, 0.45 * h});
    cam->set_zoom(0.48);
    // A camera nobody looks through needs no steering of its own.
    if (match_util::shown_nowhere(_mc)) cam->set_process(false);
    // Edge panning asks the same pointer test as clicks and zoom.
    cam->pointer_over_blocking_control = [ref = NodeRef<MatchController>(&_mc)] {
        const MatchController* mc = ref.get();
        return mc != nullptr && mc->_is_pointer_over_blocking_ui();
    };
    _mc._step("camera");

    // Let the curtain and the banner show before the heavy work.
    co_await next_physics_frame(st);
    if (_mc._leaving()) co_return;

    // Terrain build.
    PixelTerrain* t = _mc.add_child(std::move(terrain_obj));
    _mc._terrain = t;
    // The picture follows every later change of the image through its dirty rectangle.
    TerrainDisplay::attach(*t);
    if (!has_image) {
        t->generate_hills(w, h);
        _mc._step("terrain_generated");
    } else {
        if (theme_bitmap) {
            t->finish_theme_bitmap(w, h);
        }
        t->_refresh_display();
        _mc._step("terrain_image");
        co_await next_physics_frame(st);
        if (_mc._leaving()) co_return;
        _mc._flash("PREPARING BATTLE\u2026", 1.5);
        if (_mc._terrain) _mc._terrain->rebuild_collision();
        _mc._step("terrain_collision");
    }

    // The terrain settles for a frame before everything that stands on it.
    co_await next_physics_frame(st);
    if (_mc._leaving() || !_mc._terrain) co_return;
    t = _mc._terrain.get();
    const double water_line = t->water_line_y;

    // Wind, rolled only where the match is simulated.
    WindService* ws = _mc.emplace_child<WindService>("Wind");
    _mc._wind = ws;
    if (_mc._decides_match()) ws->randomize_wind(_mc._rng, _mc._raw_scheme().wind_max);
    _mc._step("wind");

    // Backdrop, behind everything.
    if (!match_util::shown_nowhere(_mc)) {
        WorldBackdrop* backdrop = _mc.emplace_child<WorldBackdrop>();
        _mc._backdrop = backdrop;
        backdrop->setup(w, h, _mc._camera.get(), theme_id);
        _mc.move_child(backdrop, 0);
    }

    // Sky colour behind the backdrop.
    Viewport::of(st).set_clear_color(MapThemes::sky_fill_color(theme_id));

    // Weather, water, scenery hook: only shown, on the cosmetic stream.
    if (!match_util::shown_nowhere(_mc)) {
        WeatherFX* weather = _mc.emplace_child<WeatherFX>();
        _mc._weather = weather;
        weather->setup(w, h, weather_kind, ws, water_line);
        WaterPlane* water = _mc.emplace_child<WaterPlane>();
        _mc._water_plane = water;
        water->setup(w, h, water_line);
        water->set_tint(theme.water_tint);
        SoftProps* props = _mc.emplace_child<SoftProps>();
        _mc._soft_props = props;
        props->setup(w, h, t);
    }
    _mc._step("scenery");

    // Carves.
    t->carved_circle.connect(_mc.handle(), [this](Vec2 at, double radius) { _mc._on_terrain_carved(at, radius); });

    // Aim reticle.
    _mc._build_aim_reticle();

    // Turn machine.
    TurnMachine* tm = _mc.emplace_child<TurnMachine>();
    _mc._turn_machine = tm;
    tm->turn_started.connect(_mc.handle(), [this](Node* z) { _mc._on_turn_started(z); });
    tm->turn_ended.connect(_mc.handle(), [this](Node* z) { _mc._on_turn_ended(z); });
    tm->retreat_started.connect(_mc.handle(), [this](double s) { _mc._on_retreat(s); });
    tm->sudden_death_started.connect(_mc.handle(), [this] { _mc._on_sudden_death(); });
    tm->match_over.connect(_mc.handle(), [this](int winner) { _mc._on_match_over(winner); });
    _mc._step("turn_machine");

    // Computer opponent.
    _mc._opponent.make(_mc);
    if (MatchOpponent* opponent = _mc.opponent())
        _mc._steering.set_source(Steering::COMPUTER, &opponent->opponent_intents(), _mc._opponent.node());
    _mc._step("ai");

    // HUD controls.
    // The view connects its own controls when it is made.
    if (MatchView* view = _mc.view())
        if (const CameraFX* camera = _mc._camera.get()) view->sync_zoom_controls(camera->user_zoom);
    _mc._step("hud_signals");

    // Spawning (waits for manual placement when that mode is in force).
    co_await _mc._spawn_teams_async();
    if (_mc._leaving()) co_return;
    _mc._step("spawned");

    // Dropping creatures hang in the air until the reveal lets them go.
    for (ZorpActor* z : _mc.creatures()) {
        if (!z->get_meta<bool>("intro_drop", false)) continue;
        z->set_physics_process(false);
        z->velocity = Vec2{};
        z->allow_drowning(false);
    }

    // Ammo and the HUD's view of it.
    const SchemeRecord scheme = _mc._resolved_scheme();
    _mc._weapon_runtime.weapons = services::weapons(_mc);
    _mc._weapon_runtime.configure(scheme, _mc._teams.match_teams());
    if (MatchView* hud = _mc.view())
        hud->bind_ammo_provider([ref = NodeRef<MatchController>(&_mc)](const std::string& weapon_id) {
            const MatchController* mc = ref.get();
            return mc != nullptr ? mc->_ammo_for_panel(weapon_id) : 0;
        });
    _mc._step("ammo");

    // One physics step, so every creature meets the ground once.
    co_await next_physics_frame(st);
    if (_mc._leaving() || !_mc._terrain) co_return;

    // Cavern spawns stand on their own floor again after the first physics step.
    for (ZorpActor* z : _mc._living_zorps()) {
        if (z->get_meta<bool>("intro_drop", false) || !z->get_meta<bool>("spawn_cave", false)) continue;
        z->place_on_floor(*_mc._terrain, z->position().x,
                          z->get_meta<double>("spawn_floor_y", z->position().y + MatchController::FLOOR_OFFSET));
    }

    // Whatever the start-up holds across a wait is looked up again after it.
    game = _mc._game();
    tm = _mc._turn_machine.get();
    if (tm == nullptr) co_return;

    // A checkpoint to restore means the match is already under way.
    const bool has_checkpoint = _mc.companion() != nullptr && _mc.companion()->resumes_checkpoint();

    // Other machines: the link; a machine whose rules do not decide only shows what it is sent.
    const bool online = _mc.companion() != nullptr && _mc.companion()->links_machines();
    const bool client = !_mc._decides_match();
    if (online) {
        _mc._link.make(_mc);
        if (client) {
            tm->set_physics_process(false);
            if (MatchOpponent* opponent = _mc.opponent()) opponent->hold(true);
            for (ZorpActor* z : _mc.creatures()) {
                z->set_physics_process(false);
                z->enable_input(false);
            }
        }
        _mc._step("online_bridge");
    }
    _mc._steering.choose(_mc.companion() != nullptr ? _mc.companion()->local_team() : -1);

    // The opening reveal, or everyone seated at once.
    if (!has_checkpoint && !client && _reveal_allowed()) {
        _mc._step("reveal");
        co_await _mc._play_battlefield_reveal();
        if (_mc._leaving()) co_return;
        game = _mc._game();
        tm = _mc._turn_machine.get();
        if (tm == nullptr) co_return;
    } else {
        _mc._release_intro_drops(true);
        _mc._step("drops_seated");
    }

    // Drowning stays off while the roster is checked, so no creature dies of its spawn.
    _mc._arm_match_drown(false);
    _mc._ensure_living_roster_or_rescue();
    _mc._step("rescue_check");

    // Landscape mines, only where the match is simulated and not over a restored checkpoint.
    if (!client && !has_checkpoint) {
        _mc._spawn_landscape_mines(scheme);
        _mc._step("landscape_mines");
    }

    // Turns, unless the mode's companion starts them (an asynchronous match).
    if (!(_mc.companion() != nullptr && _mc.companion()->starts_turns())) {
        tm->start_match(turn_teams(_mc._teams.match_teams()), scheme);
        _mc._step("start_match");
        if (tm->active_zorp.get() == nullptr && tm->state != TurnMachine::State::MATCH_OVER) {
            _mc._ensure_living_roster_or_rescue();
            tm->start_match(turn_teams(_mc._teams.match_teams()), scheme);
            _mc._step("start_match_again");
        }
    }

    _mc._arm_match_drown(true);

    {
        const ZorpActor* active = _mc.active_creature();
        char line[160];
        std::snprintf(line, sizeof line, "live_zorps=%d active=%s", _mc._living_zorp_count(),
                      active != nullptr ? active->zorp_name().c_str() : "none");
        _mc._log_info("spawn", line);
    }

    // Labels.
    const std::string theme_label = theme.display_name.empty() ? theme_id : theme.display_name;
    const std::string layout_label = layout.display_name.empty() ? std::string("Battlefield") : layout.display_name;
    const std::string weather_label = _mc._weather ? _mc._weather->display_name() : weather_kind;
    const std::string variant = theme_label + "  \u00b7  " + layout_label + "  \u00b7  " + weather_label;

    if (Cutscenes* cs = services::cutscenes(_mc)) cs->stop_loading();

    // The match banner replaces the first turn's.
    const std::string own_head = _mc.companion() != nullptr ? _mc.companion()->banner_head() : std::string();
    const std::string head = own_head.empty() ? "FIGHT!" : own_head;
    _mc._flash(head + "  \u00b7  " + variant, 1.6);
    if (MatchView* hud = _mc.view()) hud->set_map_theme_label(variant);
    _mc._step("match_banner");

    // The mode's own start.
    if (MatchCompanion* companion = _mc.companion()) {
        _mc._step("mode_begin");
        co_await companion->begin_match();
        if (_mc._leaving()) co_return;
    }
    _startup_done = true;
    _mc._step("done");
}

LayoutRecord MatchStartup::_pick_match_layout() {
    Game* game = _mc._game();
    if (const std::optional<MatchConfigRecord> cfg = _shared_config(); cfg && game) {
        if (!cfg->layout_id.empty()) return MapLayouts::get_layout(cfg->layout_id);
        return MapLayouts::pick_from_seed(static_cast<std::int64_t>(cfg->seed.value_or(game->rng.seed())));
    }

    MatchCompanion* companion = _mc.companion();
    const bool safe = companion != nullptr && companion->wants_safe_layout(_mc._rng);
    const std::string filter = companion != nullptr && game ? companion->arena_filter() : std::string("any");
    const std::string avoid = game ? game->last_layout_id : std::string();

    LayoutRecord layout = MapLayouts::pick(_mc._rng, true, safe, avoid, filter);
    if (layout.empty() || layout.id == avoid) layout = MapLayouts::pick(_mc._rng, true, false, avoid, filter);

    if (companion != nullptr && companion->may_draw_islands() && filter == "any" &&
        layout.island_mode.value_or(std::string("twin")) == "twin" && _mc._rng.randf() < 0.55) {
        const LayoutRecord islands = MapLayouts::pick(_mc._rng, true, false, layout.id, "islands");
        if (!islands.empty()) layout = islands;
    }
    if (game) game->last_layout_id = layout.id;
    return layout;
}

std::string MatchStartup::_pick_match_weather(const ThemeRecord& theme) {
    if (const std::optional<MatchConfigRecord> cfg = _shared_config(); cfg && !cfg->weather.empty()) return cfg->weather;
    const SchemeRecord raw = _mc._raw_scheme();
    if (raw.weather && !raw.weather->empty()) return *raw.weather;
    return MapLayouts::pick_weather(_mc._rng, theme.weather_bias);
}

std::optional<MatchConfigRecord> MatchStartup::_shared_config() const {
    const MatchCompanion* companion = _mc.companion();
    return companion != nullptr ? companion->shared_config() : std::nullopt;
}

bool MatchStartup::_reveal_allowed() const {
    return _mc.tree() != nullptr && _mc.tree()->window() != nullptr && !services::is_web_build(_mc);
}

}  // namespace zorps
