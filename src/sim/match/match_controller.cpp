#include "sim/match/match_controller.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

#include "ai/zorp_ai.hpp"
#include "engine/core/log.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/awaitables.hpp"
#include "modes/async_match.hpp"
#include "modes/campaign.hpp"
#include "modes/training_mode.hpp"
#include "net/online_match_bridge.hpp"
#include "services/audio_bus.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/screens.hpp"
#include "services/teams.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/maps/map_themes.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "ui/hud/match_hud.hpp"
#include "visual/aim_reticle.hpp"
#include "visual/terrain_display.hpp"
#include "visual/soft_props.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {

namespace {

const auto PROCESS_START = std::chrono::steady_clock::now();

std::uint64_t micros_since_start() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - PROCESS_START)
            .count());
}

std::vector<TurnTeam> turn_teams(const std::vector<TeamRecord>& teams) {
    std::vector<TurnTeam> out;
    out.reserve(teams.size());
    for (const TeamRecord& t : teams) out.push_back(TurnTeam{t.id, t.zorp_names});
    return out;
}

}  // namespace

MatchController::MatchController() : Node2D("Match") {}

MatchController::~MatchController() = default;

void MatchController::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<MatchController>(); });
}

void MatchController::start_quick_local_match(Game& game, int team_count) {
    const int n = std::clamp(team_count, 2, Game::MAX_MATCH_TEAMS);
    if (Teams* roster = services::teams(game)) roster->ensure_min_teams(n);
    game.local_match_team_count = n;
    game.active_team_ids.clear();
    for (int i = 0; i < n; ++i) game.active_team_ids.push_back(i);
    game.spawn_mode = "sides";
    game.start_local_match("", "", n);
}

void MatchController::ready() {
    // The start-up lives on this node: leaving the match destroys it wherever it waits.
    start(_run_start_up());
}

// --- the start-up ------------------------------------------------------------------------------

