/*
 * Carries an online match between the server, which simulates it, and the clients, which show it.
 * A client's intents go out through _on_intent_taken and reach the server's _remote queue, from
 * which the match steers the remote teams. In return the server broadcasts snapshots at a fixed
 * rate, and terrain edits and blasts as they happen. All arriving messages pass through _on_state,
 * which sorts them by type and by role. setup must run first, since it makes the signal
 * connections and gives the server its intent source or the client its world view.
 */
#include "net/online_match_bridge.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/scene/scene_tree.hpp"
#include "net/remote_world_view.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/projectile.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/world/zorp_mine.hpp"

namespace zorps {

namespace {

using online_wire::number_or;

// A missing key and a value of another type both give the fallback; a 1 does not count as true.
bool bool_or(const nlohmann::json& j, const char* key, bool fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Floats are refused even when whole, so 3.0 gives nothing. The range check comes before the cast,
// so 2000000 gives nothing instead of being clamped.
std::optional<int> int_of(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    const long long v = it->get<long long>();
    if (v < -1000000 || v > 1000000) return std::nullopt;
    return static_cast<int>(v);
}

// The pointer leads into j itself, without a copy: it holds only as long as j lives and that value
// is unchanged.
const std::string* text_of(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

ZorpActor* active_of(const TurnMachine* tm) { return tm ? tm->active_zorp_as<ZorpActor>() : nullptr; }

// A results card holds a handful of short award lines; a server sending more is cut short.
constexpr std::size_t MAX_AWARDS = 12;
// Counted in bytes. A longer line is left out whole, not shortened.
constexpr std::size_t MAX_AWARD_CHARS = 200;

// A number a client only shows (where a creature or shell stands, how fast it goes, the clock,
// the wind) travels as a float: seven digits are a thousandth of a pixel across the widest
// world, and it takes 5 bytes on the wire instead of 9. What a client compares with its own
// (the water line) or hands back (the aim and the reticle) stays exact.
double shown(double v) {
    const float f = static_cast<float>(v);
    // A value beyond a float's range, such as 1e300, would turn infinite, so it is passed on as
    // the double it was.
    return std::isfinite(f) ? static_cast<double>(f) : v;
}

// SETTLE is not part of the turn here; _on_intent_taken admits it separately.
bool in_turn(TurnMachine::State s) { return s == TurnMachine::State::ACTIVE || s == TurnMachine::State::RETREAT; }

}  // namespace

OnlineMatchBridge::OnlineMatchBridge() : Node(NAME) {}

Net* OnlineMatchBridge::_net() const { return services::net(*this); }

bool OnlineMatchBridge::_online() const {
    const Game* game = services::game(*this);
    return game != nullptr && game->is_online;
}

RemoteWorldView* OnlineMatchBridge::world_view() const { return _view.get(); }

// May be called again: controller and local_team_id are refreshed each time, but the signals are
// connected once. A call with a null controller leaves _connected false, so a later call can still
// connect.
void OnlineMatchBridge::setup(MatchController* mc) {
    set_name(NAME);
    controller = mc;
    const Net* net = _net();
    local_team_id = -1;
    // A server without a window has no player of its own and keeps -1.
    if (net != nullptr && !(net->is_server && tree() != nullptr && tree()->window() == nullptr))
        local_team_id = net->local_team_id();
    if (mc == nullptr || _connected) return;
    _connected = true;
    const NodeHandlePtr me = handle();
    if (Net* n = _net()) {
        n->match_state_received.connect(me, [this](const nlohmann::json& m) { _on_state(m); });
        // A player who left holds nothing any more.
        n->peer_left.connect(me, [this](int) { _remote.clear(); });
    }
    mc->intent_taken().connect(me, [this](int team, const PlayerIntent& in) { _on_intent_taken(team, in); });
    mc->events.blasted.connect(me, [this](Vec2 at, double r, bool light) { _on_blast(at, r, light); });
    if (PixelTerrain* terrain = mc->terrain())
        terrain->edited.connect(me, [this](const TerrainEdit& edit) { _on_terrain_edit(edit); });
    if (TurnMachine* tm = mc->turn_machine()) tm->turn_started.connect(me, [this](Node*) { _on_turn_started(); });
    // The role is read once here: a server gets the queue of remote intents, a client the view of
    // shells, mines and crates. The signal handlers above are connected on both and check the role
    // themselves.
    if (is_authority()) {
        mc->set_intent_source(Steering::REMOTE, &_remote, this);
    } else {
        _view = mc->emplace_child<RemoteWorldView>();
    }
}

bool OnlineMatchBridge::is_authority() const {
    const Net* net = _net();
    return net != nullptr && net->is_server;
}

// Offline every team is local. Online only this machine's own team is, and a server without a
// window has none. With a local team of 1, team 1 gives true and team 0 false; a local team of -1
// matches nothing, not even a team_id of -1.
bool OnlineMatchBridge::local_controls_team(int team_id) const {
    if (!_online()) return true;
    const Net* net = _net();
    if (net == nullptr) return false;
    if (net->is_server && (tree() == nullptr || tree()->window() == nullptr)) return false;
    const int mine = net->local_team_id();
    return mine >= 0 && mine == team_id;
}

// Width and height fall back separately, first to the controller's terrain_size, then to 0 without
// a controller. The rectangle is what arriving intents are read against.
Rect2 OnlineMatchBridge::_world() const {
    const MatchController* mc = controller.get();
    const PixelTerrain* terrain = mc ? mc->terrain() : nullptr;
    const double w = terrain && terrain->width() > 0 ? terrain->width() : (mc ? mc->terrain_size.x : 0);
    const double h = terrain && terrain->height() > 0 ? terrain->height() : (mc ? mc->terrain_size.y : 0);
    return Rect2{0.0, 0.0, w, h};
}

void OnlineMatchBridge::process(double dt) {
    MatchController* mc = controller.get();
    if (mc == nullptr || !_online() || !is_authority()) return;
    _snap_acc += dt;
    // At 12 snapshots a second one is due after about 0.083 s; if 0.1 s has gathered, one is sent
    // and the remaining 0.017 s is lost.
    if (_snap_acc < 1.0 / SNAP_HZ) return;
    // The excess is dropped: at most one snapshot a frame.
    _snap_acc = 0.0;
    if (mc->turn_machine() == nullptr) return;
    if (Net* net = _net()) {
        net->broadcast_state(build_snapshot());
        ++_snapshots_sent;
    }
}

// --- a client's own turns ----------------------------------------------------------------------

bool OnlineMatchBridge::_own_turn_open() const {
    const MatchController* mc = controller.get();
    const TurnMachine* tm = mc ? mc->turn_machine() : nullptr;
    const ZorpActor* z = active_of(tm);
    // A non-null z proves that tm is non-null too, so the order of these tests matters.
    return z != nullptr && in_turn(tm->state) && local_controls_team(z->team_id());
}

// Runs on a client for each intent the match takes, and sends it on to the server. The server
// returns early, since the intents it takes are already at work in its own simulation.
void OnlineMatchBridge::_on_intent_taken(int team_id, const PlayerIntent& in) {
    MatchController* mc = controller.get();
    Net* net = _net();
    if (mc == nullptr || net == nullptr || !_online() || is_authority() || !local_controls_team(team_id)) return;
    const TurnMachine* tm = mc->turn_machine();
    ZorpActor* z = active_of(tm);
    // Only the creature whose turn it is may be steered; an intent for a team that is not active
    // is not sent.
    if (z == nullptr || z->team_id() != team_id) return;
    const TurnMachine::State state = tm->state;
    // After the shot the turn settles: a press then sets off a walker.
    if (!in_turn(state) && state != TurnMachine::State::SETTLE) return;
    const double dt = SceneTree::PHYSICS_DT;
    if (in_turn(state)) {
        // The player sees their own choice and aim at once; the server's copy follows.
        if (!in.weapon.empty() && in.weapon != mc->selected_weapon_id()) mc->link_host().select_weapon(in.weapon);
        z->steer_aim(in, dt);
        // An axis of 0 keeps the present facing, so letting go of the key does not turn the
        // creature.
        if (in.move_axis != 0.0) z->face(in.move_axis > 0.0 ? 1 : -1);
    }
    // A copy is completed for the wire: it always names the selected weapon, and without an aim
    // point of its own it carries the present reticle. The server thus gets the full choice with
    // each step and need not remember an earlier one.
    PlayerIntent sent = in;
    sent.weapon = mc->selected_weapon_id();
    sent.aim_point = mc->link_host().clamp_aim(in.aim_point_set ? in.aim_point : mc->aim_reticle_world());
    // The flag is true only in ACTIVE, so intents sent in RETREAT or SETTLE go out with false.
    // _hold is kept between calls and reset when a turn starts.
    net->send_intent(online_wire::intent_to_wire(sent, state == TurnMachine::State::ACTIVE, _hold, dt));
    ++_intents_sent;
}

// --- what arrives ------------------------------------------------------------------------------

void OnlineMatchBridge::_on_state(const nlohmann::json& m) {
    if (!_online() || !m.is_object()) return;
    const std::string* kind = text_of(m, "type");
    if (kind == nullptr) return;
    if (*kind == "intent") {
        // Intents are for the server alone. The check further down is its mirror: snapshots,
        // blasts and edits are for clients alone, so the server's own world is not overwritten by
        // them.
        if (!is_authority()) return;
        const std::optional<int> from = int_of(m, "from");
        const auto intent = m.find("intent");
        if (from && intent != m.end()) apply_remote_intent(*from, *intent);
        return;
    }
    if (is_authority()) return;
    if (*kind == "snap") apply_snapshot(m);
    else if (*kind == "blast") apply_remote_blast(m);
    else if (*kind == "carve" || *kind == "add" || *kind == "rect" || *kind == "girder") apply_remote_edit(m);
}

void OnlineMatchBridge::_drop_intent(int from_peer, const std::string& why) {
    // The count runs over all peers together: the first 20 drops are logged, after that only
    // numbers 600, 1200 and so on, so a flood of bad intents does not flood the log.
    ++_intents_dropped;
    // Said once a turn per peer would be kinder to the log; a bad peer is worth hearing about.
    if (_intents_dropped <= 20 || _intents_dropped % 600 == 0)
        engine_log(LogLevel::Warning, "net", "dropped an intent from peer " + std::to_string(from_peer) + ": " + why);
}

// Returns true only if the intent was queued. The match takes it from _remote later, so nothing
// moves during this call.
bool OnlineMatchBridge::apply_remote_intent(int from_peer, const nlohmann::json& wire) {
    MatchController* mc = controller.get();
    const Net* net = _net();
    if (mc == nullptr || net == nullptr || !wire.is_object() || wire.empty()) return false;
    // The team comes from the server's own table of peers, not from the intent, so a peer steers
    // only the team it is listed with. A peer without an entry gets -1 and is dropped below.
    const auto team = net->peer_teams.find(from_peer);
    const int team_id = team == net->peer_teams.end() ? -1 : team->second;
    const ZorpActor* active = active_of(mc->turn_machine());
    // Watchers and teams whose turn it is not are dropped without a word.
    if (active == nullptr || team_id < 0 || active->team_id() != team_id) return false;
    std::string why;
    std::optional<PlayerIntent> in = online_wire::intent_from_wire(wire, _world(), services::weapons(*this), &why);
    if (!in) {
        _drop_intent(from_peer, why);
        return false;
    }
    // The weapon travels with every step; it is a choice only where it changes.
    std::string& last = _wire_weapon[team_id];
    const std::string& before = last.empty() ? mc->selected_weapon_id() : last;
    // With the bazooka selected, a first intent naming the bazooka is cleared to no choice. One
    // naming the grenade keeps it and stores it in last, and the next grenade intent is cleared
    // again. Without this, each repeated step would count as a new choice of weapon.
    if (in->weapon == before) {
        in->weapon.clear();
    } else {
        last = in->weapon;
    }
    _remote.push(team_id, *in);
    ++_intents_taken;
    return true;
}

void OnlineMatchBridge::_on_turn_started() {
    // What a player sent for a turn that is over must not reach their next one.
    _remote.clear();
    // With no entry left, the first intent of the new turn is compared with the weapon selected
    // then, not with the one last sent in the old turn.
    _wire_weapon.clear();
    _hold = {};
}

// --- snapshots ---------------------------------------------------------------------------------

nlohmann::json OnlineMatchBridge::build_snapshot() const {
    // Without a controller the result is an empty object, and without a turn machine, wind or
    // terrain their fields take neutral values. The keys must match those that apply_snapshot and
    // _apply_creature read.
    const MatchController* mc = controller.get();
    if (mc == nullptr) return nlohmann::json::object();
    const TurnMachine* tm = mc->turn_machine();
    const ZorpActor* active = active_of(tm);
    const WindService* wind = mc->wind();
    const PixelTerrain* terrain = mc->terrain();
    // Filled key by key: a braced list builds each pair as an array of its own first, and this
    // runs 12 times a second.
    nlohmann::json zorps = nlohmann::json::array();
    for (const ZorpActor* z : mc->creatures()) {
        nlohmann::json& e = zorps.emplace_back(nlohmann::json::object());
        const Vec2 at = z->global_position();
        // Team and name together identify the creature for the client, which looks it up with
        // _find_zorp; no index or id is sent.
        e["team"] = z->team_id();
        e["name"] = z->zorp_name();
        e["x"] = shown(at.x);
        e["y"] = shown(at.y);
        e["vx"] = shown(z->velocity.x);
        e["vy"] = shown(z->velocity.y);
        e["hp"] = z->health();
        e["alive"] = z->is_alive();
        e["facing"] = z->aim().facing;
        e["aim"] = z->aim().angle;
        e["state"] = static_cast<int>(z->state());
        e["charging"] = z->aim().charging;
    }
    const Vec2 aim = mc->aim_reticle_world();
    nlohmann::json snap = nlohmann::json::object();
    snap["type"] = "snap";
    // Sent as the enum's number, and the client accepts 0 to 6. Reordering or adding states
    // changes the wire format and needs that range changed as well.
    snap["turn_state"] = tm ? static_cast<int>(tm->state) : 0;
    snap["time"] = shown(tm ? tm->_time_remaining : 0.0);
    snap["turn"] = tm ? tm->turn_count : 0;
    snap["wind"] = shown(wind ? wind->wind_force() : 0.0);
    snap["water"] = terrain ? terrain->water_line_y : 0.0;
    snap["weapon"] = mc->selected_weapon_id();
    // With no active creature the pair is -1 and an empty name.
    snap["active_team"] = active ? active->team_id() : -1;
    snap["active_name"] = active ? active->zorp_name() : std::string();
    snap["winner_id"] = mc->match_winner_id();
    snap["zorps"] = std::move(zorps);
    snap["aim_x"] = aim.x;
    snap["aim_y"] = aim.y;
    // The results card's awards come from the server's score of the match.
    if (tm != nullptr && tm->state == TurnMachine::State::MATCH_OVER && mc->results_shown()) {
        nlohmann::json awards = nlohmann::json::array();
        for (const std::string& line : mc->match_results().awards) awards.push_back(line);
        snap["awards"] = std::move(awards);
    }
    // What the clients draw without simulating: shells in flight, mines, crates.
    SceneTree* st = tree();
    // Outside a scene tree there are no groups to search, so the snapshot ends without the three
    // lists.
    if (st == nullptr) return snap;
    // An empty list is left out altogether, so a reader must take a missing key as no items.
    const auto listed = [&](const char* key, auto&& each) {
        nlohmann::json list = nlohmann::json::array();
        each(list);
        if (!list.empty()) snap[key] = std::move(list);
    };
    listed("projectiles", [&](nlohmann::json& list) {
        for (const Projectile* p : st->nodes_in_group_as<Projectile>("projectiles")) {
            // Items already queued for deletion are skipped and do not count towards the limit,
            // which holds for each list on its own.
            if (p == nullptr || p->is_queued_for_deletion() || list.size() >= RemoteWorldView::MAX_ITEMS) continue;
            const Vec2 at = p->global_position();
            // A bomblet is sent under that word in place of its weapon id; the client's camera
            // tells the two apart.
            list.push_back({{"x", shown(at.x)}, {"y", shown(at.y)}, {"kind", p->is_bomblet ? std::string("bomblet") : p->weapon_id}});
        }
    });
    listed("mines", [&](nlohmann::json& list) {
        for (const ZorpMine* m : st->nodes_in_group_as<ZorpMine>("mines")) {
            if (m == nullptr || m->is_queued_for_deletion() || list.size() >= RemoteWorldView::MAX_ITEMS) continue;
            const Vec2 at = m->global_position();
            list.push_back({{"x", shown(at.x)}, {"y", shown(at.y)}, {"kind", "mine"}});
        }
    });
    listed("crates", [&](nlohmann::json& list) {
        for (const SupplyCrate* c : st->nodes_in_group_as<SupplyCrate>("crates")) {
            if (c == nullptr || c->is_queued_for_deletion() || list.size() >= RemoteWorldView::MAX_ITEMS) continue;
            const Vec2 at = c->global_position();
            // The kind is a number here, the crate's type, while shells and mines send text.
            list.push_back({{"x", shown(at.x)}, {"y", shown(at.y)}, {"kind", static_cast<int>(c->crate_type)}});
        }
    });
    return snap;
}

// The first match wins, so two creatures of one team with the same name could not be told apart.
ZorpActor* OnlineMatchBridge::_find_zorp(int team_id, const std::string& name) const {
    const MatchController* mc = controller.get();
    if (mc == nullptr) return nullptr;
    for (ZorpActor* z : mc->creatures())
        if (z->team_id() == team_id && z->zorp_name() == name) return z;
    return nullptr;
}

void OnlineMatchBridge::_apply_creature(ZorpActor& z, const nlohmann::json& e, bool keep_aim) {
    const Vec2 at = z.global_position();
    // A missing coordinate keeps the present one, while a missing velocity counts as 0 and stops
    // the creature.
    z.set_global_position({number_or(e, "x", at.x), number_or(e, "y", at.y)});
    z.velocity = {number_or(e, "vx", 0.0), number_or(e, "vy", 0.0)};
    if (!keep_aim) {
        if (const std::optional<int> f = int_of(e, "facing")) z.face(*f < 0 ? -1 : 1);
        z.aim_at(number_or(e, "aim", z.aim().angle));
    }
    z.set_charging(bool_or(e, "charging", false));
    // Input goes off for each listed creature; apply_snapshot turns it on again at its end for the
    // active one, if it is played here.
    z.enable_input(false);
    // A death on the server plays here as any death does: animation, signal, the match's handling.
    if (!bool_or(e, "alive", true) && z.is_alive()) z.take_damage(z.max_health());
    // Comes after the damage above, so that the server's number has the last word. Set earlier, an
    // hp of 0 might already count as dead and the death would not play.
    z.set_health(number_or(e, "hp", z.health()));
}

// Brings a client's match to the server's state. The order matters: turn state first, then world
// and creatures, and last the active creature, whose change is found by comparing with what the
// turn machine held before.
void OnlineMatchBridge::apply_snapshot(const nlohmann::json& s) {
    MatchController* mc = controller.get();
    TurnMachine* tm = mc ? mc->turn_machine() : nullptr;
    if (tm == nullptr || !s.is_object()) return;
    // Kept before anything is overwritten; the match's end, the retreat and a new turn are each
    // found by comparing with these two.
    const TurnMachine::State before = tm->state;
    const int turn_before = tm->turn_count;
    if (const std::optional<int> st = int_of(s, "turn_state"); st && *st >= 0 && *st <= 6)
        tm->state = static_cast<TurnMachine::State>(*st);
    tm->_time_remaining = number_or(s, "time", tm->_time_remaining);
    if (const std::optional<int> turn = int_of(s, "turn")) tm->turn_count = *turn;
    // True only for the snapshot that brings the end, so the ones that follow do not end the match
    // again. Winner and awards are handed over before end_match is called.
    if (before != TurnMachine::State::MATCH_OVER && tm->state == TurnMachine::State::MATCH_OVER) {
        const int winner = int_of(s, "winner_id").value_or(-1);
        mc->link_host().set_match_winner_id(winner);
        if (const auto awards = s.find("awards"); awards != s.end() && awards->is_array()) {
            std::vector<std::string> lines;
            for (const nlohmann::json& line : *awards)
                if (line.is_string() && line.get_ref<const std::string&>().size() <= MAX_AWARD_CHARS &&
                    lines.size() < MAX_AWARDS)
                    lines.push_back(line.get<std::string>());
            mc->link_host().take_match_awards(std::move(lines));
        }
        mc->link_host().end_match(winner);
    }

    // The own creature's weapon and aim stay as the player sets them while the turn is theirs.
    const bool own_turn = _own_turn_open();
    if (WindService* wind = mc->wind(); wind != nullptr && s.contains("wind"))
        wind->set_wind_force(std::clamp(number_or(s, "wind", wind->wind_force()), -1.0, 1.0));
    if (PixelTerrain* terrain = mc->terrain(); terrain != nullptr && s.contains("water")) {
        const double water = number_or(s, "water", terrain->water_line_y);
        // An exact comparison works because the water line is sent as a full double; a rounded one
        // could differ from the local value each time.
        if (water != terrain->water_line_y) mc->link_host().hand_on_water_line(water);
    }
    if (const std::string* weapon = text_of(s, "weapon");
        weapon != nullptr && !own_turn && weapon->size() <= online_wire::MAX_WEAPON_ID_CHARS)
        mc->set_selected_weapon_id(*weapon);
    mc->set_aim_reticle_world(mc->link_host().clamp_aim({number_or(s, "aim_x", 0.0), number_or(s, "aim_y", 0.0)}));

    // Null when the turn is not the player's; no creature equals it then, and each takes the
    // server's aim.
    const ZorpActor* own = own_turn ? active_of(tm) : nullptr;
    if (const auto list = s.find("zorps"); list != s.end() && list->is_array()) {
        for (const nlohmann::json& e : *list) {
            if (!e.is_object()) continue;
            const std::optional<int> team = int_of(e, "team");
            const std::string* name = text_of(e, "name");
            // An entry without a team or name is skipped and the rest still apply. Creatures the
            // list does not name stay as they are.
            if (!team || name == nullptr) continue;
            if (ZorpActor* z = _find_zorp(*team, *name)) _apply_creature(*z, e, z == own);
        }
    }
    if (RemoteWorldView* view = _view.get()) {
        view->show(s);
        // The camera watches a shell as the server's own camera would: the first that is no bomblet.
        std::optional<Vec2> shot;
        for (const RemoteWorldView::Shot& one : view->shots())
            if (!shot || !one.bomblet) {
                // For a bomblet followed by a shell, the bomblet is stored first, then the shell
                // replaces it and ends the search. With bomblets only, the first one stays; with
                // no shots, an empty value is handed on.
                shot = one.at;
                if (!one.bomblet) break;
            }
        mc->link_host().show_remote_shot(shot);
    }

    const std::optional<int> team = int_of(s, "active_team");
    const std::string* name = text_of(s, "active_name");
    if (!team || name == nullptr) return;
    ZorpActor* active = _find_zorp(*team, *name);
    if (active == nullptr) return;
    // The turn count is compared too, because the same creature may play twice in a row: going
    // from turn 7 to 8 is a new turn even if the active creature has not changed.
    const bool new_turn = active != active_of(tm) || tm->turn_count != turn_before;
    if (new_turn && active->is_alive() && tm->state != TurnMachine::State::MATCH_OVER) {
        // The turn's banner, camera and weapon, as the server's turn start had them.
        tm->active_zorp = active;
        mc->link_host().show_turn_begun(*active);
    } else if (before == TurnMachine::State::ACTIVE && tm->state == TurnMachine::State::RETREAT) {
        // Shown once, on the change from ACTIVE to RETREAT, with the time this snapshot brought.
        mc->link_host().show_retreat(tm->_time_remaining);
    }
    for (ZorpActor* z : mc->creatures()) {
        if (z == active) {
            if (z->is_alive()) {
                z->show_turn(true);
                // Gives back the input _apply_creature took away, but only for a team played on
                // this machine. The other living creatures have theirs turned off below.
                z->enable_input(local_controls_team(z->team_id()));
            }
        } else if (z->state() != ZorpActor::State::DEAD) {
            z->show_turn(false);
            z->enable_input(false);
        }
    }
    // Needed besides the assignment above, which is skipped for a dead creature and once the match
    // is over.
    tm->active_zorp = active;
    if (new_turn) {
        // Clears what was held in the last turn, so that it is not carried into the first intent
        // of this one.
        _hold = {};
        // The weapon of the new turn is the server's until the player picks another.
        if (const std::string* weapon = text_of(s, "weapon"); weapon != nullptr && weapon->size() <= online_wire::MAX_WEAPON_ID_CHARS)
            mc->set_selected_weapon_id(*weapon);
    }
}

// --- terrain edits and blasts ------------------------------------------------------------------

void OnlineMatchBridge::_on_terrain_edit(const TerrainEdit& edit) {
    // The flag is set while apply_remote_edit runs, so an edit that came from the wire is not
    // broadcast again.
    if (_applying_remote_edit || !_online() || !is_authority()) return;
    // An edit that edit_to_wire gives no message for stays local.
    if (auto wire = online_wire::edit_to_wire(edit))
        if (Net* net = _net()) net->broadcast_state(std::move(*wire));
}

// A message that cannot be read is logged with its reason and changes nothing; later edits still
// apply.
void OnlineMatchBridge::apply_remote_edit(const nlohmann::json& wire) {
    MatchController* mc = controller.get();
    PixelTerrain* terrain = mc ? mc->terrain() : nullptr;
    if (terrain == nullptr) return;
    std::string why;
    const std::optional<TerrainEdit> edit = online_wire::edit_from_wire(wire, &why);
    if (!edit) {
        engine_log(LogLevel::Warning, "net", "ignored a terrain edit from the server: " + why);
        return;
    }
    // Set around the call because apply_edit can raise the terrain's edited signal, which leads
    // back to _on_terrain_edit.
    _applying_remote_edit = true;
    terrain->apply_edit(*edit);
    _applying_remote_edit = false;
}

// Only place, radius and the light flag are sent. What happens to the terrain travels separately,
// through its own edited signal.
void OnlineMatchBridge::_on_blast(Vec2 at, double radius, bool light) {
    if (!_online() || !is_authority()) return;
    if (Net* net = _net()) net->broadcast_state(online_wire::blast_to_wire(at, radius, light));
}

void OnlineMatchBridge::apply_remote_blast(const nlohmann::json& wire) {
    MatchController* mc = controller.get();
    if (mc == nullptr) return;
    std::string why;
    const std::optional<online_wire::Blast> blast = online_wire::blast_from_wire(wire, &why);
    if (!blast) {
        engine_log(LogLevel::Warning, "net", "ignored a blast from the server: " + why);
        return;
    }
    // The client just shows the blast; health comes with the snapshots.
    mc->link_host().show_blast(blast->at, blast->radius, blast->light);
}

}  // namespace zorps
