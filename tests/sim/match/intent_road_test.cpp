/*
 * Checks that a creature obeys a stream of PlayerIntent records and nothing else, whoever supplies
 * them. The first tests cover the record itself, its JSON form and the queue that hands intents
 * out, and one scans the simulation sources for reads of the input map. RoadRun then builds a
 * seeded headless match, steps it until team 0 has the turn, and logs the intents that team takes.
 * A turn played by keys gives both a script of intents and a sample per step; feeding that script
 * to a second RoadRun must give the same samples. The last tests drive the HUD and the mouse
 * through the same setup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/intent_source.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/player_intent.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/tools/pilus_rope.hpp"
#include "tests/sim/match/match_fixture.hpp"
#include "tests/support/match_services.hpp"
#include "ui/hud/match_hud.hpp"

namespace zorps {
namespace {

// --- the record ---------------------------------------------------------------------------------

TEST(PlayerIntent, EveryKeyTravelsThroughJsonAndBack) {
    PlayerIntent in;
    in.move_axis = -0.5;
    in.move_held = true;
    in.face = 1;
    in.jump = in.jump_held = in.backflip = true;
    in.aim_up = in.aim_down_pressed = true;
    in.weapon = "pilus_rope";
    in.aim_point_set = true;
    in.aim_point = {1234.5, 321.25};
    in.aim_stick = {0.25, -1.0};
    in.fire_pressed = in.fire_held = in.fire_released = true;
    in.mark = in.unmark = in.cancel = in.skip = true;
    nlohmann::json j;
    to_json(j, in);
    PlayerIntent back;
    from_json(j, back);
    EXPECT_EQ(back, in);
    // Keys in record order, once each.
    nlohmann::ordered_json o;
    // Plain json sorts its keys, so only ordered_json, which keeps the order of insertion, can
    // show the order the record writes them in. The count of 23 is fixed here and has to change
    // whenever a key is added to the record or dropped; a point such as aim_point counts as two
    // keys, aim_x and aim_y.
    to_json(o, in);
    EXPECT_EQ(o.begin().key(), "move_axis");
    EXPECT_EQ(o.size(), 23u);
    // A still intent is all defaults.
    PlayerIntent still;
    // Keys that are absent leave their fields at the defaults, so an empty object reads as a still
    // intent.
    from_json(nlohmann::json::object(), still);
    EXPECT_EQ(still, PlayerIntent{});
}

TEST(PlayerIntent, WhatArrivesFromOutsideStaysInsideWhatAPadGives) {
    // One malformed or borderline input and what must remain of it: the axis, the facing, and
    // whether an aim point is accepted.
    struct Case {
        const char* what;
        nlohmann::json j;
        double axis;
        int face;
        bool point;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A number out of range is pulled to the nearest limit: 7.0 becomes 1.0 and -9 becomes -1. A
    // value of the wrong type falls back to its default, so "left" gives 0.0 and "yes" gives no
    // jump. One NaN coordinate drops the whole point, though aim_y is a good 3.0 and the flag is
    // true. The NaN is placed in the json value directly, with no text in between, so from_json
    // really meets it.
    const Case cases[] = {
        {"axis too far", {{"move_axis", 7.0}, {"face", -9}}, 1.0, -1, false},
        {"axis not a number", {{"move_axis", "left"}, {"jump", "yes"}}, 0.0, 0, false},
        {"point not finite", {{"aim_point_set", true}, {"aim_x", nan}, {"aim_y", 3.0}}, 0.0, 0, false},
        {"not an object", nlohmann::json::array({1, 2}), 0.0, 0, false},
        {"a fine point", {{"aim_point_set", true}, {"aim_x", 5.0}, {"aim_y", 6.0}}, 0.0, 0, true},
    };
    for (const Case& c : cases) {
        PlayerIntent in;
        from_json(c.j, in);
        EXPECT_DOUBLE_EQ(in.move_axis, c.axis) << c.what;
        EXPECT_EQ(in.face, c.face) << c.what;
        EXPECT_FALSE(in.jump) << c.what;
        EXPECT_EQ(in.aim_point_set, c.point) << c.what;
    }
}

TEST(IntentQueue, FedIntentsAreTakenInOrderOneAStepPerTeam) {
    IntentQueue q;
    PlayerIntent a, b;
    a.jump = true;
    b.skip = true;
    q.feed(2, a);
    q.feed(2, b);
    // Team 1 was never fed, so it gets a still intent, and asking for it must not use up anything
    // queued for team 2. The last call shows the same for a queue that has run dry: no error and
    // no repeat of the last intent, just a still one.
    EXPECT_EQ(q.next_intent(1), PlayerIntent{});
    EXPECT_EQ(q.next_intent(2), a);
    EXPECT_EQ(q.queued(2), 1u);
    EXPECT_EQ(q.next_intent(2), b);
    EXPECT_EQ(q.next_intent(2), PlayerIntent{});
}

// --- the rules core reads no input ----------------------------------------------------------------

TEST(IntentRoad, NoSimulationFolderReadsTheInputMap) {
    const std::filesystem::path root = ZORPS_SOURCE_DIR;
    // These are matched as plain substrings, so a mention in a comment or inside a longer
    // identifier counts as a read too.
    const char* const reads[] = {"InputMap", "input_map.hpp", "is_action_pressed", "is_action_just_pressed",
                                 "is_action_just_released", "event_is_action", "action_strength"};
    std::vector<std::string> found;
    int files = 0;
    for (const char* folder : {"src/sim", "src/weapons", "src/ai"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp") continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            // Lines are counted from 1, so an entry reads as relative path, colon, line number and
            // the name that was found.
            for (int n = 1; std::getline(in, line); ++n)
                for (const char* r : reads)
                    if (line.find(r) != std::string::npos)
                        found.push_back(std::filesystem::relative(entry.path(), root).string() + ":" +
                                        std::to_string(n) + " " + r);
        }
    }
    // Without a lower bound on the files scanned, a wrong root or a changed extension could leave
    // the list empty and let the test pass having read nothing.
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.empty()) << (found.empty() ? std::string() : found.front());
}

// --- one road, whoever steers ---------------------------------------------------------------------

// What a step of the scripted turn left behind.
struct Sample {
    Vec2 pos;
    Vec2 vel;
    double aim = 0.0;
    int facing = 0;
    bool roped = false;
    int walkers = 0;
    int state = 0;
    // The defaulted comparison is exact for the doubles as well, with no tolerance: a replay that
    // drifts by the smallest amount counts as different.
    bool operator==(const Sample&) const = default;
};

// One whole headless local match on its own tree, seeded as every other: two runs play the same
// match until their intents differ. The computer team skips its turns, so the player's team
// plays, steered by this machine's keys or, `first_team_fed`, by intents fed through the seam.
struct RoadRun {
    // Members are built in this order and destroyed in reverse. The fixed entropy and the seeded
    // generator therefore exist before the tree and the match draw any number, and the temporary
    // folder outlasts the tree and services that use it.
    ScopedFixedEntropy fixed{20261231};
    ScopedDefaultRandom random{99};
    testing::MatchTempDir dir;
    SceneTree tree;
    testing::MatchServices services;
    // The tree owns the match and its creatures; these are plain pointers into it. player stays
    // null when team 0 never got its turn.
    MatchController* mc = nullptr;
    ZorpActor* player = nullptr;
    std::vector<PlayerIntent> taken;

    // Builds the match and steps it until team 0 may act. A constructor can't use the ASSERT
    // macros, so a failed start shows only as a null player, and each test has to check that
    // before it goes on.
    explicit RoadRun(bool first_team_fed = false) {
        set_user_data_dir(dir.path() / "user");
        set_resource_roots({dir.path() / "res"});
        ::testing::internal::CaptureStdout();
        services = testing::MatchServices::add_to(tree, dir.path() / "user");
        ::testing::internal::GetCapturedStdout();
        MatchController::register_screen();
        services.set_up_local_match(2, "sides");
        services.game->current_map_theme = "classic";
        mc = static_cast<MatchController*>(tree.set_current_scene(std::make_unique<MatchController>()));
        mc->set_team_intent_source(1, &mc->fed_intents());
        PlayerIntent skip;
        skip.skip = true;
        // The skips are queued before the tree is first stepped, so they are already waiting when
        // the match first asks team 1 for an intent.
        for (int i = 0; i < 4; ++i) mc->feed_intent(1, skip);
        // Switching the source here, before any step, means the keys of this machine never steer
        // team 0 in a fed run.
        if (first_team_fed) mc->set_team_intent_source(0, &mc->fed_intents());
        // Logs what team 0 really took, whichever source it came from. The callback holds a
        // pointer to this RoadRun, so the object must stay where it was built.
        mc->intent_taken().connect(mc->handle(), [this](int team, const PlayerIntent& in) {
            if (team == 0) taken.push_back(in);
        });
        // Both waits are bounded, so a match that hangs ends in a null player and not in an
        // endless loop. At 60 steps a second they allow 40 s for the start-up and 20 s more for
        // the turn to reach team 0.
        for (int i = 0; i < 2400 && !mc->startup_finished(); ++i) tree.step(1);
        for (int i = 0; i < 1200 && !players_turn(); ++i) tree.step(1);
        player = players_turn() ? mc->active_creature() : nullptr;
    }
    // The resource roots are set through a free function and outlive this object, so they are
    // emptied here; otherwise the next test would still point at this run's temporary folder.
    ~RoadRun() { set_resource_roots({}); }

    bool players_turn() const {
        // The creature is tested first, so the turn machine is read only once somebody is active.
        const ZorpActor* z = mc->active_creature();
        return z != nullptr && z->team_id() == 0 && mc->turn_machine()->state == TurnMachine::State::ACTIVE;
    }
    // Needs a non-null player. The cast gives null both for no tool and for a tool of another
    // kind, so roped stays false in either case.
    Sample sample() {
        Sample s{player->global_position(), player->velocity, player->aim().angle, player->aim().facing, false,
                 static_cast<int>(tree.nodes_in_group("walkers").size()),
                 static_cast<int>(mc->turn_machine()->state)};
        if (auto* rope = dynamic_cast<PilusRope*>(mc->weapon_host().active_tool())) s.roped = rope->attached;
        return s;
    }

    // The turn: walk, jump, aim down at the floor, shoot the rope and let go, take the walker,
    // fire it and blow it up while the world settles. With `keys` it is played on this machine's
    // keys; without, whatever the team's source hands over plays. A sample after every step.
    std::vector<Sample> play(bool keys) {
        const auto act = [&](const char* a, bool down) { tree.push_input(InputEvent::action_event(a, down)); };
        std::vector<Sample> out;
        for (int k = 0; k < 420; ++k) {
            if (keys) {
                // The turn begins with no key down, so the first press walks.
                if (k == 5) act("move_right", true);
                if (k == 35) act("move_right", false);
                if (k == 40) act("jump", true);
                if (k == 41) act("jump", false);
                if (k == 90) act("aim_down", true);
                if (k == 150) act("aim_down", false);
                if (k == 160) tree.push_input(InputEvent::key(key::NUM_1 + 4, true));
                // Four shots, each released one step later: 170 fires the rope, 220 lets it go,
                // 300 sends the walker out and 360 blows it up.
                if (k == 170 || k == 220 || k == 300 || k == 360) act("fire", true);
                if (k == 171 || k == 221 || k == 301 || k == 361) act("fire", false);
                // Up to three presses, ten steps apart, until culture_sheep is the selected
                // weapon. Once it is, the remaining presses are left out, so they can't move the
                // selection off it again.
                if ((k == 250 || k == 260 || k == 270) && mc->selected_weapon_id() != "culture_sheep")
                    tree.push_input(InputEvent::key(key::F1 + 4, true));
            }
            tree.step(1);
            out.push_back(sample());
        }
        return out;
    }
    std::vector<double> healths() const {
        std::vector<double> out;
        for (ZorpActor* z : mc->creatures()) out.push_back(z->health());
        return out;
    }
};

TEST(IntentRoad, ScriptedIntentsThroughTheSeamPlayATurnExactlyAsLocalKeysDo) {
    std::vector<Sample> by_keys;
    std::vector<PlayerIntent> script;
    std::vector<double> health_by_keys;
    {
        // The first run lives only inside this block. It is torn down, with its seeded random
        // sources and resource roots, before the replay sets up its own, so both matches start
        // from the same state. What the comparison needs is copied out first.
        RoadRun run;
        ASSERT_NE(run.player, nullptr);
        ASSERT_EQ(run.mc->steering_of(0), Steering::LOCAL);
        ASSERT_GT(run.mc->weapon_runtime().get_ammo(0, "culture_sheep"), 0);
        // Drops whatever team 0 took while the constructor was waiting for the turn, so that the
        // first recorded intent belongs to step 0 of play.
        run.taken.clear();
        by_keys = run.play(true);
        script = run.taken;
        health_by_keys = run.healths();
    }
    // The keys did what the script says.
    EXPECT_GT(by_keys[34].pos.x, by_keys[5].pos.x + 40.0) << "walked";
    // y grows downward, so a jump shows as a smaller y: sample 39 is the last before the key at
    // 40, and 46 is six steps into the jump.
    EXPECT_LT(by_keys[46].pos.y, by_keys[39].pos.y - 10.0) << "jumped";
    // Taken between the end of aiming at 150 and the weapon change at 160, so the angle is the one
    // that aim_down left behind.
    EXPECT_GT(by_keys[155].aim, 60.0) << "aimed at the floor";
    // -1 means not seen yet, and each variable keeps only the first step that fits. The two
    // endings count only after their beginning was seen; without that condition step 0, with no
    // rope and no walker, would pass for both. A rope held in samples 170 to 219 gives roped_at
    // 170 and let_go_at 220.
    int roped_at = -1, let_go_at = -1, walker_out = -1, walker_gone = -1;
    for (int k = 0; k < static_cast<int>(by_keys.size()); ++k) {
        if (by_keys[k].roped && roped_at < 0) roped_at = k;
        if (roped_at >= 0 && !by_keys[k].roped && let_go_at < 0) let_go_at = k;
        if (by_keys[k].walkers > 0 && walker_out < 0) walker_out = k;
        if (walker_out >= 0 && by_keys[k].walkers == 0 && walker_gone < 0) walker_gone = k;
    }
    EXPECT_EQ(roped_at, 170) << "the rope caught the floor";
    EXPECT_EQ(let_go_at, 220) << "fire let go of the rope";
    EXPECT_EQ(walker_out, 300) << "the walker went out";
    EXPECT_EQ(by_keys[305].state, static_cast<int>(TurnMachine::State::SETTLE));
    EXPECT_EQ(walker_gone, 360) << "fire blew the walker up while the world settled";

    // The same intents, fed through the seam the online bridge and replays use, and no key.
    RoadRun replay(/*first_team_fed=*/true);
    ASSERT_NE(replay.player, nullptr);
    // As in the first run, the log must start at step 0 of play for the last comparison to line
    // up.
    replay.taken.clear();
    // The whole script is queued at once. The queue hands out one intent a step, so each one
    // should reach the match on the same step of the turn as when it was recorded.
    for (const PlayerIntent& in : script) replay.mc->feed_intent(0, in);
    const std::vector<Sample> by_seam = replay.play(false);
    // The sizes must agree before the loop indexes both lists. The loop stops at the first step
    // that differs, because later steps would only repeat the consequences of that one.
    ASSERT_EQ(by_seam.size(), by_keys.size());
    for (std::size_t k = 0; k < by_keys.size(); ++k) ASSERT_EQ(by_seam[k], by_keys[k]) << "step " << k;
    EXPECT_EQ(replay.healths(), health_by_keys);
    // The intents must also come out of the seam unchanged, not merely lead to the same positions.
    EXPECT_EQ(replay.taken, script);
}