Task<void> MatchController::_run_start_up() {
    SceneTree& st = *tree();
    const int w = terrain_size.x;
    const int h = terrain_size.y;

    // 1. The asynchronous companion loads the match before anything else.
    if (_is_async()) {
        AsyncMatch* am = emplace_child<AsyncMatch>();
        async_mode = am;
        am->setup(this);
        _step("async_setup");
        const bool loaded = co_await am->prepare_config();
        if (_leaving()) co_return;
        if (!loaded) {
            std::fprintf(stderr, "Async match failed to load\n");
            _step("async_failed");
            if (Game* g = _game()) g->go_to("scenes/menus/async_select");
            co_return;
        }
    }

    // 2. Seeds: the shared seed online and in asynchronous matches, a fresh one otherwise.
    Game* game = _game();
    if (const nlohmann::json* cfg = match_util::online_config(game)) {
        if (const auto seed = match_util::seed_of(*cfg)) {
            _crate_rng.set_seed(*seed);
            game->rng.set_seed(*seed);
        }
    } else if (const nlohmann::json* acfg = match_util::async_config(game)) {
        const std::uint64_t seed = match_util::seed_of(*acfg).value_or(game->rng.seed());
        _crate_rng.set_seed(seed);
        game->rng.set_seed(seed);
    } else {
        _crate_rng.randomize();
    }
    _step("seeds");

    // 3. Teams, scheme and companions of the mode.
    _configure_mode();
    _step("configure_mode");

    // 4. Battle music.
    if (AudioBus* bus = services::audio_bus(*this)) {
        bus->stop_all_sfx();
        bus->play_music("battle");
    }
    _step("music");

    // 5. Theme.
    std::string theme_id = game ? game->current_map_theme : std::string(MapThemes::DEFAULT_THEME);
    if (const nlohmann::json* cfg = match_util::online_config(game)) {
        theme_id = match_util::text_of(*cfg, "map_theme", game->current_map_theme);
        game->current_map_theme = theme_id;
    } else if (const nlohmann::json* acfg = match_util::async_config(game)) {
        theme_id = match_util::text_of(*acfg, "map_theme", game->current_map_theme);
        if (!theme_id.empty()) game->current_map_theme = theme_id;
    } else if (game && (game->mode == Game::Mode::CAMPAIGN || game->current_map_theme.empty())) {
        theme_id = MapThemes::pick_random(&_crate_rng);
        game->current_map_theme = theme_id;
    }
    const ThemeRecord theme = MapThemes::get_theme(theme_id);
    _step("theme");

    // 6. Layout and weather.
    LayoutRecord layout = _pick_match_layout();
    const std::string weather_kind = _pick_match_weather(theme);
    _step("layout_weather");

    // 7. Offline the terrain must not follow from the previous match's draws.
    if (game && !_is_online() && !_is_async()) {
        const std::uint32_t salt = _crate_rng.randi();
        const std::uint32_t hash = match_util::hash32(layout.id.empty() ? std::string("layout") : layout.id);
        game->rng.set_seed(static_cast<std::uint64_t>(hash ^ salt) ^ micros_since_start());
        _step("reseed");
    }

    // 8. The terrain object, built once it is in the tree.
    auto terrain_obj = std::make_unique<PixelTerrain>("Terrain");
    terrain_obj->layout_profile = layout;
    terrain_obj->dirt_tint = theme.dirt_tint;
    terrain_obj->grass_tint = theme.grass_tint;
    terrain_obj->gen_size = terrain_size;
    terrain_obj->auto_generate = false;
    terrain_obj->defer_ready_build = true;

    // 9. Preset water line.
    terrain_obj->water_line_y =
        static_cast<double>(h - 60) + std::clamp(layout.water_line_offset.value_or(0.0), -40.0, 24.0);

    // 10. A pre-baked map, never for a match whose peers must build the same terrain from the
    // shared seed (each machine holds its own cache, and the pick itself draws from that seed).
    bool prebaked = false;
    MapPool* pool = services::find<MapPool>(*this, MapPool::NAME);
    if (!layout.use_bitmap.value_or(false) && !_is_online() && !_is_async() && pool != nullptr &&
        pool->has_any() && game != nullptr) {
        const BakedMapEntry entry =
            pool->pick_random(game->rng, layout.id, layout.island_mode.value_or(std::string()));
        if (entry.image && !entry.image->empty()) {
            Image img = *entry.image;
            const double water = entry.water_line_y.value_or(terrain_obj->water_line_y);
            terrain_obj->water_line_y = match_util::fit_image_to_world(img, water, w, h);
            terrain_obj->image = std::move(img);
            const std::string baked_layout =
                entry.layout_id.empty() ? (layout.id.empty() ? std::string("prebaked") : layout.id) : entry.layout_id;
            const std::string kept_name = layout.display_name.empty() ? std::string("Battlefield") : layout.display_name;
            layout = MapLayouts::get_layout(baked_layout);
            layout.id = baked_layout;
            layout.display_name = kept_name;
            terrain_obj->layout_profile = layout;
            _log_info("map", "prebaked " + (entry.id.empty() ? std::string("?") : entry.id) + " layout=" + baked_layout +
                                 " (" + (entry.source.empty() ? std::string("?") : entry.source) + ")");
            prebaked = true;
            _step("prebaked");
        }
    }

    // 11. The theme's painted map.
    bool theme_bitmap = false;
    if (!prebaked && layout.use_bitmap.value_or(false)) {
        if (auto img = MapThemes::load_map_image(theme_id)) {
            if (img->width() != w || img->height() != h) img->resize_nearest(w, h);
            terrain_obj->image = std::move(*img);
            theme_bitmap = true;
            _step("theme_bitmap");
        }
    }
    const bool has_image = terrain_obj->has_image();

    // 12. Loading curtain.
    if (Cutscenes* cs = services::cutscenes(*this)) cs->play_loading();
    _step("curtain");

    // 13. HUD.
    _hud = emplace_child<MatchHUD>();
    _flash(has_image ? "PREPARING BATTLE\u2026" : "LOADING MAP\u2026", 2.0);
    _step("hud");

    // 14. Camera: ours replaces any the layout brought.
    for (std::size_t i = child_count(); i-- > 0;)
        if (auto* old_cam = dynamic_cast<Camera2D*>(child(i)); old_cam != nullptr && !dynamic_cast<CameraFX*>(old_cam))
            old_cam->queue_free();
    CameraFX* cam = emplace_child<CameraFX>("CameraFX");
    camera = cam;
    cam->make_current();
    cam->configure_limits(w, h);
    cam->release_follow();
    cam->set_smoothing_enabled(false);
    cam->set_position(Vec2{0.5 * w, 0.45 * h});
    cam->set_zoom(0.48);
    _step("camera");

    // 15. Let the curtain and the banner show before the heavy work.
    co_await next_frame(st);
    if (_leaving()) co_return;

    // 16. Terrain build.
    PixelTerrain* t = add_child(std::move(terrain_obj));
    terrain = t;
    // The picture follows every later change of the image through its dirty rectangle.
    TerrainDisplay::attach(*t);
    if (!has_image) {
        t->generate_hills(w, h);
        _step("terrain_generated");
    } else {
        if (theme_bitmap) {
            t->_finalize_playable_terrain_fast(w, h);
            t->fit_water_to_land(w, h);
            t->_paint_exposed_grass_fast(w, h);
            t->_paint_surface_outline(w, h);
        }
        t->_refresh_display();
        _step("terrain_image");
        co_await next_frame(st);
        if (_leaving()) co_return;
        _flash("PREPARING BATTLE\u2026", 1.5);
        if (terrain) terrain->rebuild_collision();
        _step("terrain_collision");
    }

    // 17.
    co_await next_frame(st);
    if (_leaving() || !terrain) co_return;
    t = terrain.get();
    const double water_line = t->water_line_y;

    // 18. Wind, rolled only where the match is simulated.
    WindService* ws = emplace_child<WindService>("Wind");
    wind = ws;
    if (_simulates()) ws->randomize_wind(_raw_scheme().wind_max);
    _step("wind");

    // 19. Backdrop, behind everything.
    WorldBackdrop* backdrop = emplace_child<WorldBackdrop>();
    _backdrop = backdrop;
    backdrop->setup(w, h, camera.get(), theme_id);
    move_child(backdrop, 0);

    // 20. Sky colour behind the backdrop.
    Viewport::of(st).set_clear_color(MapThemes::sky_fill_color(theme_id));

    // 21-23. Weather, water, scenery hook.
    WeatherFX* weather = emplace_child<WeatherFX>();
    _weather = weather;
    weather->setup(w, h, weather_kind, ws, water_line);
    WaterPlane* water = emplace_child<WaterPlane>();
    _water_plane = water;
    water->setup(w, h, water_line);
    water->set_tint(theme.water_tint);
    SoftProps* props = emplace_child<SoftProps>();
    _soft_props = props;
    props->setup(w, h, t);
    _step("scenery");

    // 24. Carves.
    t->carved_circle.connect(handle(), [this](Vec2 at, double radius) { _on_terrain_carved(at, radius); });

    // 25. Aim reticle.
    _build_aim_reticle();

    // 26. Turn machine.
    TurnMachine* tm = emplace_child<TurnMachine>();
    turn_machine = tm;
    tm->turn_started.connect(handle(), [this](Node* z) { _on_turn_started(z); });
    tm->turn_ended.connect(handle(), [this](Node* z) { _on_turn_ended(z); });
    tm->retreat_started.connect(handle(), [this](double s) { _on_retreat(s); });
    tm->sudden_death_started.connect(handle(), [this] { _on_sudden_death(); });
    tm->match_over.connect(handle(), [this](int winner) { _on_match_over(winner); });
    _step("turn_machine");

    // 27. Computer opponent.
    ai_controller = emplace_child<ZorpAI>();
    _step("ai");

    // 28. HUD controls.
    if (MatchHUD* hud = _hud.get()) {
        hud->weapon_selected.connect(handle(), [this](const std::string& id) { _on_weapon_selected(id); });
        hud->reticle_moved.connect(handle(), [this](Vec2 d) { move_aim_reticle(d); });
        hud->focus_zorp_pressed.connect(handle(), [this] { _focus_camera_on_active_zorp(); });
        hud->cancel_strike_pressed.connect(handle(), [this] { _on_cancel_mark_pressed(); });
        hud->zoom_requested.connect(handle(), [this](double steps) { _on_zoom_button(steps); });
        hud->zoom_slider_changed.connect(handle(), [this](double amount) { _on_zoom_slider(amount); });
        hud->sync_zoom_controls(cam->user_zoom);
        hud->results_continue_pressed.connect(handle(), [this] { _on_results_continue(); });
        hud->elimination_watch_pressed.connect(handle(), [this] { _on_elimination_watch(); });
        hud->elimination_leave_pressed.connect(handle(), [this] { _on_elimination_leave(); });
    }
    _step("hud_signals");

    // 29. Spawning (waits for manual placement when that mode is in force).
    co_await _spawn_teams_async();
    if (_leaving()) co_return;
    _step("spawned");

    // 30. Dropping creatures hang in the air until the reveal lets them go.
    for (ZorpActor* z : _all_zorps()) {
        if (!z->get_meta<bool>("intro_drop", false)) continue;
        z->set_physics_process(false);
        z->velocity = Vec2{};
        z->can_drown = false;
    }

    // 31-32. Ammo and the HUD's view of it.
    const SchemeRecord scheme = _resolved_scheme();
    weapon_runtime.weapons = services::weapons(*this);
    weapon_runtime.configure(scheme, match_teams);
    if (MatchHUD* hud = _hud.get())
        hud->bind_ammo_provider([ref = NodeRef<MatchController>(this)](const std::string& weapon_id) {
            const MatchController* mc = ref.get();
            return mc != nullptr ? mc->_ammo_for_panel(weapon_id) : 0;
        });
    _step("ammo");

    // 33.
    co_await next_physics_frame(st);
    if (_leaving() || !terrain) co_return;

    // 34. Cavern spawns stand on their own floor again after the first physics step.
    for (ZorpActor* z : _living_zorps()) {
        if (z->get_meta<bool>("intro_drop", false) || !z->get_meta<bool>("spawn_cave", false)) continue;
        z->place_on_floor(*terrain, z->position().x,
                          z->get_meta<double>("spawn_floor_y", z->position().y + FLOOR_OFFSET));
    }

    // 35. A checkpoint to restore means the match is already under way.
    const bool has_checkpoint =
        _is_async() && game != nullptr && game->async_match_data.contains("checkpoint") &&
        game->async_match_data["checkpoint"].is_object();

    // 36. Online: the bridge; clients only show what the server sends.
    const bool online = _is_online();
    const bool client = online && !match_util::net_is_server(*this);
    if (online) {
        OnlineMatchBridge* bridge = emplace_child<OnlineMatchBridge>();
        online_bridge = bridge;
        bridge->setup(this);
        if (client) {
            tm->set_process(false);
            if (ai_controller) ai_controller->set_process(false);
            for (ZorpActor* z : _all_zorps()) {
                z->set_physics_process(false);
                z->input_enabled = false;
            }
        }
        _step("online_bridge");
    }

    // 37. The opening reveal, or everyone seated at once.
    if (!has_checkpoint && !client && _reveal_allowed()) {
        _step("reveal");
        co_await _play_battlefield_reveal();
        if (_leaving()) co_return;
    } else {
        _release_intro_drops(true);
        _step("drops_seated");
    }

    // 38.
    _arm_match_drown(false);
    _ensure_living_roster_or_rescue();
    _step("rescue_check");

    // 40. Turns. An asynchronous match leaves them to its companion.
    if (!(_is_async() && async_mode)) {
        tm->start_match(turn_teams(match_teams), scheme);
        _step("start_match");
        if (tm->active_zorp.get() == nullptr && tm->state != TurnMachine::State::MATCH_OVER) {
            _ensure_living_roster_or_rescue();
            tm->start_match(turn_teams(match_teams), scheme);
            _step("start_match_again");
        }
    }

    // 41.
    _arm_match_drown(true);

    // 42.
    {
        const ZorpActor* active = _active_zorp();
        char line[160];
        std::snprintf(line, sizeof line, "live_zorps=%d active=%s", _living_zorp_count(),
                      active != nullptr ? active->zorp_name.c_str() : "none");
        _log_info("spawn", line);
    }

    // 43. Labels.
    const std::string theme_label = theme.display_name.empty() ? theme_id : theme.display_name;
    const std::string layout_label = layout.display_name.empty() ? std::string("Battlefield") : layout.display_name;
    const std::string weather_label = _weather ? _weather->display_name() : weather_kind;
    const std::string variant = theme_label + "  \u00b7  " + layout_label + "  \u00b7  " + weather_label;

    // 44.
    if (Cutscenes* cs = services::cutscenes(*this)) cs->stop_loading();

    // 45. The match banner replaces the first turn's.
    const char* head = online ? "DIVEZUV  \u00b7  " : (_is_async() ? "ASYNC  \u00b7  " : "FIGHT!  \u00b7  ");
    _flash(head + variant, 1.6);
    if (MatchHUD* hud = _hud.get()) hud->set_map_theme_label(variant);
    _step("match_banner");

    // 46. Mode hooks.
    if (game != nullptr) {
        if (game->mode == Game::Mode::TRAINING && training_mode) {
            training_mode->setup(this, game->campaign_mission_id);
            _step("training_setup");
        } else if (game->mode == Game::Mode::CAMPAIGN && campaign) {
            campaign->begin(this, campaign->mission);
            _step("campaign_begin");
        } else if (_is_async() && async_mode) {
            _step("async_session");
            co_await async_mode->begin_session();
            if (_leaving()) co_return;
        }
    }
    _startup_done = true;
    _step("done");
}

