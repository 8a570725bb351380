/*
 * Puts the creatures on the battlefield and plays the opening drop and camera tour. Spots from the
 * terrain are dealt to the roster by index, or a player places the creatures one by one; both
 * routes end in `_spawn_zorp_entry`. A creature not seated at once hangs above its floor with the
 * `intro_drop` meta set, until `_release_intro_drops` or the reveal settles it and clears the
 * mark. During hand placement a coroutine only waits, while the input side spawns creatures and
 * advances `_place_index` through `_place_queue`. The placement and reveal coroutines test
 * `_leaving()` after their waits, before touching the match again.
 */
#include "sim/match/match_spawning.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/scene/awaitables.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/tween.hpp"
#include "services/game.hpp"
#include "services/look_record.hpp"
#include "services/teams.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/spawn_place_ghost.hpp"
#include "sim/match/match_view.hpp"

namespace zorps {

namespace {

// Only ASCII bytes change, so the bytes of a multi-byte UTF-8 letter pass through whole: "Zoé"
// becomes "ZOé". The cast to unsigned char matters because `toupper` is undefined for negative
// values other than EOF.
std::string upper(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The result is cut at 255 characters. Arguments go through C varargs, so a string must be passed
// as `c_str()` and a size cast to the type its pattern names.
std::string fmt(const char* pattern, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
}

}  // namespace

// A creature queued for deletion can still be in the group, so it is left out here. Dead creatures
// that remain in the scene are included. The pointers own nothing and should not be kept across a
// wait.
std::vector<ZorpActor*> MatchSpawning::_all_zorps() const {
    std::vector<ZorpActor*> out;
    if (SceneTree* st = _mc.tree())
        for (ZorpActor* z : st->nodes_in_group_as<ZorpActor>("zorps"))
            if (!z->is_queued_for_deletion()) out.push_back(z);
    return out;
}

std::vector<ZorpActor*> MatchSpawning::_living_zorps() const {
    std::vector<ZorpActor*> out;
    for (ZorpActor* z : _all_zorps())
        if (z->is_alive()) out.push_back(z);
    return out;
}

int MatchSpawning::_living_zorp_count() const { return static_cast<int>(_living_zorps().size()); }

// Hand placement needs the "pick" mode, a game and a companion that places by hand. When one of
// these is lacking, "pick" falls through to the scattered spots of the last branch.
Task<void> MatchSpawning::_spawn_teams_async() {
    const std::string mode = _mc._resolve_spawn_mode();
    std::vector<SpawnRosterEntry> roster = _mc._build_spawn_roster();
    _mc._log_info("spawn", fmt("mode=%s teams=%d zorps=%d", mode.c_str(), static_cast<int>(_mc._teams.match_teams().size()),
                           static_cast<int>(roster.size())));
    const MatchCompanion* companion = _mc.companion();
    if (mode == "pick" && _mc._game() != nullptr && companion != nullptr && companion->places_by_hand()) {
        co_await _run_pick_placement(std::move(roster));
        co_return;
    }
    if (!_mc._terrain) co_return;
    // Sides work for two teams at most: "sides" with three teams is not classic and ends up
    // scattered.
    const bool classic = mode == "sides" && _mc._teams.match_teams().size() <= 2;
    // Spots are dealt by index, so the roster's order decides which team gets which spot. The
    // classic layout skips the mixing because each entry already names its side in `on_right`.
    if (!classic && roster.size() > 2) roster = _interleave_roster_by_team(roster);
    const int n = static_cast<int>(roster.size());
    std::vector<SpawnSpot> spots;
    if (classic) {
        spots = _classic_side_spots(roster);
    } else if (mode == "cliffs") {
        spots = _mc._terrain->pick_mixed_spawn_spots(n, _mc._rng, false, 0.0, 0.55);
        _mc._log_info("spawn", fmt("cliffs n=%d", static_cast<int>(spots.size())));
    } else if (mode == "wild") {
        spots = _mc._terrain->pick_mixed_spawn_spots(n, _mc._rng, true, 0.4, 0.25);
        _mc._log_info("spawn", fmt("wild n=%d caves=%d", static_cast<int>(spots.size()), _count_cave_spots(spots)));
    } else {
        spots = _mc._terrain->pick_mixed_spawn_spots(n, _mc._rng, false, 0.0, 0.1);
        _mc._log_info("spawn", fmt("scatter n=%d", static_cast<int>(spots.size())));
    }
    _spawn_roster_at_spots(roster, spots, classic);
}

// Deals the roster out in rounds, one creature of each team per round, teams in order of first
// appearance. A1 A2 A3 B1 becomes A1 B1 A2 A3: a team that has run out is passed over. At most
// MAX_INTERLEAVED_PER_TEAM creatures of a team are taken.
std::vector<SpawnRosterEntry> MatchSpawning::_interleave_roster_by_team(
    const std::vector<SpawnRosterEntry>& roster) const {
    // The map sorts by team id, so the order of first appearance needs its own list.
    std::vector<int> team_order;
    std::map<int, std::vector<const SpawnRosterEntry*>> by_team;
    for (const SpawnRosterEntry& e : roster) {
        const int id = e.team_id();
        // This test must come before the next line, whose `operator[]` creates the team's entry.
        if (!by_team.count(id)) team_order.push_back(id);
        by_team[id].push_back(&e);
    }
    std::vector<SpawnRosterEntry> out;
    for (int k = 0; k < MatchController::MAX_INTERLEAVED_PER_TEAM; ++k)
        for (const int id : team_order)
            if (k < static_cast<int>(by_team[id].size())) out.push_back(*by_team[id][static_cast<std::size_t>(k)]);
    return out.empty() ? roster : out;
}

int MatchSpawning::_count_cave_spots(const std::vector<SpawnSpot>& spots) {
    return static_cast<int>(std::count_if(spots.begin(), spots.end(), [](const SpawnSpot& s) { return s.cave; }));
}

// Returns one spot per roster entry, in roster order, as `_spawn_roster_at_spots` expects. Each
// side has its own counter: with flags left, right, right the entries take left 0, right 0 and
// right 1. When a side has fewer x values than creatures, its last value is used again.
std::vector<SpawnSpot> MatchSpawning::_classic_side_spots(const std::vector<SpawnRosterEntry>& roster) {
    std::vector<SpawnSpot> spots;
    if (!_mc._terrain) return spots;
    const int right_count =
        static_cast<int>(std::count_if(roster.begin(), roster.end(), [](const SpawnRosterEntry& e) { return e.on_right; }));
    const int left_count = static_cast<int>(roster.size()) - right_count;
    const std::vector<float> left_xs = _mc._terrain->pick_exciting_spawn_xs(std::max(1, left_count), false, _mc._rng);
    const std::vector<float> right_xs = _mc._terrain->pick_exciting_spawn_xs(std::max(1, right_count), true, _mc._rng);
    std::size_t li = 0;
    std::size_t ri = 0;
    const double w = _mc.terrain_size.x;
    for (const SpawnRosterEntry& e : roster) {
        double x;
        if (e.on_right) {
            // The fixed positions stand in when the terrain offers no x for that side; the dry
            // search below still corrects them.
            x = right_xs.empty() ? 0.82 * w : static_cast<double>(right_xs[std::min(ri, right_xs.size() - 1)]);
            ++ri;
            x = _mc._terrain->find_dry_spawn_x(x, true);
        } else {
            x = left_xs.empty() ? 180.0 : static_cast<double>(left_xs[std::min(li, left_xs.size() - 1)]);
            ++li;
            x = _mc._terrain->find_dry_spawn_x(x, false);
        }
        // The height is read only now because the dry search may have moved x.
        spots.push_back(SpawnSpot{x, _mc._terrain->spawn_y_at(x), false, e.on_right});
    }
    return spots;
}

// Pairs entry i with spot i, and gives the last spot to entries beyond the list: three creatures
// on two spots take 0, 1 and 1. With no spots at all they stand in a row at x = 200, 280, 360 and
// so on.
void MatchSpawning::_spawn_roster_at_spots(const std::vector<SpawnRosterEntry>& roster,
                                             const std::vector<SpawnSpot>& spots, bool classic_sides) {
    for (std::size_t i = 0; i < roster.size(); ++i) {
        if (!spots.empty()) {
            _spawn_zorp_entry(roster[i], spots[std::min(i, spots.size() - 1)], classic_sides);
        } else {
            const double x = 200.0 + 80.0 * static_cast<double>(i);
            const double y = _mc._terrain ? _mc._terrain->spawn_y_at(x) : 0.0;
            _spawn_zorp_entry(roster[i], SpawnSpot{x, y, false, false}, classic_sides);
        }
    }
}

// Builds one creature, hands it to the match and either seats it or hangs it up for the drop. Cave
// spots and `seat_now` seat it at once. The returned pointer does not own the creature, which
// belongs to the match's scene.
ZorpActor* MatchSpawning::_spawn_zorp_entry(const SpawnRosterEntry& entry, const std::optional<SpawnSpot>& spot,
                                              bool classic_sides, bool seat_now) {
    // Static, so the reference below stays valid for an entry without a team.
    static const TeamRecord NO_TEAM{};
    const TeamRecord& team = entry.team != nullptr ? *entry.team : NO_TEAM;
    const std::string name = entry.zorp_name.empty() ? std::string("Zorp") : entry.zorp_name;
    PixelTerrain* t = _mc._terrain.get();

    // A match shown nowhere gets bodies only.
    auto made = match_util::shown_nowhere(_mc) ? ZorpActor::make_body_only(name) : std::make_unique<ZorpActor>(name);
    ZorpActor* z = made.get();
    z->set_identity({.team_id = team.id, .zorp_name = name, .team_color = Teams::get_color(team)});
    const SchemeRecord scheme = _mc._resolved_scheme();
    // The maximum goes first because the starting health is read back from it.
    z->set_max_health(static_cast<double>(scheme.health));
    z->set_health(z->max_health());
    const LookRecord look = Teams::get_zorp_look(team, name, entry.name_i);
    z->apply_look(look);

    const double x = spot ? spot->x : 200.0;
    const double y = spot ? spot->y : (t ? t->spawn_y_at(x) : 0.0);
    const bool cavern = spot && spot->cave;
    const double half = 0.5 * _mc.terrain_size.x;
    // Classic teams face the middle by their assigned side, even if the dry search moved one
    // across it; elsewhere the half of the map the creature stands in decides.
    if (classic_sides)
        z->face(spot && spot->on_right ? -1 : 1);
    else
        z->face(x > half ? -1 : 1);
    // `y` is the floor and grows downwards, so the body's origin goes FLOOR_OFFSET above it.
    z->set_position(Vec2{x, y - MatchController::FLOOR_OFFSET});

    // Ownership moves to the match here, and from now on only `z` may be used.
    _mc.add_child(std::move(made));
    z->set_meta("spawn_cave", cavern);
    z->set_meta("spawn_floor_y", y);
    z->spawn_over_water(t ? t->water_line_y : 620.0);
    // A drop would start INTRO_DROP_HEIGHT above the floor, which under a cavern roof can be solid
    // rock, so cave creatures skip it.
    if (cavern || seat_now) {
        if (t) z->place_on_floor(*t, x, y);
        z->set_meta("intro_drop", false);
    } else {
        const double floor = y > 0.0 ? y : (t ? t->spawn_y_at(x) : y);
        z->set_position(Vec2{x, floor - MatchController::INTRO_DROP_HEIGHT});
        z->velocity = Vec2{};
        z->set_meta("intro_drop", true);
        // The floor is stored again because a `y` of zero or less was replaced by the terrain's
        // own height. The landing reads this value.
        z->set_meta("spawn_floor_y", floor);
    }
    z->show();
    z->died.connect(_mc.handle(), [this](ZorpActor* dead) { _mc._on_zorp_died(dead); });
    z->damaged.connect(_mc.handle(), [this](ZorpActor* hurt, double dealt) { _mc.events.damage_dealt.emit(hurt, dealt); });
    return z;
}

// Humans are placed first, one at a time, and the computer creatures fill in afterwards. With no
// humans in the roster everyone is spawned at once on terrain spots.
Task<void> MatchSpawning::_run_pick_placement(std::vector<SpawnRosterEntry> roster) {
    SceneTree& st = *_mc.tree();
    std::vector<SpawnRosterEntry> humans;
    std::vector<SpawnRosterEntry> computers;
    for (const SpawnRosterEntry& e : roster) (e.is_ai ? computers : humans).push_back(e);
    if (!_mc._terrain) co_return;

    if (humans.empty()) {
        const auto spots = _mc._terrain->pick_mixed_spawn_spots(static_cast<int>(roster.size()), _mc._rng, false, 0.2, 0.0);
        _spawn_roster_at_spots(roster, spots, false);
        co_return;
    }

    _placing = true;
    _place_queue = humans;
    _place_index = 0;
    _ensure_place_ghost();
    if (CameraFX* cam = _mc._camera.get()) {
        cam->release_follow();
        cam->set_position(Vec2{0.5 * _mc.terrain_size.x, 0.42 * _mc.terrain_size.y});
        cam->set_zoom(0.55);
    }
    _banner_placement();
    // Nothing in this loop places a creature. `_commit_placement_pad` advances the index and
    // clears `_placing`, which ends the wait.
    while (_placing && _place_index < static_cast<int>(_place_queue.size())) {
        co_await next_physics_frame(st);
        if (_mc._leaving()) co_return;
    }
    _teardown_placement();

    if (!computers.empty() && _mc._terrain) {
        // Computer spots are filtered only now, when the humans stand and their distance can be
        // measured.
        const auto spots = _nudge_spots_from_zorps(
            _mc._terrain->pick_mixed_spawn_spots(static_cast<int>(computers.size()), _mc._rng, false));
        _spawn_roster_at_spots(computers, spots, false);
    }
}

void MatchSpawning::_banner_placement() {
    if (!_mc.view() || _place_index >= static_cast<int>(_place_queue.size())) return;
    const SpawnRosterEntry& e = _place_queue[static_cast<std::size_t>(_place_index)];
    const std::string name = upper(e.zorp_name.empty() ? std::string("ZORP") : e.zorp_name);
    // The count includes the creature being placed: with four in the queue and index 1 the banner
    // says 3 left.
    const int left = static_cast<int>(_place_queue.size()) - _place_index;
    _mc._flash(fmt("PLACE %s  \u00b7  surface or cavern  \u00b7  R random  (%d left)", name.c_str(), left), 4.0,
           MatchController::PLACE_BANNER_COLOR);
}

void MatchSpawning::_ensure_place_ghost() {
    if (_place_ghost) return;
    _place_ghost = _mc.emplace_child<SpawnPlaceGhost>("SpawnPlaceGhost");
}

// The ghost is only queued for deletion, so its reference is dropped too; otherwise
// `_ensure_place_ghost` could find the old one and make no new one.
void MatchSpawning::_teardown_placement() {
    _placing = false;
    if (SpawnPlaceGhost* ghost = _place_ghost.get()) ghost->queue_free();
    _place_ghost.reset();
    _place_queue.clear();
    _place_index = 0;
}

// Moves the ghost to where a click would place the creature. The camera pans first, so the pointer
// is converted with the current view. With no floor found the ghost follows the pointer and shows
// as invalid.
void MatchSpawning::_update_placement(double dt) {
    if (!_mc._camera || !_mc._terrain) return;
    _update_free_camera_pan(dt);
    const Vec2 world = _mc._clamp_aim(_mc._screen_to_world(_mc._pointer_screen()));
    const std::optional<SpawnSpot> pad = _resolve_place_pad(world);
    if (!pad) {
        _place_world = world;
        _place_valid = false;
    } else {
        _place_world = Vec2{pad->x, pad->y - MatchController::FLOOR_OFFSET};
        _place_valid = _placement_spot_ok(_place_world, pad->cave);
    }
    if (SpawnPlaceGhost* ghost = _place_ghost.get()) {
        // The neutral colour remains for an entry without a team, and once the index has passed
        // the queue's end.
        Color c = MatchController::PLACE_NO_TEAM_COLOR;
        if (_place_index < static_cast<int>(_place_queue.size())) {
            const SpawnRosterEntry& e = _place_queue[static_cast<std::size_t>(_place_index)];
            if (e.team != nullptr) c = Teams::get_color(*e.team);
        }
        ghost->set_state(_place_world, _place_valid, c);
    }
}

// Pans while the pointer is within 28 pixels of a viewport edge, on both axes in a corner. A
// running camera drag takes precedence.
void MatchSpawning::_update_free_camera_pan(double dt) {
    CameraFX* cam = _mc._camera.get();
    if (cam == nullptr || _mc._frame_loop.cam_drag_active()) return;
    const Vec2 p = _mc._pointer_screen();
    const Vec2 size = cam->viewport_size();
    constexpr double EDGE = 28.0;
    Vec2 dir;
    if (p.x <= EDGE) dir.x = -1.0;
    else if (p.x >= size.x - EDGE) dir.x = 1.0;
    if (p.y <= EDGE) dir.y = -1.0;
    else if (p.y >= size.y - EDGE) dir.y = 1.0;
    if (dir.x == 0.0 && dir.y == 0.0) return;
    // Dividing by the zoom keeps the speed on screen even: a tick of 1/60 s moves about 15.8 world
    // units at zoom 0.55 and 4.3 at zoom 2. The lower bound of 0.2 keeps the divisor away from
    // zero.
    cam->pan_by(dir * (520.0 * dt / std::max(cam->zoom(), 0.2)));
}

// Returns true when the event was used up. Zoom and drag come first, so the camera stays usable
// during placement.
bool MatchSpawning::_handle_placement_input(const InputEvent& event) {
    if (_mc._handle_camera_zoom_input(event)) return true;
    if (_mc._handle_camera_drag_input(event)) return true;
    // Key repeats are ignored, so holding R places one creature and not the whole queue.
    if (event.type == InputEvent::Type::Key && event.pressed && !event.echo && event.keycode == 'r') {
        _place_current_random();
        return true;
    }
    return false;
}

// Resolves and checks the spot afresh rather than relying on `_place_valid`, which dates from the
// last placement update. A refusal leaves the queue as it was, so the same creature is still to be
// placed.
void MatchSpawning::_place_at(Vec2 world_point) {
    const std::optional<SpawnSpot> pad = _resolve_place_pad(_mc._clamp_aim(world_point));
    if (!pad || !_placement_spot_ok(Vec2{pad->x, pad->y - MatchController::FLOOR_OFFSET}, pad->cave)) {
        _mc._flash("NEED DRY LAND OR CAVERN FLOOR", 1.1, MatchController::PLACE_REFUSED_COLOR);
        _mc._play_sfx("ui_click");
        return;
    }
    _commit_placement_pad(*pad);
}

std::optional<SpawnSpot> MatchSpawning::_resolve_place_pad(Vec2 world_point) const {
    if (!_mc._terrain) return std::nullopt;
    return _mc._terrain->find_placeable_floor_at(world_point.x, world_point.y);
}

// `stand` is the body's origin, not the floor; callers subtract FLOOR_OFFSET first and it is added
// back here. Cave and surface spots pass the same tests.
bool MatchSpawning::_placement_spot_ok(Vec2 stand, bool /*cavern*/) const {
    const PixelTerrain* t = _mc._terrain.get();
    if (t == nullptr) return false;
    const double floor = stand.y + MatchController::FLOOR_OFFSET;
    // Height grows downwards: with the water line at 600 the floor must lie above 550, that is,
    // have a smaller y.
    if (!(floor < t->water_line_y - 50.0)) return false;
    if (!t->has_headroom(stand, 26)) return false;
    if (t->is_solid(stand)) return false;
    // One unit below the floor must be solid, so the creature has ground under it.
    if (!t->is_solid(Vec2{stand.x, floor + 1.0})) return false;
    // Only living creatures keep others away, and a distance of exactly PLACE_SPACING is accepted.
    for (const ZorpActor* z : _living_zorps())
        if (z->position().distance_to(stand) < MatchController::PLACE_SPACING) return false;
    return true;
}

// Both the click and the random key end here. The creature is spawned seated, so it takes no part
// in the drop, and the index moves on only after the spawn has read its entry. The last one clears
// `_placing`, which releases the waiting coroutine.
void MatchSpawning::_commit_placement_pad(const SpawnSpot& pad) {
    if (_place_index >= static_cast<int>(_place_queue.size())) {
        _placing = false;
        return;
    }
    const SpawnSpot spot{pad.x, pad.y, pad.cave, pad.x > 0.5 * _mc.terrain_size.x};
    _spawn_zorp_entry(_place_queue[static_cast<std::size_t>(_place_index)], spot, false, true);
    _mc._play_sfx("turn");
    ++_place_index;
    if (_place_index >= static_cast<int>(_place_queue.size())) {
        _placing = false;
        _mc._flash("PLACEMENT DONE", 1.2, MatchController::PLACE_DONE_COLOR);
    } else {
        _banner_placement();
    }
}

void MatchSpawning::_place_current_random() {
    if (!_mc._terrain) return;
    // Several candidates are drawn for one creature, so that some remain after those too close to
    // others are dropped.
    const auto candidates = _nudge_spots_from_zorps(_mc._terrain->pick_mixed_spawn_spots(8, _mc._rng, false));
    if (candidates.empty()) return;
    _commit_placement_pad(SpawnSpot{candidates.front().x, candidates.front().y, false, false});
}

// Keeps the spots that pass the placement test. If none passes, the list comes back unfiltered, so
// it is empty only when `spots` was.
std::vector<SpawnSpot> MatchSpawning::_nudge_spots_from_zorps(const std::vector<SpawnSpot>& spots) const {
    std::vector<SpawnSpot> kept;
    for (const SpawnSpot& s : spots)
        if (_placement_spot_ok(Vec2{s.x, s.y - MatchController::FLOOR_OFFSET}, s.cave)) kept.push_back(s);
    return kept.empty() ? spots : kept;
}

// With `snap_to_floor` the creatures are seated at once and their mark is cleared. Without it they
// only start to fall, and the mark stays so that the reveal can tell who is still to land.
void MatchSpawning::_release_intro_drops(bool snap_to_floor) {
    for (ZorpActor* z : _living_zorps()) {
        if (!z->get_meta<bool>("intro_drop", false)) continue;
        z->allow_drowning(false);
        // An online client's creatures stand where the server's snapshots put them.
        z->set_physics_process(_mc._decides_match());
        if (snap_to_floor) {
            const double x = z->position().x;
            // The floor stored at the spawn is preferred; the terrain's height at x, then the
            // creature's own height, are used only if the meta is missing.
            const double floor = z->get_meta<double>("spawn_floor_y", _mc._terrain ? _mc._terrain->spawn_y_at(x) : z->position().y);
            if (_mc._terrain) z->place_on_floor(*_mc._terrain, x, floor);
            z->velocity = Vec2{};
            z->set_meta("intro_drop", false);
        } else {
            z->velocity = Vec2{0.0, 140.0};
        }
    }
}

void MatchSpawning::_arm_match_drown(bool enabled) {
    for (ZorpActor* z : _living_zorps()) z->arm_drowning(enabled);
}

// Does nothing while even one creature lives. Otherwise the whole roster is spawned again, seated
// at once, on spots passed through the dry search.
void MatchSpawning::_ensure_living_roster_or_rescue() {
    if (_living_zorp_count() > 0) return;
    _mc._log_warn("spawn", "rescue: zero living zorps \u2014 forcing dry pads");
    const std::vector<SpawnRosterEntry> roster = _mc._build_spawn_roster();
    if (roster.empty() || !_mc._terrain) return;
    // The lost creatures leave the match: the turn order finds a creature by its team and name,
    // and a body of the same name would take the place of its living replacement.
    for (ZorpActor* dead : _all_zorps()) dead->queue_free();
    const auto spots = _mc._terrain->pick_mixed_spawn_spots(static_cast<int>(roster.size()), _mc._rng, false, 0.0, 0.0);
    const double half = 0.5 * _mc.terrain_size.x;
    for (std::size_t i = 0; i < roster.size(); ++i) {
        // Without spots the creatures start in a row at x = 220, 310, 400 and so on.
        double x = spots.empty() ? 220.0 + 90.0 * static_cast<double>(i) : spots[std::min(i, spots.size() - 1)].x;
        x = _mc._terrain->find_dry_spawn_x(x, x > half);
        const SpawnSpot spot{x, _mc._terrain->spawn_y_at(x), false, false};
        if (ZorpActor* z = _spawn_zorp_entry(roster[i], spot, false, true)) {
            // Drowning is held off as it is during a drop; the reveal allows it again at its end.
            z->allow_drowning(false);
            z->set_meta("intro_drop", false);
            z->set_physics_process(_mc._decides_match());
        }
    }
}

// Spreads creatures evenly between margins of 120: on a width of 2000 five of them stand at x =
// 120, 560, 1000, 1440 and 1880. The `max` avoids a division by zero, so a single creature stands
// at the left margin.
Vec2 MatchSpawning::_spawn_position(int index, int total) const {
    const double w = _mc.terrain_size.x;
    const double x = 120.0 + static_cast<double>(index) / static_cast<double>(std::max(1, total - 1)) * (w - 240.0);
    const double surface = _mc._terrain ? _mc._terrain->surface_y_at(x) : 0.0;
    return Vec2{x, surface - MatchController::FLOOR_OFFSET};
}

// Runs in three stages: the drop, the tour from left to right, and the handing back of the camera.
// Without a camera, terrain or living creature it returns before releasing the drops.
Task<void> MatchSpawning::_play_battlefield_reveal() {
    if (!_mc._camera || !_mc._terrain) co_return;
    std::vector<ZorpActor*> living = _living_zorps();
    if (living.empty()) co_return;
    SceneTree& st = *_mc.tree();
    std::stable_sort(living.begin(), living.end(),
                     [](const ZorpActor* a, const ZorpActor* b) { return a->position().x < b->position().x; });
    // Creatures can be freed during the waits below, so after the first one only these references
    // may be used, each tested for null.
    std::vector<NodeRef<ZorpActor>> listed(living.begin(), living.end());
    const double w = _mc.terrain_size.x;
    const double h = _mc.terrain_size.y;
    // `std::clamp` needs its lower bound not above the upper, so the terrain must be at least 160
    // wide and 100 high; the opening position below needs a height of 260.
    const auto clamp_view = [w, h](Vec2 p) {
        return Vec2{std::clamp(p.x, 80.0, w - 80.0), std::clamp(p.y, 40.0, h - 60.0)};
    };

    // The camera is ours until the tour ends.
    if (CameraFX* cam = _mc._camera.get()) {
        cam->release_follow();
        cam->edge_scroll_enabled = false;
        // The camera's own processing and smoothing would compete with the positions set directly
        // during the tour.
        cam->set_process(false);
        cam->set_smoothing_enabled(false);
        cam->set_position(Vec2{0.5 * w, std::clamp(_mc._terrain->water_line_y - 220.0, 140.0, h - 120.0)});
        cam->set_zoom(0.46);
    }
    _mc._flash("DROPZONE\u2026", 1.6);
    _mc._play_music("fight_fanfare");
    _mc._play_sfx("voice_ready_1", 1.0);

    co_await wait_seconds(st, 0.45, true);
    if (_mc._leaving()) co_return;
    _release_intro_drops(false);

    // The drop: at least 0.4 s, at most 1.55 s of physics.
    const auto in_air = [&listed] {
        // Counts marked creatures that neither floor test reports as landed. Those seated at the
        // spawn carry no mark and do not hold up the tour.
        int n = 0;
        for (const auto& ref : listed) {
            const ZorpActor* z = ref.get();
            if (z == nullptr || !z->get_meta<bool>("intro_drop", false)) continue;
            if (!z->is_on_floor() && !z->pixel_grounded()) ++n;
        }
        return n;
    };
    double waited = 0.0;
    // Time is counted in physics ticks, not by the clock, so a slow machine gives the fall as many
    // ticks as a fast one. The minimum stops the loop from ending on its first tick.
    while (waited < MatchController::DROP_WAIT_MAX) {
        co_await next_physics_frame(st);
        if (_mc._leaving()) co_return;
        waited += SceneTree::PHYSICS_DT;
        if (in_air() == 0 && waited > MatchController::DROP_WAIT_MIN) break;
    }
    if (!_mc._terrain) co_return;
    for (const auto& ref : listed) {
        ZorpActor* z = ref.get();
        if (z == nullptr || !z->get_meta<bool>("intro_drop", false)) continue;
        const double floor = z->get_meta<double>("spawn_floor_y", _mc._terrain->spawn_y_at(z->position().x));
        const bool grounded = z->is_on_floor() || z->pixel_grounded();
        // Corrects a creature still in the air or caught more than 24 above its floor: with the
        // floor at 400, one resting at 370 is moved, one at 380 is left alone.
        if (z->position().y < floor - 24.0 || !grounded) z->place_on_surface(*_mc._terrain, z->position().x);
        z->velocity = Vec2{};
        z->set_meta("intro_drop", false);
    }
    _mc._step("drops_landed");

    // The tour, left to right.
    _mc._flash("SURVEYING TEAMS\u2026", 2.4);
    if (CameraFX* cam = _mc._camera.get()) {
        cam->set_zoom(MatchController::TOUR_ZOOM);
        if (const ZorpActor* first = listed.front().get())
            cam->set_position(clamp_view(first->position() + Vec2{0.0, -28.0}));
    }
    co_await wait_seconds(st, 0.4, true);
    if (_mc._leaving()) co_return;
    for (const auto& ref : listed) {
        const ZorpActor* z = ref.get();
        if (z == nullptr || !z->is_alive() || !_mc._camera) continue;
        const Vec2 target = z->position() + Vec2{0.0, -28.0};
        // Travel time follows the distance, but a short hop still takes 0.45 s and the longest no
        // more than 1 s.
        const double duration = std::clamp(_mc._camera->position().distance_to(target) / MatchController::TOUR_SPEED, 0.45, 1.0);
        co_await _camera_pan_to(target, MatchController::TOUR_ZOOM, duration);
        if (_mc._leaving()) co_return;
        co_await wait_seconds(st, 0.4, true);
        if (_mc._leaving()) co_return;
    }
    co_await wait_seconds(st, 0.2, true);
    if (_mc._leaving()) co_return;

    if (CameraFX* cam = _mc._camera.get()) {
        // User zoom, target and current zoom all get the same value, so no zoom change is left to
        // play out when processing resumes.
        cam->clear_user_zoom(CameraFX::DEFAULT_ZOOM);
        cam->set_zoom_target(CameraFX::DEFAULT_ZOOM);
        cam->set_zoom(CameraFX::DEFAULT_ZOOM);
        cam->set_smoothing_enabled(true);
        // In a match shown nowhere the camera's processing stays off.
        cam->set_process(!match_util::shown_nowhere(_mc));
        cam->edge_scroll_enabled = true;
    }
    _mc._play_music("battle");
    _mc._flash("FIGHT!", 1.1);
    _mc._play_sfx("ui_whoosh", 1.0);
    // Drowning has been off for the dropped creatures since their release; from here the water
    // counts for every listed creature still alive.
    for (const auto& ref : listed)
        if (ZorpActor* z = ref.get(); z != nullptr && z->is_alive()) z->allow_drowning(true);
}

// The zoom jumps at once and only the position glides. The target is kept inside the same bounds
// as `clamp_view`, so a creature near the map's edge is not centred.
Task<void> MatchSpawning::_camera_pan_to(Vec2 point, double zoom, double duration) {
    CameraFX* cam = _mc._camera.get();
    if (cam == nullptr) co_return;
    const double w = _mc.terrain_size.x;
    const double h = _mc.terrain_size.y;
    const Vec2 target{std::clamp(point.x, 80.0, w - 80.0), std::clamp(point.y, 40.0, h - 60.0)};
    cam->set_zoom(zoom);
    Tween& tween = _mc.create_tween();
    // The tween can outlive the camera, so the setter holds a reference and does nothing once the
    // camera is gone.
    tween.tween_property([ref = NodeRef<CameraFX>(cam)](Vec2 p) {
                              if (CameraFX* c = ref.get()) c->set_position(p);
                          },
                          cam->position(), target, duration)
        .set_ease(Ease::SINE_IN_OUT);
    // The reveal holds the first turn back: its length is counted in physics ticks.
    tween.set_process_physics();
    co_await wait_tween(tween);
}

}  // namespace zorps