// A team steered from outside chooses a strike, marks its drop point and the strike falls, as a
// local player's choice and click do.
TEST(IntentRoad, AFedTeamMarksAStrikeAsAPlayerWould) {
    RoadRun run(/*first_team_fed=*/true);
    ASSERT_NE(run.player, nullptr);
    ASSERT_GT(run.mc->weapon_runtime().get_ammo(0, "air_strike"), 0);
    PlayerIntent choose;
    choose.weapon = "air_strike";
    run.mc->feed_intent(0, choose);
    run.tree.step(1);
    ASSERT_TRUE(run.mc->in_mark_mode());
    // A click during the mark's grace marks nothing.
    PlayerIntent click;
    click.mark = true;
    click.aim_point_set = true;
    // 400 to the right and 200 above the player. The point is computed once, so the second click
    // marks the same place even if the creature has moved meanwhile.
    click.aim_point = run.player->global_position() + Vec2{400.0, -200.0};
    run.mc->feed_intent(0, click);
    run.tree.step(1);
    EXPECT_TRUE(run.mc->in_mark_mode());
    // Twenty still intents for twenty steps use the queue up exactly, so the click fed next is
    // taken on the very next step, by then past the grace.
    for (int i = 0; i < 20; ++i) run.mc->feed_intent(0, PlayerIntent{});
    run.tree.step(20);
    run.mc->feed_intent(0, click);
    run.tree.step(1);
    EXPECT_FALSE(run.mc->in_mark_mode());
    EXPECT_NEAR(run.mc->aim_reticle_world().x, click.aim_point.x, 1e-9);
    EXPECT_EQ(run.mc->turn_machine()->state, TurnMachine::State::SETTLE);
    EXPECT_FALSE(run.tree.nodes_in_group("projectiles").empty());
}