// --- layout and weather ------------------------------------------------------------------------

LayoutRecord MatchController::_pick_match_layout() {
    Game* game = _game();
    const auto from_config = [game](const nlohmann::json& cfg) {
        const std::string id = match_util::text_of(cfg, "layout_id", "");
        if (!id.empty()) return MapLayouts::get_layout(id);
        const auto seed = match_util::seed_of(cfg);
        return MapLayouts::pick_from_seed(static_cast<std::int64_t>(seed.value_or(game->rng.seed())));
    };
    if (const nlohmann::json* cfg = match_util::online_config(game)) return from_config(*cfg);
    if (const nlohmann::json* acfg = match_util::async_config(game)) return from_config(*acfg);

    const Game::Mode mode = game ? game->mode : Game::Mode::LOCAL_MATCH;
    bool safe = false;
    if (mode == Game::Mode::TRAINING) {
        safe = true;
    } else if (mode == Game::Mode::CAMPAIGN) {
        const std::string& mission = game->campaign_mission_id;
        const bool first = mission.empty() || (mission.size() >= 2 && mission.ends_with("01")) ||
                           mission.find("mission_01") != std::string::npos;
        safe = first || _crate_rng.randf() < 0.35;
    }
    const std::string filter = mode == Game::Mode::LOCAL_MATCH && game ? game->arena_filter : std::string("any");
    const std::string avoid = game ? game->last_layout_id : std::string();

    LayoutRecord layout = MapLayouts::pick(_crate_rng, true, safe, avoid, filter);
    if (layout.empty() || layout.id == avoid) layout = MapLayouts::pick(_crate_rng, true, false, avoid, filter);

    const int n = std::clamp(game ? game->local_match_team_count : 2, 2, Game::MAX_MATCH_TEAMS);
    if (mode == Game::Mode::LOCAL_MATCH && n >= 3 && filter == "any" &&
        layout.island_mode.value_or(std::string("twin")) == "twin" && _crate_rng.randf() < 0.55) {
        const LayoutRecord islands = MapLayouts::pick(_crate_rng, true, false, layout.id, "islands");
        if (!islands.empty()) layout = islands;
    }
    if (game) game->last_layout_id = layout.id;
    return layout;
}

