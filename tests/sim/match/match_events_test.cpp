/*
 * Runs a whole computer match and keeps a tally from its events alone, then compares that tally
 * with the creatures' own stats and the match's winner. The handlers are connected after start()
 * and before run(), and they write to locals by reference, so those locals have to stay alive
 * while the match runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller.hpp"
#include "tests/support/headless_match.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

// A whole computer match seen only through the match's events tells what the match itself
// says happened: every hit, every death and the one result.
TEST(MatchEvents, AWholeMatchAnnouncesItsTurnsShotsHitsDeathsAndResult) {
    testing::TempDir dir("zorps_match_events");
    testing::HeadlessMatch match(dir.path(), 7, 5, 5);
    ASSERT_TRUE(match.start());
    MatchController& mc = *match.mc;

    int turns = 0, shots = 0, results = 0, result = -99;
    std::map<const ZorpActor*, double> hurt;
    std::vector<const ZorpActor*> dead;
    mc.events.turn_begun.connect([&](ZorpActor* z) {
        ++turns;
        EXPECT_TRUE(z != nullptr && z->is_alive());
    });
    mc.events.shot_fired.connect([&](ZorpActor*, const std::string& weapon_id, double) {
        ++shots;
        EXPECT_FALSE(weapon_id.empty());
    });
    mc.events.damage_dealt.connect([&](ZorpActor* z, double amount) {
        EXPECT_GT(amount, 0.0);
        hurt[z] += amount;
    });
    mc.events.creature_died.connect([&](ZorpActor* z) { dead.push_back(z); });
    mc.events.match_over.connect([&](int winner) {
        ++results;
        result = winner;
    });
    // Damage taken before the run is subtracted later, since the handlers did not count it.
    std::map<const ZorpActor*, double> taken_before;
    for (ZorpActor* z : mc.creatures()) taken_before[z] = z->stats().damage_taken;

    match.run(1800.0);
    ASSERT_TRUE(match.over());

    EXPECT_EQ(results, 1);
    EXPECT_EQ(result, match.winner());
    EXPECT_GE(turns, 1);
    EXPECT_GE(shots, 1);
    int dead_now = 0;
    for (ZorpActor* z : mc.creatures()) {
        // A creature that was never hurt has no entry; the lookup adds one at 0.0, which is the
        // right tally for it.
        EXPECT_NEAR(hurt[z], z->stats().damage_taken - taken_before[z], 1e-9) << z->zorp_name();
        if (!z->is_alive()) {
            ++dead_now;
            EXPECT_EQ(std::count(dead.begin(), dead.end(), z), 1) << z->zorp_name();
        }
    }
    // Together with the count of one for each dead creature, this rules out announced deaths of
    // creatures that are still alive.
    EXPECT_EQ(static_cast<int>(dead.size()), dead_now);
    EXPECT_GT(dead_now, 0);
}

}  // namespace
}  // namespace zorps
