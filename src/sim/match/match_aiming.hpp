#pragma once

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/task.hpp"

namespace zorps {

namespace testing {
struct MatchProbe;
}

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// The one aim point of the match and its reticle, and the weapon the active creature holds.
class MatchAiming {
public:
    // The "none" value of a point.
    static constexpr Vec2 NO_POINT{std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::infinity()};

    explicit MatchAiming(MatchController& mc) : _mc(mc) {}

    void _build_aim_reticle();
    Vec2 _clamp_aim(Vec2 p) const;
    Vec2 _screen_to_world(Vec2 screen) const;
    // The screen position of the pointer (the camera's viewport), (0, 0) without a camera.
    Vec2 _pointer_screen() const;
    void move_aim_reticle(Vec2 delta);
    // The aim point, with the reticle moved onto it (the step's intents move the point).
    Vec2 get_aim_world_position();
    void show_aim_reticle(bool show_it = true, bool strike_style = false, bool homing_style = false);
    // Where a mark mode's reticle starts: the view's centre, pushed off the active creature for
    // a strike.
    void _seed_mark_reticle();

    // Weapon predicates; an empty id asks about the selected weapon.
    bool is_strike_weapon(const std::string& weapon_id = "") const;
    bool is_homing_weapon(const std::string& weapon_id = "") const;
    bool is_teleport_weapon(const std::string& weapon_id = "") const;
    bool weapon_uses_charge(const std::string& weapon_id = "") const;
    bool in_mark_mode() const { return _strike_targeting || _homing_marking || _teleport_targeting; }

    void _on_weapon_selected(const std::string& weapon_id);

    void begin_strike_targeting();
    void cancel_strike_targeting();
    void confirm_strike_targeting();
    void begin_teleport_targeting();
    void cancel_teleport_targeting();
    void confirm_teleport_targeting();
    void begin_homing_marking();
    void confirm_homing_mark();
    void _remember_team_weapon(int team_id, const std::string& weapon_id);
    std::string _weapon_for_team(int team_id);
    void _sync_weapon_tip(const std::string& weapon_id);
    // The ammo the HUD's weapon panel shows: the active team's, else the first match team's.
    int _ammo_for_panel(const std::string& weapon_id) const;

    // The girder preview for the active creature, in ACTIVE on a human or computer turn; without
    // girders left only a banner says so. The tool spends the girder once it is placed.
    void begin_girder_placement();

    // The free spot a warp to `click` lands on: the click itself, else the nearest free point on
    // rings around it within 90 px; NO_POINT when there is none.
    Vec2 find_teleport_landing(Vec2 click, const ZorpActor* ignore_zorp) const;
    // A creature standing at `stand` would have room there, clear of the water and of others.
    bool _teleport_space_ok(Vec2 stand, const ZorpActor* ignore_zorp) const;
    // Starts the warp to the confirmed landing, else to a free spot at (or 40 px below) the aim
    // point; false when there is none. The warp runs on by itself.
    bool perform_teleport(ZorpActor& zorp);

    // A new turn: no mark is placed or armed; true when one was.
    bool clear_marks_for_turn() {
        const bool had = _strike_targeting || _homing_marking || _homing_armed || _teleport_targeting;
        _strike_targeting = _homing_marking = _homing_armed = _teleport_targeting = false;
        _pending_teleport_landing = NO_POINT;
        return had;
    }
    void select_weapon(std::string weapon_id) { _selected_weapon_id = std::move(weapon_id); }
    // Locks the homing mark at `world_pos` (clamped) and points the reticle there.
    void arm_homing(Vec2 world_pos) {
        _homing_target = _clamp_aim(world_pos);
        _aim_reticle_world = _homing_target;
        _homing_armed = true;
        _homing_marking = false;
        _homing_input_grace = 0.0;
    }
    // No homing mark is placed or locked; true when one was.
    bool disarm_homing() {
        const bool was_on = _homing_marking || _homing_armed;
        _homing_marking = false;
        _homing_armed = false;
        _homing_input_grace = 0.0;
        return was_on;
    }
    // The reticle at `world` (clamped to the match).
    void point_reticle_at(Vec2 world) { _aim_reticle_world = _clamp_aim(world); }
    // The reticle on the locked homing mark.
    void point_reticle_at_homing_target() { _aim_reticle_world = _homing_target; }
    // A mark's first clicks wait out a short grace after it opens.
    void tick_mark_graces(double dt) {
        _strike_input_grace = std::max(0.0, _strike_input_grace - dt);
        _homing_input_grace = std::max(0.0, _homing_input_grace - dt);
        _teleport_input_grace = std::max(0.0, _teleport_input_grace - dt);
    }
    // A locked homing mark moved by one click takes it at once.
    void skip_homing_grace() { _homing_input_grace = 0.0; }
    // The part's state, read by the hub, the other parts and the tests.
    const std::string& selected_weapon_id() const { return _selected_weapon_id; }
    const std::map<int, std::string>& selected_weapon_by_team() const { return _selected_weapon_by_team; }
    void set_selected_weapon_by_team(std::map<int, std::string> table) { _selected_weapon_by_team = std::move(table); }
    // The aim point as given (a checkpoint's, the computer's, the server's).
    void set_aim_point(Vec2 world) { _aim_reticle_world = world; }
    Vec2 aim_reticle_world() const { return _aim_reticle_world; }
    bool strike_targeting() const { return _strike_targeting; }
    bool homing_marking() const { return _homing_marking; }
    bool homing_armed() const { return _homing_armed; }
    bool teleport_targeting() const { return _teleport_targeting; }
    double strike_input_grace() const { return _strike_input_grace; }
    double homing_input_grace() const { return _homing_input_grace; }
    double teleport_input_grace() const { return _teleport_input_grace; }
    Vec2 homing_target() const { return _homing_target; }
    Vec2 pending_teleport_landing() const { return _pending_teleport_landing; }

private:
    friend struct testing::MatchProbe;
    std::string _selected_weapon_id = "spore_bazooka";
    std::map<int, std::string> _selected_weapon_by_team;
    Vec2 _aim_reticle_world;
    bool _strike_targeting = false;
    bool _homing_marking = false;
    bool _homing_armed = false;
    bool _teleport_targeting = false;
    double _strike_input_grace = 0.0;
    double _homing_input_grace = 0.0;
    double _teleport_input_grace = 0.0;
    Vec2 _homing_target;
    Vec2 _pending_teleport_landing = NO_POINT;
    // What entering any mark mode does to a running charge, the camera and the drag.
    void _enter_mark_mode(double zoom, Vec2 pan);
    // The two mark modes that end on a click: off, reticle and targeting box hidden, and the
    // creature's own input back when it is a human's turn.
    void _leave_click_mark();
    Task<void> _run_teleport_sequence(NodeRef<ZorpActor> zorp, Vec2 from, Vec2 landing);

    MatchController& _mc;
};

}  // namespace zorps