std::string MatchController::_pick_match_weather(const ThemeRecord& theme) {
    Game* game = _game();
    if (const nlohmann::json* cfg = match_util::online_config(game)) {
        const std::string w = match_util::text_of(*cfg, "weather", "");
        if (!w.empty()) return w;
    } else if (const nlohmann::json* acfg = match_util::async_config(game)) {
        const std::string w = match_util::text_of(*acfg, "weather", "");
        if (!w.empty()) return w;
    }
    const SchemeRecord raw = _raw_scheme();
    if (raw.weather && !raw.weather->empty()) return *raw.weather;
    return MapLayouts::pick_weather(_crate_rng, theme.weather_bias);
}

bool MatchController::_reveal_allowed() const {
#if defined(__EMSCRIPTEN__)
    return false;
#else
    return tree() != nullptr && tree()->window() != nullptr;
#endif
}

// --- aim point ---------------------------------------------------------------------------------

void MatchController::_build_aim_reticle() {
    AimReticle* reticle = emplace_child<AimReticle>("AimReticle");
    _reticle_node = reticle;
    const double water = terrain ? terrain->water_line_y : 620.0;
    aim_reticle_world = _clamp_aim(Vec2{0.5 * terrain_size.x, water - 120.0});
    reticle->set_position(aim_reticle_world);
    reticle->hide();
}

