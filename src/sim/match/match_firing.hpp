#pragma once

#include <string>

#include "engine/scene/node_ref.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/task.hpp"
#include "services/weapon_record.hpp"

namespace zorps {

namespace testing {
struct MatchProbe;
}

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// The firing state of a turn: a multi-shot sequence and the firer lock.
class MatchFiring {
public:
    explicit MatchFiring(MatchController& mc) : _mc(mc) {}

    // A new turn: no shots due, the firer free.
    void reset_for_turn() {
        _turn_shots_left = 0;
        _turn_shot_weapon.clear();
        _firer_locked = false;
    }
    // The firer may not act again this turn (its creature was hurt, its tool is done).
    void hold_firer() { _firer_locked = true; }

    // The one firing entry of a match and what follows a shot: the stock test, the behaviour, one
    // unit spent per shot (or per multi-shot sequence), and whether the turn goes on, retreats or
    // settles. Also the two timed attacks (the hitscan spray and the kamikaze dive), the computer's
    // firing entry and the support re-checks after a carve.
    static constexpr double DIVE_PATH = 480.0;
    static constexpr double DIVE_SPEED = 860.0;
    static constexpr double DIVE_CARVE_RADIUS = 16.0;
    static constexpr double DIVE_CARVE_STEP = 10.0;
    static constexpr double CARVE_HOOK_MARGIN = 48.0;

    bool _fire_selected(ZorpActor* zorp, double charge);
    void _lock_firer(ZorpActor* zorp);
    void _resolve_post_fire(const WeaponRecord& weapon, bool multi, int shot_count, bool ends_turn);
    void begin_hitscan_spray(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir);
    void begin_kamikaze_dive(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir);
    bool fire_ai_weapon(ZorpActor* zorp, const std::string& weapon_id, double charge);
    void _on_terrain_carved(Vec2 centre, double radius);
    void _play_weapon_action_anim(ZorpActor* zorp, const std::string& weapon_id);
    // The action a firer plays after a shot of that weapon.
    static const char* action_anim_for(const std::string& weapon_id);
    // The firer may no longer walk off (a mine went off under the turn's creature).
    void lock_firer() { _firer_locked = true; }

    // The part's state, read by the hub, the other parts and the tests.
    int turn_shots_left() const { return _turn_shots_left; }
    const std::string& turn_shot_weapon() const { return _turn_shot_weapon; }
    bool firer_locked() const { return _firer_locked; }
    bool hitscan_spraying() const { return _hitscan_spraying; }

private:
    friend struct testing::MatchProbe;
    int _turn_shots_left = 0;
    std::string _turn_shot_weapon;
    bool _firer_locked = false;
    bool _hitscan_spraying = false;
    bool _kamikaze_diving = false;
    Task<void> _run_hitscan_spray(NodeRef<ZorpActor> zorp, WeaponRecord weapon, Vec2 aim_dir);
    Task<void> _run_kamikaze_dive(NodeRef<ZorpActor> zorp, WeaponRecord weapon, Vec2 aim_dir);
    // `input_enabled` as the turn's controller allows it, and no charging.
    void _input_on(ZorpActor* zorp);
    void _lock_active();
    void _settle();

    MatchController& _mc;
};

}  // namespace zorps
