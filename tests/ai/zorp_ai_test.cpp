/*
 * Plays whole opponent turns against a fake match host and checks what the log recorded: banners,
 * planning, shots and retreats. play() hands ZorpAI a host, a creature and a level; stepping the
 * tree then carries the turn through thinking, a possible crate run, planning, aiming, the commit
 * wait and the shot. The AI writes to its pad, and an IntentFeeder passes the pad on to the
 * creature. Because the turn advances as the tree is stepped, a test can change the host, kill the
 * creature or end the turn partway through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_difficulty.hpp"
#include "ai/ai_match_host.hpp"
#include "ai/zorp_ai.hpp"
#include "services/weapon_record.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/ai/fake_ai_host.hpp"
#include "tests/support/creature_probe.hpp"
#include "tests/support/intent_feeder.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::FakeHost;
using testing::MatchLog;
using testing::SyntheticWorld;

constexpr int FLOOR = 600;

class ZorpAITest : public ::testing::Test {
protected:
    ZorpAITest() : world(testing::flat_terrain_image(3000, 900, FLOOR), 880.0) {
        ai = world.scene->add_child(std::make_unique<ZorpAI>());
        me = world.add_zorp_on_floor(1000.0, FLOOR, 0, "Me");
        // The match hands the opponent's pad to its creature each step.
        world.scene->add_child(std::make_unique<testing::IntentFeeder>(me, &ai->pad));
        enemy = world.add_zorp_on_floor(1500.0, FLOOR, 1, "Enemy");
        world.tree.step(2);
    }

    // Starts a turn and returns without running it. The raw pointer is taken before the host is
    // moved into the AI, so a test can still change fields such as only, crate_list or active
    // while the turn runs.
    FakeHost* play(int level) {
        auto host = std::make_unique<FakeHost>(world.tree, world.terrain, log);
        FakeHost* h = host.get();
        h->stream = &ai_stream;
        h->active_zorp = me;
        me->set_active(true);  // as the turn machine hands the creature its turn
        // Read before take_turn, because the THINKING banner is expected at this very time and not
        // a step later.
        start = world.tree.now();
        ai->take_turn(std::move(host), me, level);
        return h;
    }
    void run(double seconds) { world.tree.step_seconds(seconds); }
    // rfind with position 0 can match at the start of the text alone, which makes this a prefix
    // test. It returns the first match or null. The pointer leads into log.banners, so resetting
    // the log or adding a banner can invalidate it.
    const MatchLog::Banner* banner(const std::string& prefix) const {
        for (const auto& b : log.banners)
            if (b.text.rfind(prefix, 0) == 0) return &b;
        return nullptr;
    }

    SyntheticWorld world;
    ZorpAI* ai = nullptr;
    ZorpActor* me = nullptr;
    ZorpActor* enemy = nullptr;
    MatchLog log;
    double start = 0.0;
    // The match's gameplay stream, handed to the opponent by each turn's host.
    RandomNumberGenerator ai_stream{1234};
};

// One 60 Hz step plus a little for rounding. Waits end on a step, so a measured time can differ
// from its exact length by about this much.
constexpr double FRAME = 1.0 / 60.0 + 1e-9;

TEST_F(ZorpAITest, EveryLevelThinksAimsAndFiresWithinItsWaits) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        // A fresh log also puts planned_at back below zero, which means that nothing has been
        // planned yet.
        log = {};
        me->set_position({1000.0, FLOOR - 18.0});
        FakeHost* host = play(level);
        EXPECT_TRUE(ai->is_running());
        EXPECT_TRUE(me->input_enabled());
        run(12.0);
        ASSERT_EQ(log.shots.size(), 1u);
        EXPECT_FALSE(ai->is_running());
        ASSERT_FALSE(log.banners.empty());
        EXPECT_EQ(log.banners.front().text, "THINKING\u2026");
        EXPECT_NEAR(log.banners.front().at, start, 1e-9);
        EXPECT_DOUBLE_EQ(log.banners.front().seconds, 1.2);
        EXPECT_GE(log.focus_snaps, 1);

        const auto lerp = [level](double a, double b) { return AiDifficulty::lerp(a, b, level); };
        // Planning comes after the think wait and the look pose.
        ASSERT_GE(log.planned_at, 0.0);
        // At level 3 the think wait is at least 0.80 s and the pose takes 0.35 s, so planning may
        // not come sooner than 1.15 s after the start, less one frame.
        EXPECT_GE(log.planned_at - start, lerp(1.25, 0.35) + 0.35 - FRAME);
        const MatchLog::Shot& shot = log.shots.front();
        const MatchLog::Banner* firing = banner("FIRING \u00b7 ");
        ASSERT_NE(firing, nullptr);
        const WeaponRecord* w = host->weapons().find(shot.weapon);
        ASSERT_NE(w, nullptr);
        std::string name = w->display_name;
        // toupper is undefined for negative values, and a plain char may be negative, hence the
        // detour through unsigned char.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(firing->text, "FIRING \u00b7 " + name);
        EXPECT_DOUBLE_EQ(firing->seconds, 0.85);
        // The aim eases over 0.35 + 0.04 level s before the weapon is named ...
        EXPECT_GE(firing->at - log.planned_at, 0.35 + 0.04 * level - FRAME);
        // Higher levels ease for longer: 0.39 s at level 1 and 0.55 s at level 5. The second frame
        // of slack is there because both ends of the span fall on steps.
        EXPECT_LE(firing->at - log.planned_at, 0.35 + 0.04 * level + 2 * FRAME);
        // ... then the commit wait.
        EXPECT_GE(shot.at - firing->at, lerp(0.70, 0.22) - FRAME);
        // The length of the commit wait may vary, so the upper bound adds a second span that also
        // depends on the level.
        EXPECT_LE(shot.at - firing->at, lerp(0.70, 0.22) + lerp(0.25, 0.04) + FRAME);
        EXPECT_EQ(host->selected, shot.weapon);
        EXPECT_EQ(me->aim().weapon, shot.weapon);
        // The preview stays within 0.05 to 1.0: a shot charged at 0.02 would show as 0.05.
        EXPECT_DOUBLE_EQ(me->aim().preview_charge, std::clamp(shot.charge, 0.05, 1.0));
        EXPECT_EQ(shot.facing, 1);
        EXPECT_EQ(ai->_last_weapon_by_team.at(0), shot.weapon);
        // The drive ends with the pad clear and the controls off.
        EXPECT_FALSE(me->input_enabled());
        EXPECT_EQ(ai->pad.move_axis, 0.0);
    }
}

// Two opponents with the same seed play the same turn when their levels clamp alike.
TEST_F(ZorpAITest, LevelsOutsideTheRangeAreClamped) {
    struct Pair {
        int outside, inside;
    };
    for (const Pair p : {Pair{0, 1}, Pair{9, 5}, Pair{-3, 1}}) {
        std::vector<MatchLog> logs;
        for (const int level : {p.outside, p.inside}) {
            log = {};
            // Puts back what one turn changes and the next one reads: the random stream, the
            // remembered weapons, the position and the aim. A leftover in any of them could make
            // the second turn differ for a reason other than its level.
            ai_stream.set_seed(77);
            ai->_last_weapon_by_team.clear();
            me->set_position({1000.0, FLOOR - 18.0});
            me->aim_at(-24.0);
            world.tree.step(2);
            play(level);
            run(12.0);
            logs.push_back(log);
        }
        // These two checks must stop the test on failure, since the lines below index the first
        // shot of both logs.
        ASSERT_EQ(logs[0].shots.size(), 1u) << p.outside;
        ASSERT_EQ(logs[1].shots.size(), 1u) << p.outside;
        EXPECT_EQ(logs[0].shots[0].weapon, logs[1].shots[0].weapon) << p.outside;
        EXPECT_DOUBLE_EQ(logs[0].shots[0].charge, logs[1].shots[0].charge) << p.outside;
        EXPECT_DOUBLE_EQ(logs[0].shots[0].aim_angle, logs[1].shots[0].aim_angle) << p.outside;
        ASSERT_EQ(logs[0].banners.size(), logs[1].banners.size()) << p.outside;
        for (std::size_t i = 0; i < logs[0].banners.size(); ++i)
            EXPECT_EQ(logs[0].banners[i].text, logs[1].banners[i].text) << p.outside;
    }
}

// A creature still falling when its aim would be planned (dropped from high up, as after a hop
// off a ledge) plans from where it lands, and fires from there.
TEST_F(ZorpAITest, AFallingCreaturePlansWhereItLands) {
    for (const int level : {5, 3}) {
        SCOPED_TRACE(level);
        log = {};
        // Full health again, so that whatever the previous drop cost does not carry over into this
        // pass.
        me->set_health(me->max_health());
        me->set_position({1000.0, -500.0});
        me->velocity = {};
        world.tree.step(10);
        // Confirms that the creature is still in the air after ten steps. If it had landed, the
        // turn would start on the ground and the test would show nothing.
        ASSERT_TRUE(me->is_physically_busy());
        play(level);
        run(14.0);
        ASSERT_GE(log.planned_at, 0.0);
        ASSERT_EQ(log.shots.size(), 1u);
        // The drop starts at y -500 and ends with the origin at 582, so a plan made well before
        // landing falls outside this 2 px window.
        EXPECT_NEAR(log.planned_from.y, FLOOR - 18.0, 2.0);
        EXPECT_NEAR(log.shots.front().from.x, log.planned_from.x, 1.0);
        EXPECT_NEAR(log.shots.front().from.y, log.planned_from.y, 1.0);
    }
}

TEST_F(ZorpAITest, ACreatureKilledWhileThinkingDoesNothingMore) {
    play(3);
    // Level 3 thinks for at least 0.8 s, so the death comes inside that wait. host->active is left
    // alone, which makes the creature's own state the reason to stop.
    run(0.3);
    me->set_health(0.0);
    testing::CreatureProbe::set_state(*me, ZorpActor::State::DEAD);
    run(6.0);
    EXPECT_TRUE(log.shots.empty());
    ASSERT_EQ(log.banners.size(), 1u);
    EXPECT_EQ(log.banners.front().text, "THINKING\u2026");
    EXPECT_FALSE(ai->is_running());
    EXPECT_FALSE(me->input_enabled());
    EXPECT_FALSE(ai->pad.jump);
    EXPECT_EQ(ai->pad.face, 0);
}

TEST_F(ZorpAITest, WithNoEnemyLeftTheRetreatIsAskedFor) {
    enemy->set_health(0.0);
    testing::CreatureProbe::set_state(*enemy, ZorpActor::State::DEAD);
    play(4);
    run(6.0);
    // Exactly one request: the run goes on for six seconds, long enough for a repeated one to show
    // up in the count.
    EXPECT_EQ(log.retreats, 1);
    EXPECT_TRUE(log.shots.empty());
    EXPECT_EQ(banner("FIRING"), nullptr);
    EXPECT_FALSE(ai->is_running());
}

TEST_F(ZorpAITest, TheTurnClockRunningOutWhileAimingFiresNothing) {
    FakeHost* host = play(1);
    // Single steps stop the loop right after planning. The cap of 600 frames, ten seconds, keeps a
    // turn that never plans from looping for ever.
    for (int f = 0; f < 600 && log.planned_at < 0.0; ++f) world.tree.step(1);
    ASSERT_GE(log.planned_at, 0.0);
    // Six frames are 0.1 s into an aim that takes 0.39 s at level 1, so the clock runs out while
    // the angle is still moving.
    world.tree.step(6);
    host->active = false;
    world.tree.step(1);
    // Taken one step after the turn ended, which gives the AI a frame to notice. From here on the
    // angle must stay exactly equal.
    const double frozen = me->aim().angle;
    run(5.0);
    EXPECT_EQ(me->aim().angle, frozen);
    EXPECT_TRUE(log.shots.empty());
    EXPECT_EQ(banner("FIRING"), nullptr);
    EXPECT_FALSE(ai->is_running());
}

TEST_F(ZorpAITest, ASecondTurnWhileTheFirstRunsIsIgnored) {
    play(2);
    run(0.2);
    // Writes to the same log as the first host, so a second turn would show as another THINKING
    // banner or an extra shot.
    auto other = std::make_unique<FakeHost>(world.tree, world.terrain, log);
    other->active_zorp = me;
    ai->take_turn(std::move(other), me, 2);
    run(12.0);
    int thinking = 0;
    for (const auto& b : log.banners) thinking += b.text == "THINKING\u2026" ? 1 : 0;
    EXPECT_EQ(thinking, 1);
    EXPECT_EQ(log.shots.size(), 1u);
}

TEST_F(ZorpAITest, AShotgunFiresAgainReaimedAfterTheGap) {
    enemy->set_position({1130.0, FLOOR - 18.0});
    world.tree.step(2);
    for (const int level : {1, 5}) {
        SCOPED_TRACE(level);
        log = {};
        FakeHost* host = play(level);
        // Setting this after play() is early enough, because the weapon is chosen later, once the
        // think wait is over.
        host->only = {"serum_shotgun"};
        run(12.0);
        ASSERT_EQ(log.shots.size(), 2u);
        EXPECT_EQ(log.shots[0].weapon, "serum_shotgun");
        EXPECT_EQ(log.shots[1].weapon, "serum_shotgun");
        EXPECT_EQ(log.shots[1].charge, log.shots[0].charge);
        const double gap = log.shots[1].at - log.shots[0].at;
        EXPECT_GE(gap, AiDifficulty::lerp(0.55, 0.28, level) - FRAME);
        // At level 1 the second shot therefore follows the first after 0.55 to 0.63 s, give or
        // take a frame.
        EXPECT_LE(gap, AiDifficulty::lerp(0.55, 0.28, level) + 0.08 + FRAME);
        // Aimed anew at 10 px above the enemy, within the reduced noise.
        const Vec2 muzzle = me->get_muzzle_position();
        const Vec2 to = enemy->global_position() + Vec2{0.0, -10.0} - muzzle;
        // The absolute x gives the angle relative to the facing side, so the formula holds for a
        // target on the left or right. A negative result points upwards.
        const double exact = std::atan2(to.y, std::abs(to.x)) * 180.0 / std::numbers::pi;
        EXPECT_LE(std::abs(log.shots[1].aim_angle - exact), 0.45 * AiDifficulty::aim_noise_deg(level) + 1e-9);
        EXPECT_EQ(log.shots[1].facing, 1);
    }
}

TEST_F(ZorpAITest, ANearCrateIsRunForBeforeTheShot) {
    enemy->set_position({2000.0, FLOOR - 18.0});
    world.tree.step(2);
    FakeHost* host = play(3);
    host->crate_list = {{{1120.0, FLOOR - 18.0}, TargetChoice::WEAPON, -1, 880.0, false}};
    run(12.0);
    const MatchLog::Banner* run_banner = banner("CRATE RUN");
    ASSERT_NE(run_banner, nullptr);
    EXPECT_DOUBLE_EQ(run_banner->seconds, 0.85);
    // The bound works out at 1014, to the right of the start at 1000, so the creature must have
    // moved towards the crate.
    EXPECT_GT(me->global_position().x, 1120.0 - 26.0 - 80.0);
    EXPECT_EQ(log.shots.size(), 1u);
}

// A crate behind a wall too high to hop: the walk ends at its time limit and the turn goes on.
TEST_F(ZorpAITest, ABlockedCrateRunEndsAtItsTimeLimit) {
    Image img = testing::flat_terrain_image(3000, 900, FLOOR);
    testing::fill_solid(img, 1040, FLOOR - 200, 1060, FLOOR);
    world.terrain->set_image(img);
    // set_image replaces the pixels; the collision has to be rebuilt from them before the new wall
    // can stop a creature.
    world.terrain->rebuild_collision();
    enemy->set_position({2000.0, FLOOR - 18.0});
    world.tree.step(2);
    FakeHost* host = play(3);
    host->crate_list = {{{1120.0, FLOOR - 18.0}, TargetChoice::WEAPON, -1, 880.0, false}};
    run(14.0);
    ASSERT_NE(banner("CRATE RUN"), nullptr);
    EXPECT_LT(me->global_position().x, 1040.0);
    ASSERT_EQ(log.shots.size(), 1u);
    // The walk limit at level 3 is 2.4 + 1.05 = 3.45 s. With the waits before and after it the sum
    // is 5.2 s, so an earlier plan would mean the walk gave up before its limit.
    EXPECT_GE(log.planned_at - start, 0.8 + 0.25 + (2.4 + 0.35 * 3) + 0.35 + 0.35 - FRAME);
}

}  // namespace
}  // namespace zorps