// --- the weapon panel opens on its action ----------------------------------------------------------

TEST(WeaponPanelAction, EachBindingOfTheActionOpensAndClosesThePanel) {
    RoadRun run;
    ASSERT_NE(run.player, nullptr);
    MatchHUD* hud = MatchHUD::of(*run.mc);
    ASSERT_NE(hud, nullptr);
    struct Binding {
        const char* what;
        std::vector<InputEvent> press;
    };
    InputEvent pad_y;
    pad_y.type = InputEvent::Type::JoyButton;
    pad_y.button = joy::Y;
    pad_y.pressed = true;
    InputEvent pad_y_up = pad_y;
    pad_y_up.pressed = false;
    // A right click on the map, off the panel and every other control, open or closed.
    Vec2 at{-1.0, -1.0};
    hud->toggle_weapon_panel();
    // Walks a 40 px grid until a free point turns up; a negative x means none has. The panel is
    // open during the search, so the area it covers is ruled out. The spot 60 px to the right has
    // to be free too, because the drag at the end of the test is released there.
    for (double y = 120.0; y < 700.0 && at.x < 0.0; y += 40.0)
        for (double x = 40.0; x < 1260.0 && at.x < 0.0; x += 40.0)
            if (!hud->is_pointer_over_blocking_ui({x, y}) && !hud->is_pointer_over_blocking_ui({x + 60.0, y})) at = {x, y};
    hud->toggle_weapon_panel();
    ASSERT_GE(at.x, 0.0);
    const Binding bindings[] = {
        {"Tab", {InputEvent::key(key::TAB, true), InputEvent::key(key::TAB, false)}},
        {"a right click", {InputEvent::mouse_button(3, true, at), InputEvent::mouse_button(3, false, at)}},
        {"pad Y", {pad_y, pad_y_up}},
    };
    for (const Binding& b : bindings) {
        // The panel must start closed for each binding, since the same events are sent twice: the
        // first pass has to open it and the second to close it.
        ASSERT_FALSE(hud->weapon_panel_open()) << b.what;
        for (const InputEvent& e : b.press) run.tree.dispatch_input(e);
        EXPECT_TRUE(hud->weapon_panel_open()) << b.what;
        for (const InputEvent& e : b.press) run.tree.dispatch_input(e);
        EXPECT_FALSE(hud->weapon_panel_open()) << b.what;
    }
    // A right drag moves the camera and leaves the panel alone.
    run.tree.dispatch_input(InputEvent::mouse_button(3, true, at));
    // Press and release differ from the right click above only by the 60 px between them, and that
    // distance is what turns the click into a drag.
    run.tree.dispatch_input(InputEvent::mouse_button(3, false, at + Vec2{60.0, 0.0}));
    EXPECT_FALSE(hud->weapon_panel_open());
}

