/*
 * Plays the match side of a computer opponent's turn, so that a test can run the opponent without
 * a full match. The test sets the public fields first, and the queries answer from them. What the
 * opponent fires, shows or asks about is noted in a MatchLog that belongs to the test and must
 * outlive the host. Firing counts down the weapon's shots and clears the active flag after the
 * last one, after which no creature holds the turn.
 */
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "ai/ai_match_host.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/weapon_record.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps::testing {

// A match as the opponent sees it: records what it is asked, and counts a weapon's shots down
// as the firing entry would.
struct MatchLog {
    struct Banner {
        std::string text;
        double at, seconds;
    };
    struct Shot {
        std::string weapon;
        double charge, at, aim_angle;
        int facing;
        Vec2 from;
    };
    std::vector<Banner> banners;
    std::vector<Shot> shots;
    int retreats = 0;
    int focus_snaps = 0;
    double planned_at = -1.0;  // the first ammo question: the shot planning
    Vec2 planned_from;         // where the active creature stood then
};

class FakeHost : public AiMatchHost {
public:
    FakeHost(SceneTree& tree, const PixelTerrain* terrain, MatchLog& log) : _tree(tree), _terrain(terrain), _log(log) {}

    bool alive() const override { return match_alive; }
    bool turn_is_active_for(const ZorpActor& zorp) const override { return active && &zorp == active_zorp; }
    void begin_retreat() override { ++_log.retreats; }
    const PixelTerrain* terrain() const override { return _terrain; }
    const Weapons& weapons() const override { return _weapons; }
    double wind_force() const override { return 0.0; }
    double gravity() const override { return 980.0; }
    RandomSource& ai_random() override { return stream != nullptr ? *stream : rng; }
    std::vector<TargetChoice::Crate> crates() const override { return crate_list; }
    bool can_use(int, std::string_view id) const override {
        // A negative time means nothing was asked yet, so later questions keep the first stamp.
        // This const method can write here because the log is held by reference. A log handed to a
        // second host keeps its old stamp unless it is reset.
        if (_log.planned_at < 0.0) {
            _log.planned_at = _tree.now();
            if (active_zorp != nullptr) _log.planned_from = active_zorp->global_position();
        }
        // An empty set allows every weapon, so a test that wants none must name an id that does
        // not exist.
        return only.empty() || only.count(std::string(id)) > 0;
    }
    void set_aim_point(Vec2) override {}
    void arm_homing_target(Vec2) override {}
    void select_weapon(const std::string& id) override { selected = id; }
    void flash_banner(const std::string& text, double seconds, Color) override {
        _log.banners.push_back({text, _tree.now(), seconds});
    }
    void focus_camera(ZorpActor&, bool snap) override { _log.focus_snaps += snap ? 1 : 0; }
    void fire_ai_weapon(ZorpActor& zorp, const std::string& weapon_id, double charge) override {
        // A shot from another creature, or after the turn has ended, is dropped without a log
        // entry.
        if (!turn_is_active_for(zorp)) return;
        _log.shots.push_back({weapon_id, charge, _tree.now(), zorp.aim().angle, zorp.aim().facing, zorp.global_position()});
        if (shots_left > 0) {
            --shots_left;
        } else {
            const WeaponRecord* w = _weapons.find(weapon_id);
            // On the first shot, a weapon with 2 shots leaves 1 here and the turn stays active;
            // the next call brings it to 0 and ends the turn. An unknown id counts as a single
            // shot.
            shots_left = w != nullptr ? w->shots - 1 : 0;
        }
        if (shots_left == 0) active = false;  // the turn moves on to settling
    }
    int turn_shots_left() const override { return shots_left; }

    bool match_alive = true;
    bool active = true;
    const ZorpActor* active_zorp = nullptr;
    std::set<std::string> only;
    std::vector<TargetChoice::Crate> crate_list;
    std::string selected;
    int shots_left = 0;
    RandomNumberGenerator rng{13};
    // A match's stream that outlives this host, when set: several turns draw from it in turn.
    RandomSource* stream = nullptr;

private:
    SceneTree& _tree;
    const PixelTerrain* _terrain;
    MatchLog& _log;
    Weapons _weapons;
};

}  // namespace zorps::testing
