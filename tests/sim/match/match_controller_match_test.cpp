/*
 * Runs whole matches through MatchController, from start-up to the results card, and checks the
 * order of events as well as the outcome. A test usually starts a match, steps it through its
 * start-up and then reads the terrain, the turn machine, the camera or the HUD. The controller
 * reports each start-up stage by name through its trace, and the tests look those names up in the
 * steps list to see which path was taken. Others leave the match part way, feed it a cached map,
 * or enter it online or asynchronously. The scene tree owns the match, so pointers into it are
 * good only until the scene changes.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/zorp_ai.hpp"
#include "engine/core/random.hpp"
#include "engine/input/keys.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "match_fixture.hpp"
#include "services/screens.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_themes.hpp"
#include "tests/support/synthetic_terrain.hpp"
#include "ui/hud/result_card.hpp"
#include "visual/aim_reticle.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"

namespace zorps {
namespace {

using testing::FakeWindow;
using testing::MatchProbe;
using testing::MatchWorld;

// Tells whether a start-up stage was reported, matching the whole name.
bool has(const std::vector<std::string>& steps, const std::string& s) {
    return std::find(steps.begin(), steps.end(), s) != steps.end();
}

// json::array keeps the outer list an array, while the inner braces turn into objects because each
// of their entries is a pair led by a string. Both teams are marked as human.
nlohmann::json two_online_teams() {
    return nlohmann::json::array(
        {{{"id", 1}, {"name", "Host"}, {"zorp_names", {"h1", "h2", "h3"}}, {"is_ai", false}},
         {{"id", 2}, {"name", "Guest"}, {"zorp_names", {"g1", "g2", "g3"}}, {"is_ai", false}}});
}

class MatchRun : public MatchWorld {
protected:
    // TearDown runs before any member is destroyed. The window belongs to this class and so is
    // destroyed before the tree in the base class; detaching it here keeps the tree from holding a
    // pointer to it.
    void TearDown() override { tree.set_window(nullptr); }
    // Outlives every step of the test, so the tree never holds a dangling window.
    FakeWindow window;
};

// --- random draws ------------------------------------------------------------------------------

TEST_F(MatchRun, MatchStreamDrawsThemeLayoutWeatherSaltWindThenSpawnSpotsInThatOrder) {
    struct Row {
        const char* theme;  // "" makes the start-up draw one
        int teams;
    };
    // The rows cover the different paths through the draws: a given theme costs no draw, a missing
    // one costs a draw at the very start, and three teams bring in the islands roll and the mixed
    // spawn spots.
    for (const Row row : {Row{"classic", 2}, Row{"", 2}, Row{"cake", 3}}) {
        SCOPED_TRACE(std::string(row.theme) + " " + std::to_string(row.teams));
        // The layout remembered from the row before must not sway this row's pick.
        game->last_layout_id.clear();
        MatchController* mc = start_local(row.teams, "sides", row.theme);
        // Where each creature was put, before physics may slide it down a slope.
        std::map<const Node*, double> spawn_x;
        // Replaces the fixture's trace, so it has to record the steps itself as well as note the
        // positions.
        mc->_trace = [this, mc, &spawn_x](std::string_view step) {
            steps.emplace_back(step);
            if (step == "spawned")
                for (const ZorpActor* z : mc->creatures()) spawn_x[z] = z->position().x;
        };
        run_start_up(mc);
        ASSERT_TRUE(mc->startup_finished());

        // Repeats the start-up's draws on a fresh generator with the same seed. Each draw moves r
        // on, so the order of the statements below is itself the expectation: one draw added,
        // dropped or swapped in the controller shifts everything that comes after it.
        RandomNumberGenerator r(MatchProbe::crate_rng(*mc).seed());
        std::string theme = row.theme;
        if (theme.empty()) theme = MapThemes::pick_random(r);
        EXPECT_EQ(game->current_map_theme, theme);
        LayoutRecord layout = MapLayouts::pick(r, true, false, "", "any");
        // The conditions run left to right, so randf is drawn only with three or more teams and a
        // twin layout, a layout without a mode counting as twin. The two-team rows must not draw
        // here, or their weather and spawns would no longer match.
        if (row.teams >= 3 && layout.island_mode.value_or("twin") == "twin" && r.randf() < 0.55) {
            const LayoutRecord islands = MapLayouts::pick(r, true, false, layout.id, "islands");
            if (!islands.empty()) layout = islands;
        }
        EXPECT_EQ(game->last_layout_id, layout.id);
        const std::string weather = MapLayouts::pick_weather(r, MapThemes::get_theme(theme).weather_bias);
        EXPECT_EQ(mc->weather()->kind, WeatherFX::kind_from_name(weather));
        // The values of these two draws don't matter here; they are taken only to bring r to the
        // place where the spawn spots begin.
        r.randi();  // the salt of the offline re-seed
        r.randi();  // the opening wind, rolled before anyone stands on the terrain

        const auto zorps = mc->creatures();
        if (row.teams == 2) {
            // Both calls draw from r, so the left side has to be picked before the right.
            const auto left = mc->terrain()->pick_exciting_spawn_xs(4, false, r);
            const auto right = mc->terrain()->pick_exciting_spawn_xs(4, true, r);
            ASSERT_EQ(zorps.size(), 8u);
            std::size_t li = 0, ri = 0;
            for (const ZorpActor* z : zorps) {
                const bool on_right = z->team_id() != 0;
                const auto& xs = on_right ? right : left;
                std::size_t& i = on_right ? ri : li;
                // Each side counts its own creatures, so the order in which the teams appear
                // doesn't matter. With fewer spots than creatures the last one is shared: given
                // three spots, the fourth creature has i = 3 and uses xs[2].
                const double x = mc->terrain()->find_dry_spawn_x(xs[std::min(i, xs.size() - 1)], on_right);
                ++i;
                EXPECT_NEAR(spawn_x[z], x, 1.0) << z->zorp_name();
            }
        } else {
            // Three teams of three make nine spots, handed out in the order of the creature list.
            const auto spots = mc->terrain()->pick_mixed_spawn_spots(9, r, false, 0.0, 0.1);
            ASSERT_EQ(zorps.size(), 9u);
            for (std::size_t i = 0; i < zorps.size(); ++i)
                EXPECT_NEAR(spawn_x[zorps[i]], spots[std::min(i, spots.size() - 1)].x, 1.0) << i;
        }
        // The trace refers to spawn_x, which ends with this pass of the loop, so the match has to
        // be gone before then.
        tree.change_scene(std::make_unique<Node>("Between"));
        tree.step(1);
        steps.clear();
    }
}

// --- turns -------------------------------------------------------------------------------------

TEST_F(MatchRun, TurnsGoRoundTheTeamsOnTheClock) {
    MatchController* mc = start_local(2);
    game->match_terms->turn_time = 3;
    run_start_up(mc);
    ASSERT_TRUE(mc->startup_finished());
    TurnMachine* tm = mc->turn_machine();
    ASSERT_NE(tm, nullptr);
    ASSERT_EQ(tm->state, TurnMachine::State::ACTIVE);
    EXPECT_DOUBLE_EQ(tm->turn_time, 3.0);

    // The computer plays its turns with no ammo at all: its shots are refused, so every turn
    // runs out on the clock and nobody is hurt.
    for (const TeamRecord& team : mc->match_teams()) {
        if (!team.is_ai) continue;
        // Every weapon is emptied, because any one left with ammo could end a turn early or hurt
        // somebody and upset the count of turns.
        for (const WeaponRecord& w : weapons->by_id()) mc->weapon_runtime().ammo_by_team[team.id].set(w.id, 0);
    }
    // The first turn began before the signal is connected, so its creature is put in by hand.
    std::vector<const ZorpActor*> order{mc->active_creature()};
    tm->turn_started.connect([&order](Node* n) { order.push_back(dynamic_cast<ZorpActor*>(n)); });
    // The computer's turns are played by its opponent: count the turns it took up.
    int computer_turns = 0;
    bool was_running = false;
    // 26 s at 60 steps a second, with turns of 3 s each.
    for (int f = 0; f < 26 * 60; ++f) {
        tree.step(1);
        const bool running = ZorpAI::of(*mc)->is_running();
        // Counts only the change from idle to running, so a turn that keeps the computer busy for
        // many steps counts once.
        if (running && !was_running) ++computer_turns;
        was_running = running;
    }

    ASSERT_GE(order.size(), 6u);
    std::map<int, std::vector<std::string>> by_team;
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(order[i], nullptr);
        if (i > 0) {
            // Two turns in a row must never belong to the same team. With two teams this means
            // strict alternation, so the six turns required above include three for each side.
            EXPECT_NE(order[i]->team_id(), order[i - 1]->team_id()) << "turn " << i;
        }
        by_team[order[i]->team_id()].push_back(order[i]->zorp_name());
    }
    const std::vector<std::string> blaze{"Blaze", "Ember", "Crimson", "Flare"};
    const auto& humans = by_team[0];
    // The team's creatures take turns in a fixed order and then start again: the fifth human turn
    // has i = 4, and 4 % 4 = 0 expects Blaze once more.
    for (std::size_t i = 0; i < humans.size(); ++i) EXPECT_EQ(humans[i], blaze[i % 4]);
    EXPECT_GE(computer_turns, 3);
    EXPECT_TRUE(logged("I/spawn live_zorps=8 active="));
    EXPECT_TRUE(logged("I/turn turn 2: "));
    // Each turn's line names who steers it.
    for (const TeamRecord& team : mc->match_teams())
        EXPECT_TRUE(logged(" of " + team.name + (team.is_ai ? " (computer)" : " (local)"))) << team.name;
}

TEST_F(MatchRun, TheComputerThinksThenAimsAndFiresItsTurn) {
    game->local_ai_difficulty = 7;
    MatchController* mc = start_local(2);
    run_start_up(mc);
    ASSERT_TRUE(mc->startup_finished());
    TurnMachine* tm = mc->turn_machine();
    ASSERT_NE(tm, nullptr);
    // Hand the turn on until the computer's team plays.
    bool handed_on = false;
    // Skips human turns until the computer is up. Each pass waits at most 1200 steps for the next
    // turn, and four passes at most are made, so a stuck match fails at the assertions below and
    // doesn't hang.
    for (int i = 0; i < 4 && mc->active_creature() != nullptr && !testing::MatchProbe::team_is_ai(*mc, mc->active_creature()->team_id()); ++i) {
        handed_on = true;
        tm->skip_turn();
        for (int f = 0; f < 1200 && tm->state != TurnMachine::State::ACTIVE; ++f) tree.step(1);
    }
    const ZorpActor* cpu = mc->active_creature();
    ASSERT_NE(cpu, nullptr);
    ASSERT_TRUE(testing::MatchProbe::team_is_ai(*mc, cpu->team_id()));
    // The opponent takes over at the end of the frame the turn began in, its first banner over
    // the turn's own.
    ZorpAI* ai = ZorpAI::of(*mc);
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ai->is_running());
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "THINKING\u2026") << "handed on: " << handed_on;
    EXPECT_EQ(mc->steering_of(cpu->team_id()), Steering::COMPUTER) << "steered by its pad";
    EXPECT_TRUE(cpu->input_enabled());

    // Level 7 plays as 5: at most 0.4 s of thinking (level 1 thinks 1.25 s or more) before it
    // looks toward its enemy.
    const double began = tree.now();
    // The angle is compared exactly, since it stays untouched until the computer starts to aim.
    // The wait is cut off at 1.2 s, below the 1.25 s that level 1 needs at the least, and the
    // limit after it allows two steps beyond 0.4 s, about 0.433 s in all.
    const double pose = cpu->aim().angle;
    while (cpu->aim().angle == pose && tree.now() - began < 1.2) tree.step(1);
    EXPECT_LE(tree.now() - began, 0.4 + 2.0 / 60.0);
    // Then the weapon is named and fired, and the shot ends the turn's action.
    bool named = false;
    for (int f = 0; f < 12 * 60 && tm->state == TurnMachine::State::ACTIVE; ++f) {
        tree.step(1);
        // rfind with position 0 tests for a prefix. The flag stays set once the banner was seen,
        // because later banners may replace it before the loop ends.
        named = named || MatchHUD::of(*mc)->banner_text().rfind("FIRING \u00b7 ", 0) == 0;
    }
    EXPECT_TRUE(named);
    EXPECT_NE(tm->state, TurnMachine::State::ACTIVE) << "the shot moved the turn on";
    for (int f = 0; f < 1800 && tm->state != TurnMachine::State::ACTIVE; ++f) tree.step(1);
    EXPECT_FALSE(ai->is_running());
    ASSERT_NE(mc->active_creature(), nullptr);
    EXPECT_FALSE(testing::MatchProbe::team_is_ai(*mc, mc->active_creature()->team_id()));
}

// The computer opponent's homing pick and a player's confirmed mark both land here.
TEST_F(MatchRun, ArmingAHomingMarkLocksItInsideTheWorld) {
    MatchController* mc = start_local(2);
    run_start_up(mc);
    ASSERT_TRUE(mc->startup_finished());
    ZorpActor* active = mc->active_creature();
    ASSERT_NE(active, nullptr);
    // Controls are taken away first, so that finding them enabled at the end proves arming the
    // mark gave them back.
    active->enable_input(false);
    MatchAiming& aim = testing::MatchProbe::aiming(*mc);
    // Puts the match into marking by hand, flag and HUD together, so that arming has both to undo.
    testing::MatchProbe::homing_marking(*mc) = true;
    MatchHUD::of(*mc)->set_strike_targeting(true);

    // The target lies outside the world on both axes and is pulled to 20 px inside its edges: x
    // goes from -50 to 20, and y from 5000 to the world's height less 20. The stored target, the
    // reported reticle position and the node on screen must all agree on that point.
    mc->arm_homing_target({-50.0, 5000.0});
    const Vec2 clamped{20.0, world.y - 20.0};
    EXPECT_EQ(aim.homing_target(), clamped);
    EXPECT_EQ(mc->aim_reticle_world(), clamped);
    EXPECT_TRUE(aim.homing_armed());
    EXPECT_FALSE(aim.homing_marking());
    ASSERT_NE(testing::MatchProbe::reticle_node(*mc), nullptr);
    EXPECT_TRUE(testing::MatchProbe::reticle_node(*mc)->visible());
    EXPECT_EQ(testing::MatchProbe::reticle_node(*mc)->style, AimReticle::Style::HOMING);
    EXPECT_EQ(testing::MatchProbe::reticle_node(*mc)->position(), clamped);
    EXPECT_FALSE(MatchHUD::of(*mc)->strike_targeting());
    // A human or a computer turn gets its controls back.
    EXPECT_TRUE(active->input_enabled());
}

TEST_F(MatchRun, TheMatchBannerReplacesTheFirstTurnsBanner) {
    MatchController* mc = start_local(2);
    // Read as the start-up ends: a computer that plays first puts its own banner up at the end
    // of that frame.
    std::string banner;
    mc->_trace = [mc, &banner](std::string_view step) {
        if (step == "done" && MatchHUD::of(*mc) != nullptr) banner = MatchHUD::of(*mc)->banner_text();
    };
    run_start_up(mc);
    ASSERT_TRUE(MatchHUD::of(*mc));
    EXPECT_EQ(banner.rfind("FIGHT!  \u00b7  ", 0), 0u) << banner;
    EXPECT_EQ(banner, "FIGHT!  \u00b7  " + MatchHUD::of(*mc)->map_theme_label());
    EXPECT_NE(MatchHUD::of(*mc)->map_theme_label().find("Classic Islands  \u00b7  "), std::string::npos);
    EXPECT_TRUE(MatchHUD::of(*mc)->ammo_provider());
    EXPECT_EQ(MatchHUD::of(*mc)->ammo_provider()("spore_bazooka"), -1);
}

TEST_F(MatchRun, EveryLayerSharesTheTerrainsWaterLine) {
    MatchController* mc = start_local(2);
    run_start_up(mc);
    ASSERT_TRUE(mc->terrain());
    const double water = mc->terrain()->water_line_y;
    ASSERT_TRUE(mc->water_plane());
    // One terrain value has to reach the water plane, the weather and each creature; a layer with
    // a different line would show or drown at the wrong height.
    EXPECT_DOUBLE_EQ(mc->water_plane()->water_line_y, water);
    EXPECT_DOUBLE_EQ(mc->weather()->water_line_y, water);
    for (const ZorpActor* z : mc->creatures()) EXPECT_DOUBLE_EQ(z->water_line_y(), water);
}

// --- the reveal --------------------------------------------------------------------------------

TEST_F(MatchRun, WithADisplayTheRevealDropsEveryoneAndToursTheTeams) {
    // The window has to be set before the match starts, since the reveal is the path taken with a
    // display.
    tree.set_window(&window);
    MatchController* mc = start_local(2);
    // Where everyone stands when the drop wait ends (the tour that follows gives them time to
    // slide down a slope).
    // Nobody hangs more than 24 px above the floor it was meant for, unless it was put on the
    // surface of its column.
    int landed = 0;
    std::string banner;  // as the start-up ends, before a computer that plays first puts up its own
    mc->_trace = [this, mc, &landed, &banner](std::string_view step) {
        steps.emplace_back(step);
        if (step == "done" && MatchHUD::of(*mc) != nullptr) banner = MatchHUD::of(*mc)->banner_text();
        if (step != "drops_landed") return;
        for (const ZorpActor* z : mc->creatures()) {
            ++landed;
            // The default of true makes a missing flag fail just like one that was never cleared.
            EXPECT_FALSE(z->get_meta<bool>("intro_drop", true)) << z->zorp_name();
            const double foot = z->position().y + 18.0;
            const double floor = z->get_meta<double>("spawn_floor_y", 0.0);
            const double surface = mc->terrain()->surface_y_at(z->position().x);
            // y grows downward and the feet are 18 px below the position. With its floor at 400, a
            // creature passes with its feet at 375.5 or lower; the half pixel is slack on the 24
            // px limit. One placed higher passes only if its feet are within 2 px of the surface
            // in its column.
            EXPECT_TRUE(foot >= floor - 24.5 || std::abs(foot - surface) <= 2.0)
                << z->zorp_name() << " foot " << foot << " floor " << floor << " surface " << surface;
        }
    };
    run_start_up(mc, 3000);
    ASSERT_TRUE(mc->startup_finished());
    EXPECT_TRUE(has(steps, "reveal"));
    EXPECT_FALSE(has(steps, "drops_seated"));
    // The position checks sit inside the trace and would pass unnoticed if it never ran. Eight
    // proves that the stage was reported once, with every creature looked at.
    EXPECT_EQ(landed, 8);
    for (const ZorpActor* z : mc->creatures()) {
        EXPECT_FALSE(z->get_meta<bool>("intro_drop", true)) << z->zorp_name();
        EXPECT_TRUE(z->can_drown());
    }
    ASSERT_TRUE(mc->camera());
    EXPECT_TRUE(mc->camera()->is_processing());
    EXPECT_FALSE(mc->camera()->user_zoom_locked);
    EXPECT_EQ(banner.rfind("FIGHT!  \u00b7  ", 0), 0u) << banner;
}

TEST_F(MatchRun, TourPansTakeDistanceOver700Seconds) {
    MatchController* mc = start_local(2);
    run_start_up(mc);
    CameraFX* cam = mc->camera();
    ASSERT_NE(cam, nullptr);
    // The camera and the turn machine would otherwise go on working during the pan and could move
    // the view as well.
    cam->set_process(false);
    mc->turn_machine()->set_process(false);
    // The frame step directs the camera every frame; the pan alone moves it here.
    mc->set_process(false);
    struct Row {
        double distance;
        int frames;
    };
    for (const Row row : {Row{1400.0, 60}, Row{100.0, 27}}) {
        cam->set_position(Vec2{500.0, 400.0});
        // The long pan would take 1400 / 700 = 2 s and is cut to 1.0 s, which is 60 frames; the
        // short one would take about 0.14 s and is raised to 0.45 s, which is 27 frames.
        const double duration = std::clamp(row.distance / MatchController::TOUR_SPEED, 0.45, 1.0);
        mc->start(testing::MatchProbe::camera_pan_to(*mc, Vec2{500.0 + row.distance, 400.0}, 1.14, duration));
        // Two frames before its time the pan must still be short of the goal, and two frames after
        // it must have arrived, so a pan that is too quick fails as well as one that is too slow.
        tree.step(row.frames - 2);
        EXPECT_LT(cam->position().x, 500.0 + row.distance - 0.01);
        tree.step(4);
        EXPECT_NEAR(cam->position().x, 500.0 + row.distance, 1e-6);
        EXPECT_DOUBLE_EQ(cam->zoom(), 1.14);
    }
}

// --- leaving -------------------------------------------------------------------------------------

TEST_F(MatchRun, LeavingMidStartUpNeverResumesIntoTheFreedScene) {
    tree.set_window(&window);
    // The counts spread the moment of leaving over the whole start-up, close together at first and
    // then wider, beginning with a match that was never stepped.
    for (const int frames : {0, 1, 2, 3, 4, 8, 40, 120, 300, 600}) {
        SCOPED_TRACE(frames);
        steps.clear();
        MatchController* mc = start_local(2);
        const NodeRef<MatchController> ref(mc);
        tree.step(frames);
        // Read before the scene changes, because mc points to a destroyed node afterwards. The
        // NodeRef is what can still be asked, and it turns false once the node is gone.
        const bool finished = mc->startup_finished();
        tree.change_scene(std::make_unique<Node>("Elsewhere"));
        tree.step(1);
        EXPECT_FALSE(ref) << "the match scene is gone";
        const std::size_t seen = steps.size();
        // 900 more steps give any wait left over from the start-up time to run out; one that
        // resumed would add a step to the list.
        tree.step(900);
        EXPECT_EQ(steps.size(), seen) << "nothing of the start-up ran after leaving";
        // By the longer counts the start-up may have ended normally, and then "done" is rightly in
        // the list.
        if (!finished) {
            EXPECT_FALSE(has(steps, "done"));
        }
    }
}

TEST_F(MatchRun, LeavingDuringHandPlacementEndsIt) {
    MatchController* mc = start_local(2, "pick");
    const NodeRef<MatchController> ref(mc);
    tree.step(30);
    ASSERT_TRUE(MatchProbe::spawning(*mc).placing());
    tree.change_scene(std::make_unique<Node>("Elsewhere"));
    tree.step(60);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(has(steps, "done"));
}

TEST_F(MatchRun, EveryoneLostDuringTheRevealIsRescuedAndTheTurnsStillStart) {
    tree.set_window(&window);
    MatchController* mc = start_local(2);
    for (int i = 0; i < 900 && !has(steps, "reveal"); ++i) tree.step(1);
    ASSERT_TRUE(has(steps, "reveal"));
    // Everyone is killed after the reveal has begun but before the turns start, so the rest of the
    // start-up finds no living creature to give a turn to.
    for (ZorpActor* z : mc->creatures()) z->take_damage(1000.0);
    ASSERT_EQ(testing::MatchProbe::living_zorp_count(*mc), 0);
    run_start_up(mc, 2400);
    ASSERT_TRUE(mc->startup_finished());
    EXPECT_TRUE(logged("W/spawn rescue: zero living zorps"));
    EXPECT_EQ(testing::MatchProbe::living_zorp_count(*mc), 8);
    // Eight and not sixteen: the replacements take the place of the dead and are not added to
    // them.
    EXPECT_EQ(mc->creatures().size(), 8u) << "the lost creatures left the match";
    ASSERT_TRUE(mc->turn_machine());
    const ZorpActor* active = mc->active_creature();
    ASSERT_NE(active, nullptr) << "the respawned creatures take the turns";
    EXPECT_TRUE(active->is_alive());
    EXPECT_EQ(mc->turn_machine()->state, TurnMachine::State::ACTIVE);
    EXPECT_TRUE(logged("I/spawn live_zorps=8 active="));
}

TEST_F(MatchRun, PauseLeavesForTheMainMenuAtAnyMoment) {
    start_local(2);
    tree.step(1);
    tree.dispatch_input(InputEvent::action_event("pause_game", true));
    // The mode changes as soon as the event is dispatched, while the new screen is looked up only
    // after another step.
    EXPECT_EQ(game->mode, Game::Mode::MENU);
    tree.step(1);
    auto* shown = dynamic_cast<PlaceholderScreen*>(tree.current_scene());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->screen_path(), "scenes/menus/main_menu");
}

TEST_F(MatchRun, TabOpensAndClosesTheWeaponPanelInTheRetreatButNotWhileSettling) {
    MatchController* mc = start_local(2);
    run_start_up(mc);
    TurnMachine* tm = mc->turn_machine();
    ASSERT_NE(tm, nullptr);
    MatchHUD* hud = MatchHUD::of(*mc);
    ASSERT_NE(hud, nullptr);
    // In the retreat the key works whoever's turn it is; while the world settles it does not.
    tm->state = TurnMachine::State::SETTLE;
    tree.dispatch_input(InputEvent::key(key::TAB, true));
    EXPECT_FALSE(hud->weapon_panel_open());
    tm->state = TurnMachine::State::RETREAT;
    tree.dispatch_input(InputEvent::key(key::TAB, true));
    EXPECT_TRUE(hud->weapon_panel_open());
    tree.dispatch_input(InputEvent::key(key::TAB, true, true));  // a repeat does nothing
    EXPECT_TRUE(hud->weapon_panel_open());
    tree.dispatch_input(InputEvent::key(key::TAB, true));
    EXPECT_FALSE(hud->weapon_panel_open());
}

TEST_F(MatchRun, TheEndShowsTheResultsCardAndContinueLeaves) {
    MatchController* mc = start_local(2);
    run_start_up(mc);
    // Ends the match directly with the local team as winner, which is the case that gives the
    // VICTORY title; no fight has to be played.
    testing::MatchProbe::on_match_over(*mc, testing::MatchProbe::local_player_team_id(*mc));
    const ResultCard* card = MatchHUD::of(*mc)->result_card();
    EXPECT_TRUE(card->visible());
    EXPECT_EQ(card->title()->text(), "VICTORY");
    EXPECT_EQ(card->subtitle()->text(), testing::MatchProbe::team_name(*mc, testing::MatchProbe::local_player_team_id(*mc)) + " wins the match!");
    EXPECT_TRUE(card->continue_button()->has_focus());
    EXPECT_EQ(MatchHUD::of(*mc)->active_name(), "VICTORY");
    card->continue_button()->press();
    EXPECT_EQ(game->mode, Game::Mode::MENU);
}

TEST_F(MatchRun, TheEliminationCardComesAndGoesWithWatching) {
    // With three teams, two are still in the match after one is out, so there is something left to
    // watch.
    MatchController* mc = start_local(3);
    run_start_up(mc);
    testing::MatchProbe::show_local_elimination_card(*mc);
    const ResultCard* card = MatchHUD::of(*mc)->result_card();
    EXPECT_TRUE(card->visible());
    EXPECT_EQ(card->title()->text(), "YOUR TEAM IS OUT");
    EXPECT_TRUE(card->watch_button()->has_focus());
    static_cast<MatchViewHost*>(mc)->watch_after_elimination();
    EXPECT_FALSE(card->visible());
}

// --- pre-baked maps --------------------------------------------------------------------------------

class MatchPrebaked : public MatchWorld {
protected:
    // The base SetUp has to run first because it provides the pool whose cache folder is used
    // here. The map is stored before any match starts: 1800 by 450 pixels with its water line at
    // row 350.
    void SetUp() override {
        MatchWorld::SetUp();
        cached = testing::flat_terrain_image(1800, 450, 250);
        ASSERT_TRUE(MapPool::save_baked(cached, 350.0, "twin_shores", pool->cache_dir(), "cache_1_twin_shores"));
    }
    // Only prepares the game's state; the match itself starts with enter_match. Seed, theme,
    // layout, weather and teams are all given, so two calls with the same seed describe the same
    // match.
    void go_online(std::uint64_t seed) {
        game->mode = Game::Mode::LOBBY;
        game->is_online = true;
        game->online_match_config = {{"seed", seed},          {"scheme_id", "intermediate"},
                                     {"map_theme", "classic"}, {"layout_id", "twin_shores"},
                                     {"weather", "snow"},      {"teams", two_online_teams()}};
    }
    Image cached;
};

TEST_F(MatchPrebaked, AnOfflineMatchTakesTheCachedMapWithItsWaterLineScaled) {
    MatchController* mc = start_local(2);
    run_start_up(mc);
    ASSERT_TRUE(has(steps, "prebaked"));
    EXPECT_FALSE(has(steps, "terrain_generated"));
    ASSERT_TRUE(mc->terrain() && mc->terrain()->has_image());
    EXPECT_EQ(mc->terrain()->width(), 3600);
    EXPECT_EQ(mc->terrain()->height(), 900);
    // Both sides are doubled by nearest-pixel scaling, so the comparison can be exact, pixel for
    // pixel.
    EXPECT_EQ(*mc->terrain()->image(), cached.resized_nearest(3600, 900));
    // 350 of 450 rows is 700 of 900: the water stays where it was against the land.
    EXPECT_DOUBLE_EQ(mc->terrain()->water_line_y, 700.0);
    EXPECT_DOUBLE_EQ(mc->water_plane()->water_line_y, 700.0);
    EXPECT_TRUE(logged("I/map prebaked cache_1_twin_shores layout=twin_shores (cache)"));
    EXPECT_EQ(mc->terrain()->layout_profile.id, "twin_shores");
}

TEST_F(MatchPrebaked, OnlinePeersBuildTheirTerrainFromTheSharedSeedOnly) {
    go_online(4242);
    MatchController* mc = enter_match();
    run_start_up(mc);
    ASSERT_TRUE(mc->startup_finished());
    // The cached map has the very layout asked for and still must not be used: another peer may
    // not have it, and the two would then stand on different ground.
    EXPECT_FALSE(has(steps, "prebaked"));
    EXPECT_TRUE(has(steps, "terrain_generated"));
    ASSERT_TRUE(mc->terrain() && mc->terrain()->has_image());
    // Copied, because the terrain that holds the image is destroyed with the first match.
    const Image first = *mc->terrain()->image();
    EXPECT_NE(first, cached.resized_nearest(3600, 900));
    EXPECT_EQ(mc->terrain()->layout_profile.id, "twin_shores");
    EXPECT_EQ(mc->weather()->kind, WeatherFX::Kind::SNOW);
    EXPECT_EQ(mc->match_teams().size(), 2u);

    // Another peer with the same configuration builds the very same ground.
    tree.change_scene(std::make_unique<Node>("Between"));
    tree.step(1);
    go_online(4242);
    steps.clear();
    MatchController* again = enter_match();
    run_start_up(again);
    ASSERT_TRUE(again->terrain() && again->terrain()->has_image());
    EXPECT_EQ(*again->terrain()->image(), first);
}

TEST_F(MatchRun, AnAsynchronousMatchThatCannotLoadGoesBackToItsList) {
    game->mode = Game::Mode::ASYNC;
    game->async_match_uid.clear();
    ::testing::internal::CaptureStderr();
    // The failure comes within this call, before the tree is stepped, so the error output is
    // captured around it alone.
    enter_match();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Async match failed to load"), std::string::npos);
    EXPECT_TRUE(has(steps, "mode_failed"));
    // Loading fails before the seeds stage, so nothing of the match proper was begun when it turns
    // back to the list.
    EXPECT_FALSE(has(steps, "seeds"));
    tree.step(1);
    auto* shown = dynamic_cast<PlaceholderScreen*>(tree.current_scene());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->screen_path(), "scenes/menus/async_select");
}

}  // namespace
}  // namespace zorps