// --- the local producer -----------------------------------------------------------------------

TEST(LocalPlayerInput, AClickOnTheMapMarksItsPointAndAClickOnTheInterfaceDoesNot) {
    RoadRun run;
    ASSERT_NE(run.player, nullptr);
    MatchHUD* hud = MatchHUD::of(*run.mc);
    Vec2 on_button{-1.0, -1.0}, on_map{-1.0, -1.0};
    for (double y = 10.0; y < 710.0; y += 10.0)
        for (double x = 10.0; x < 1270.0; x += 10.0) {
            // Keeps the first hit of each kind on a 10 px grid; a coordinate still at -1 after the
            // loops means that kind was not found.
            if (on_button.x < 0.0 && hud->is_pointer_over_blocking_ui({x, y})) on_button = {x, y};
            if (on_map.x < 0.0 && !hud->is_pointer_over_blocking_ui({x, y})) on_map = {x, y};
        }
    ASSERT_GE(on_button.x, 0.0);
    ASSERT_GE(on_map.x, 0.0);
    // Sends press and release before a single step and returns the first intent taken in it. The
    // log is cleared first, so an earlier intent can't be mistaken for the click's. The lambda
    // returns a value and so can't use ASSERT; an empty log is reported and answered with a still
    // intent.
    const auto click = [&](Vec2 at) {
        run.taken.clear();
        run.tree.dispatch_input(InputEvent::mouse_button(1, true, at));
        run.tree.dispatch_input(InputEvent::mouse_button(1, false, at));
        run.tree.step(1);
        EXPECT_FALSE(run.taken.empty());
        return run.taken.empty() ? PlayerIntent{} : run.taken.front();
    };
    EXPECT_FALSE(click(on_button).mark);
    // The point under the click when it was made (the camera moves on).
    const Vec2 clicked = Viewport::of(run.tree).screen_to_world(on_map);
    const PlayerIntent on = click(on_map);
    EXPECT_TRUE(on.mark);
    EXPECT_TRUE(on.aim_point_set);
    EXPECT_EQ(on.aim_point, clicked);
    // A click is one step's: the next step has none.
    run.taken.clear();
    run.tree.step(1);
    ASSERT_FALSE(run.taken.empty());
    EXPECT_FALSE(run.taken.front().mark);
}

}  // namespace
}  // namespace zorps
