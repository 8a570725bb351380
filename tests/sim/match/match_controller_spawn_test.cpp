/*
 * Runs the spawning part of a match on synthetic terrain and checks where creatures end up, which
 * way they face and what metadata they carry. A test puts an idle match with a terrain into the
 * scene tree, sets the game's mode, team count and spawn mode, usually lets configure_mode turn
 * these into teams, and then spawns. Expected heights follow from the ground: a seated creature's
 * origin is 18 above its floor, a dropping one waits INTRO_DROP_HEIGHT above it. Log lines show
 * which picker ran. Hand placement has its own fixture, which halts a spawn while the first team
 * still has creatures to place.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/input_event.hpp"
#include "match_fixture.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/spawn_place_ghost.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::IdleMatch;
using testing::MatchProbe;
using testing::MatchWorld;

// Surface height of the flat maps. Y grows downwards, so the water at 860 lies 260 below this
// ground and no surface spot is wet.
constexpr int FLOOR = 600;
constexpr double WATER = 860.0;

class MatchSpawn : public MatchWorld {
protected:
    // Must run before any helper that uses mc. The tree owns the match; mc only borrows it, so a
    // second call replaces the scene and the earlier pointer must not be kept.
    IdleMatch* idle_with(const Image& img, double water = WATER) {
        mc = static_cast<IdleMatch*>(tree.set_current_scene(std::make_unique<IdleMatch>()));
        MatchProbe::terrain(*mc) = testing::add_terrain(*mc, img, water);
        return mc;
    }
    // Sets only the menu's choices on the game; configure_mode has to run afterwards to make teams
    // of them. The id list is cleared first so that repeated calls do not add up: a count of 3
    // leaves 0, 1, 2.
    void local(int count, const std::string& spawn) {
        game->mode = Game::Mode::LOCAL_MATCH;
        game->local_match_team_count = count;
        game->active_team_ids.clear();
        for (int i = 0; i < count; ++i) game->active_team_ids.push_back(i);
        game->spawn_mode = spawn;
    }
    // The tests read the creatures straight after this call without stepping the tree, so every
    // picker that needs no player must finish inside start(). With hand placement the spawn stays
    // pending instead.
    void spawn() { mc->start(testing::MatchProbe::spawn_teams_async(*mc)); }
    std::vector<ZorpActor*> zorps() const { return mc->creatures(); }
    // Keeps the order of creatures(), so a test can compare neighbours within a team.
    std::vector<ZorpActor*> of_team(int id) const {
        std::vector<ZorpActor*> out;
        for (ZorpActor* z : zorps())
            if (z->team_id() == id) out.push_back(z);
        return out;
    }

    // Null until idle_with() has run; owned by the scene tree.
    IdleMatch* mc = nullptr;
};

// The map is 3600 wide, so 1800 is the middle that separates the two bands. Two teams field four
// creatures each.
TEST_F(MatchSpawn, TwoTeamSidesStandOnTheirBandsFromTheEdgeInwardFacingTheMiddle) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    local(2, "sides");
    testing::MatchProbe::configure_mode(*mc);
    spawn();
    const auto human = of_team(0);
    const auto cpu = of_team(1);
    ASSERT_EQ(human.size(), 4u);
    ASSERT_EQ(cpu.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_LT(human[i]->position().x, 1800.0);
        EXPECT_GT(cpu[i]->position().x, 1800.0);
        EXPECT_EQ(human[i]->aim().facing, 1);
        EXPECT_EQ(cpu[i]->aim().facing, -1);
        // Index 0 stands outermost on both sides, so x rises along the left team and falls along
        // the right one.
        if (i > 0) {
            EXPECT_GT(human[i]->position().x, human[i - 1]->position().x) << "left side runs inward";
            EXPECT_LT(cpu[i]->position().x, cpu[i - 1]->position().x) << "right side runs inward";
        }
    }
    for (ZorpActor* z : zorps()) {
        // The fallback given to get_meta is the opposite of the wanted value here and in the next
        // two checks, so a key that was never set fails the test instead of passing by default.
        EXPECT_TRUE(z->get_meta<bool>("intro_drop", false));
        EXPECT_FALSE(z->get_meta<bool>("spawn_cave", true));
        EXPECT_TRUE(z->get_meta<bool>("defer_drown", false));
        EXPECT_DOUBLE_EQ(z->get_meta<double>("spawn_floor_y", 0.0), FLOOR);
        // The floor is 600 and the drop height 110, so the creature waits at 490.
        EXPECT_DOUBLE_EQ(z->position().y, FLOOR - MatchController::INTRO_DROP_HEIGHT);
        // Drowning stays off during the wait; arm_match_drown switches it on later.
        EXPECT_FALSE(z->can_drown());
        EXPECT_DOUBLE_EQ(z->health(), 100.0);
        EXPECT_DOUBLE_EQ(z->water_line_y(), WATER);
    }
    EXPECT_EQ(human[0]->zorp_name(), "Blaze");
    EXPECT_EQ(human[0]->team_color(), Teams::TEAM_COLORS[0]);
}

// Teams with ids 1 and 3 both belong on the right, one played by a person and one by the computer.
// They are written straight into the controller and configure_mode is left out, so exactly these
// two records are spawned.
TEST_F(MatchSpawn, BothTeamsOnTheRightShareTheRightBand) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    TeamRecord a;
    a.id = 1;
    a.name = "Odd";
    a.zorp_names = {"o1", "o2"};
    TeamRecord b;
    b.id = 3;
    b.name = "Odd too";
    b.zorp_names = {"p1", "p2"};
    b.is_ai = true;
    MatchProbe::match_teams(*mc) = {a, b};
    game->mode = Game::Mode::LOCAL_MATCH;
    game->spawn_mode = "sides";
    spawn();
    ASSERT_EQ(zorps().size(), 4u);
    for (ZorpActor* z : zorps()) {
        EXPECT_GT(z->position().x, 1800.0);
        EXPECT_EQ(z->aim().facing, -1);
    }
}

// The side bands serve two teams only. With three, the log still names the requested mode, but the
// scatter picker chooses the spots.
TEST_F(MatchSpawn, SidesWithThreeTeamsScattersTheRosterInterleaved) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    local(3, "sides");
    testing::MatchProbe::configure_mode(*mc);
    spawn();
    const auto all = zorps();
    ASSERT_EQ(all.size(), 9u);
    // Three teams of three take turns: creature 4 has 4 % 3 = 1 and so belongs to the second team.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->team_id(), mc->match_teams()[i % 3].id) << i;
    EXPECT_TRUE(logged("mode=sides teams=3 zorps=9"));
    EXPECT_TRUE(logged("scatter n="));
}

// One name is taken from each team per round, and a team that has run out is skipped. The cap
// leaves 33 of the 40 names, and the single one of the small team makes 34. After z0 and s,
// creature zk sits at index k + 1, so the last entry, index 33, is z32.
TEST_F(MatchSpawn, InterleavingTakesAtMostThirtyThreeOfATeam) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    TeamRecord big;
    big.id = 0;
    for (int i = 0; i < 40; ++i) big.zorp_names.push_back("z" + std::to_string(i));
    TeamRecord small;
    small.id = 1;
    small.zorp_names = {"s"};
    MatchProbe::match_teams(*mc) = {big, small};
    const auto mixed = testing::MatchProbe::interleave_roster_by_team(*mc, testing::MatchProbe::build_spawn_roster(*mc));
    ASSERT_EQ(mixed.size(), 34u);
    EXPECT_EQ(mixed[0].zorp_name, "z0");
    EXPECT_EQ(mixed[1].zorp_name, "s");
    EXPECT_EQ(mixed[2].zorp_name, "z1");
    EXPECT_EQ(mixed.back().zorp_name, "z32");
}

// The ground starts at 300 and the pocket spans y 500 to 560, so its floor is at 560. A cavern
// creature cannot fall in from above through the rock; it is seated at 542 at once and carries no
// drop flag.
TEST_F(MatchSpawn, CavernSpotsStandOnTheirFloorAtOnce) {
    Image img = testing::flat_terrain_image(3600, 900, 300);
    testing::clear_air(img, 1000, 500, 1100, 560);
    idle_with(img);
    local(2, "wild");
    testing::MatchProbe::configure_mode(*mc);
    const auto roster = testing::MatchProbe::build_spawn_roster(*mc);
    // The spot is passed by hand, which keeps this test independent of the picker's random choice.
    ZorpActor* z = testing::MatchProbe::spawn_zorp_entry(*mc, roster[0], SpawnSpot{1050.0, 560.0, true, false});
    ASSERT_NE(z, nullptr);
    EXPECT_FALSE(z->get_meta<bool>("intro_drop", true));
    EXPECT_TRUE(z->get_meta<bool>("spawn_cave", false));
    EXPECT_DOUBLE_EQ(z->position().y, 560.0 - 18.0);
    EXPECT_DOUBLE_EQ(z->position().x, 1050.0);
}

// The loop cuts ten pockets, at x 400, 700 and so on up to 3100, each 140 wide with its floor at
// 580. How many creatures land in them is up to the picker, so the test asks only for more than
// none.
TEST_F(MatchSpawn, WildSeatsEveryCavernCreature) {
    Image img = testing::flat_terrain_image(3600, 900, 300);
    for (int x = 400; x < 3200; x += 300) testing::clear_air(img, x, 520, x + 140, 580);
    idle_with(img);
    local(2, "wild");
    testing::MatchProbe::configure_mode(*mc);
    spawn();
    EXPECT_TRUE(logged("wild n="));
    int caves = 0;
    for (ZorpActor* z : zorps()) {
        // Creatures that got a surface spot are skipped, since the rule of being seated at once
        // holds for caverns.
        if (!z->get_meta<bool>("spawn_cave", false)) continue;
        ++caves;
        EXPECT_FALSE(z->get_meta<bool>("intro_drop", true)) << z->zorp_name();
        EXPECT_DOUBLE_EQ(z->position().y, z->get_meta<double>("spawn_floor_y", 0.0) - 18.0);
    }
    EXPECT_EQ(zorps().size(), 8u);
    EXPECT_GT(caves, 0);
}

// An empty spot list must not lose creatures. They are lined up from x 200 in steps of 80, so the
// eighth stands at 760.
TEST_F(MatchSpawn, NoSpotAtAllLinesTheRosterUp) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    local(2, "sides");
    testing::MatchProbe::configure_mode(*mc);
    const auto roster = testing::MatchProbe::build_spawn_roster(*mc);
    testing::MatchProbe::spawn_roster_at_spots(*mc, roster, {}, false);
    const auto all = zorps();
    ASSERT_EQ(all.size(), roster.size());
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_DOUBLE_EQ(all[i]->position().x, 200.0 + 80.0 * i);
}

// --- pick placement ----------------------------------------------------------------------------

class MatchPlacement : public MatchSpawn {
protected:
    // The base set-up comes first because the scene tree and game are used here. The left ground
    // is at 600, the right shore at 850, only 30 above the water at 880. Four teams field three
    // creatures each, and spawn() returns with the first team's three waiting in the queue.
    void SetUp() override {
        MatchSpawn::SetUp();
        // High ground on the left, a shore just above the water on the right.
        Image img = testing::air_image(3600, 900);
        testing::fill_solid(img, 0, FLOOR, 2000, 900);
        testing::fill_solid(img, 2000, 850, 3600, 900);
        idle_with(img, 880.0);
        local(4, "pick");
        testing::MatchProbe::configure_mode(*mc);
        spawn();
    }
    // A click on the map by the team being placed, as its intent of one step.
    bool tap(double x, double y) {
        const MatchSpawning& sp = MatchProbe::spawning(*mc);
        // Nothing is left to place, so there is no team to read from the queue.
        if (sp.place_index() >= static_cast<int>(sp.place_queue().size())) return false;
        const int team = sp.place_queue()[static_cast<std::size_t>(sp.place_index())].team_id();
        // The click has to come from the team being placed, so that team is switched to the fed
        // intents before one is queued.
        mc->set_team_intent_source(team, &mc->fed_intents());
        PlayerIntent click;
        click.mark = true;
        click.aim_point_set = true;
        click.aim_point = testing::MatchProbe::screen_to_world(*mc, {x, y});
        mc->feed_intent(team, click);
        mc->physics_process(1.0 / 60.0);
        // True means the step consumed the click, not that the spot was accepted: a refused place
        // also returns true.
        return mc->fed_intents().queued(team) == 0;
    }
    // Empty when the match has no HUD, so a missing HUD shows up as a failed text comparison and
    // not as a crash.
    std::string banner() const { return MatchHUD::of(*mc) ? MatchHUD::of(*mc)->banner_text() : std::string(); }
};

TEST_F(MatchPlacement, PlayerPlacesEachCreatureThenTheComputerDropsIn) {
    // The HUD is made by the start-up; this controller did not run one, so add it.
    MatchProbe::make_view(*mc);
    // The spawn began in SetUp, before there was a HUD, so the prompt has to be shown again.
    testing::MatchProbe::banner_placement(*mc);
    ASSERT_TRUE(MatchProbe::spawning(*mc).placing());
    ASSERT_TRUE(MatchProbe::spawning(*mc).place_ghost());
    EXPECT_EQ(MatchProbe::spawning(*mc).place_ghost()->name(), "SpawnPlaceGhost");
    EXPECT_EQ(banner(), "PLACE BLAZE  \u00b7  surface or cavern  \u00b7  R random  (3 left)");

    // The click is 10 above the ground and is snapped down to it: the creature stands at 600 - 18
    // = 582.
    EXPECT_TRUE(tap(500, 590));
    ASSERT_EQ(zorps().size(), 1u);
    ZorpActor* first = zorps()[0];
    EXPECT_DOUBLE_EQ(first->position().y, FLOOR - 18.0);
    EXPECT_FALSE(first->get_meta<bool>("intro_drop", true));
    EXPECT_EQ(banner(), "PLACE EMBER  \u00b7  surface or cavern  \u00b7  R random  (2 left)");

    // Too close to the first creature, then too close to the water.
    EXPECT_TRUE(tap(first->position().x + 30.0, 590));
    EXPECT_EQ(banner(), "NEED DRY LAND OR CAVERN FLOOR");
    // The ground here is 30 above the water, which is too little. A refusal leaves the queue as it
    // was, so the same creature is asked for again.
    EXPECT_TRUE(tap(3000, 840));
    EXPECT_EQ(banner(), "NEED DRY LAND OR CAVERN FLOOR");
    EXPECT_EQ(zorps().size(), 1u);

    // A gap of 30 was refused and 40 is accepted, so the spacing limit lies between the two.
    EXPECT_TRUE(tap(first->position().x + 40.0, 590));
    EXPECT_EQ(zorps().size(), 2u);
    EXPECT_EQ(banner(), "PLACE CRIMSON  \u00b7  surface or cavern  \u00b7  R random  (1 left)");

    // R places the last one somewhere valid.
    EXPECT_TRUE(testing::MatchProbe::handle_placement_input(*mc, InputEvent::key('r', true)));
    EXPECT_EQ(zorps().size(), 3u);
    EXPECT_FALSE(MatchProbe::spawning(*mc).placing());
    EXPECT_EQ(banner(), "PLACEMENT DONE");
    ZorpActor* third = zorps()[2];
    // Adding 18 gives the floor under the creature, which must be above 830. That rules out the
    // shore at 850, so the random place is on the left ground.
    EXPECT_LT(third->position().y + 18.0, 880.0 - 50.0) << "a random place is on dry land";

    // The pending spawn resumes only when the tree steps; it then removes the ghost and brings in
    // the other three teams.
    tree.step(2);
    EXPECT_FALSE(MatchProbe::spawning(*mc).place_ghost());
    const auto all = zorps();
    ASSERT_EQ(all.size(), 12u);
    int dropping = 0;
    for (ZorpActor* z : all)
        if (z->get_meta<bool>("intro_drop", false)) ++dropping;
    // Twelve creatures less the three placed by hand, which are already seated. The loop below
    // relies on those three being first in creation order.
    EXPECT_EQ(dropping, 9);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)]->team_id(), mc->match_teams()[0].id);
}

// A false return leaves the event to the rest of the match, and neither event may place a
// creature.
TEST_F(MatchPlacement, OtherInputIsLeftToTheMatch) {
    EXPECT_FALSE(testing::MatchProbe::handle_placement_input(*mc, InputEvent::key('x', true)));
    EXPECT_FALSE(testing::MatchProbe::handle_placement_input(*mc, InputEvent::mouse_button(1, false, {500, 590})));
    EXPECT_TRUE(zorps().empty());
}

TEST_F(MatchPlacement, ThePinFollowsThePointerInTheTeamColour) {
    // The start-up has not run here, so the camera is added by hand as a child of the match.
    MatchProbe::camera(*mc) = mc->emplace_child<CameraFX>("CameraFX");
    testing::MatchProbe::update_placement(*mc, 1.0 / 60.0);
    ASSERT_TRUE(MatchProbe::spawning(*mc).place_ghost());
    const Color team = Teams::get_color(mc->match_teams()[0]);
    // Whether the pointer rests over a valid spot is not fixed by this test, so the expected
    // colour follows place_valid().
    if (MatchProbe::spawning(*mc).place_valid())
        EXPECT_EQ(MatchProbe::spawning(*mc).place_ghost()->draw_color(), team.with_alpha(0.95));
    else
        EXPECT_EQ(MatchProbe::spawning(*mc).place_ghost()->draw_color(), SpawnPlaceGhost::INVALID_COLOR);
}

// --- drops, the rescue, the line-up -----------------------------------------------------------

TEST_F(MatchSpawn, ReleaseWithSnapSeatsEveryDroppingCreature) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    local(2, "sides");
    testing::MatchProbe::configure_mode(*mc);
    spawn();
    // With true the creatures skip the fall: each goes from 490 to 582 at once and its physics is
    // running afterwards.
    testing::MatchProbe::release_intro_drops(*mc, true);
    for (ZorpActor* z : zorps()) {
        EXPECT_FALSE(z->get_meta<bool>("intro_drop", true));
        EXPECT_DOUBLE_EQ(z->position().y, FLOOR - 18.0);
        EXPECT_TRUE(z->is_physics_processing());
    }
    // Arming is a separate step after the release. It clears the deferral and enables drowning
    // together.
    testing::MatchProbe::arm_match_drown(*mc, true);
    for (ZorpActor* z : zorps()) {
        EXPECT_TRUE(z->can_drown());
        EXPECT_FALSE(z->get_meta<bool>("defer_drown", true));
    }
}

// There is no spawn() here, so the match holds no creature at all. The rescue builds the roster
// itself and seats it on the ground without a drop, with drowning still off until it is armed.
TEST_F(MatchSpawn, RescueSpawnsTheRosterSeatedWhenNobodyLives) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    local(2, "sides");
    testing::MatchProbe::configure_mode(*mc);
    testing::MatchProbe::ensure_living_roster_or_rescue(*mc);
    EXPECT_TRUE(logged("W/spawn rescue: zero living zorps \u2014 forcing dry pads"));
    const auto all = zorps();
    ASSERT_EQ(all.size(), 8u);
    for (ZorpActor* z : all) {
        EXPECT_TRUE(z->is_alive());
        EXPECT_FALSE(z->get_meta<bool>("intro_drop", true));
        EXPECT_DOUBLE_EQ(z->position().y, FLOOR - 18.0);
        EXPECT_FALSE(z->can_drown());
    }
    // With someone alive nothing more happens.
    testing::MatchProbe::ensure_living_roster_or_rescue(*mc);
    EXPECT_EQ(zorps().size(), 8u);
}

// The damage of 1000 far exceeds the health of 100. Living creatures are counted instead of the
// whole list, so any dead ones still in it do not matter.
TEST_F(MatchSpawn, RescueAfterEveryoneDied) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    local(2, "sides");
    testing::MatchProbe::configure_mode(*mc);
    spawn();
    for (ZorpActor* z : zorps()) z->take_damage(1000.0);
    EXPECT_EQ(testing::MatchProbe::living_zorp_count(*mc), 0);
    testing::MatchProbe::ensure_living_roster_or_rescue(*mc);
    EXPECT_EQ(testing::MatchProbe::living_zorp_count(*mc), 8);
}

// The line keeps 120 free at both edges and spreads evenly between: with 7 creatures the step is
// 3360 / 6 = 560, so index 3 stands at 120 + 1680 = 1800. A line of one has no step to divide by
// and stands at the left margin.
TEST_F(MatchSpawn, LineUpPositionsSpanTheMapOnTheSurface) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    EXPECT_EQ(testing::MatchProbe::spawn_position(*mc, 0, 7), (Vec2{120.0, FLOOR - 18.0}));
    EXPECT_EQ(testing::MatchProbe::spawn_position(*mc, 6, 7), (Vec2{3480.0, FLOOR - 18.0}));
    EXPECT_EQ(testing::MatchProbe::spawn_position(*mc, 3, 7), (Vec2{1800.0, FLOOR - 18.0}));
    EXPECT_EQ(testing::MatchProbe::spawn_position(*mc, 0, 1), (Vec2{120.0, FLOOR - 18.0}));
}

}  // namespace
}  // namespace zorps

namespace zorps {
namespace {

// Each parameter pairs a spawn mode with a piece of log text that must appear when it runs.
class MatchSpawnModes : public MatchSpawn, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

// Surface pickers: every creature waits 110 px above a dry floor for the reveal, faces the
// middle, and the picker's own log line tells which branch ran.
TEST_P(MatchSpawnModes, SurfaceModesDropEveryoneOntoDryFloors) {
    const auto [spawn_mode, log_line] = GetParam();
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    local(2, spawn_mode);
    testing::MatchProbe::configure_mode(*mc);
    spawn();
    EXPECT_TRUE(logged(log_line)) << spawn_mode;
    const auto all = zorps();
    ASSERT_EQ(all.size(), 8u);
    for (ZorpActor* z : all) {
        SCOPED_TRACE(z->zorp_name());
        EXPECT_FALSE(z->get_meta<bool>("spawn_cave", true));
        EXPECT_TRUE(z->get_meta<bool>("intro_drop", false));
        EXPECT_TRUE(z->get_meta<bool>("defer_drown", false));
        EXPECT_FALSE(z->can_drown());
        const double floor = z->get_meta<double>("spawn_floor_y", 0.0);
        EXPECT_NEAR(floor, FLOOR, 1.0);
        EXPECT_DOUBLE_EQ(z->position().y, floor - 110.0);
        // Only a creature right of the middle faces left; one exactly at 1800 would face right.
        EXPECT_EQ(z->aim().facing, z->position().x > 1800.0 ? -1 : 1);
    }
}

// The mode "random" runs the scatter picker, and a name that is not known falls back to "sides".
INSTANTIATE_TEST_SUITE_P(Modes, MatchSpawnModes,
                         ::testing::Values(std::pair{"cliffs", "cliffs n=8"}, std::pair{"scatter", "scatter n=8"},
                                           std::pair{"random", "scatter n=8"}, std::pair{"bogus", "mode=sides"}));

// Hand placement belongs to local matches. In a deathmatch the log still says "pick", but the
// spots are scattered and nothing waits for a click.
TEST_F(MatchSpawn, PickOutsideALocalMatchScatters) {
    idle_with(testing::flat_terrain_image(3600, 900, FLOOR));
    game->mode = Game::Mode::DEATHMATCH;
    game->deathmatch_rank = 1;
    game->spawn_mode = "pick";
    testing::MatchProbe::configure_mode(*mc);
    spawn();
    EXPECT_FALSE(MatchProbe::spawning(*mc).placing());
    EXPECT_TRUE(logged("mode=pick"));
    EXPECT_TRUE(logged("scatter n="));
    EXPECT_FALSE(zorps().empty());
}

}  // namespace
}  // namespace zorps