Vec2 MatchController::_clamp_aim(Vec2 p) const {
    return Vec2{std::clamp(p.x, 20.0, static_cast<double>(terrain_size.x) - 20.0),
                std::clamp(p.y, 20.0, static_cast<double>(terrain_size.y) - 20.0)};
}

Vec2 MatchController::_screen_to_world(Vec2 screen) const {
    if (SceneTree* st = tree()) return Viewport::of(*st).screen_to_world(screen);
    return screen;
}

Vec2 MatchController::_pointer_screen() const {
    if (SceneTree* st = tree()) return Viewport::of(*st).pointer_position();
    return {};
}

void MatchController::move_aim_reticle(Vec2 delta) {
    aim_reticle_world = _clamp_aim(aim_reticle_world + delta);
    if (AimReticle* r = _reticle_node.get()) {
        r->set_position(aim_reticle_world);
        r->show();
        r->queue_redraw();
    }
}

// --- what the turn machine and the creatures ask -----------------------------------------------

bool MatchController::should_hold_settle() { return _action_cam_left > 0.12 || _death_cam_left > 0.12; }

PixelTerrain* MatchController::match_terrain() const { return terrain.get(); }

WindService* MatchController::match_wind_service() const { return wind.get(); }

// --- helpers -----------------------------------------------------------------------------------

Game* MatchController::_game() const { return services::game(*this); }

void MatchController::_log_info(std::string_view tag, std::string_view text) const {
    if (DebugLog* log = services::debug_log(*this))
        log->info(tag, text);
    else
        engine_log(LogLevel::Info, tag, text);
}

void MatchController::_log_warn(std::string_view tag, std::string_view text) const {
    if (DebugLog* log = services::debug_log(*this))
        log->warn(tag, text);
    else
        engine_log(LogLevel::Warning, tag, text);
}

void MatchController::_flash(const std::string& text, double seconds, Color color) const {
    if (MatchHUD* hud = _hud.get()) hud->flash_banner(text, seconds, color);
}

void MatchController::_play_sfx(const std::string& key, double pitch) const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx(key, pitch);
}

void MatchController::_play_music(const std::string& key) const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_music(key);
}

}  // namespace zorps
