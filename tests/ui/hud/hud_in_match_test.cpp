// The HUD and this machine's player in a running headless match: what the cancel key, a held
// fire key across a turn change and the weapon panel do while the match plays on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/creature/zorp_look.hpp"
#include "ai/zorp_ai.hpp"
#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "sim/match/intent_source.hpp"
#include "tests/sim/match/match_fixture.hpp"
#include "ui/hud/name_plates.hpp"
#include "weapons/weapon_panel.hpp"

namespace zorps::testing {
namespace {

class HudInMatch : public MatchWorld {
protected:
    // A started local match on team 0's first turn. `second_local`: team 1 is a second person on
    // this machine's keys; otherwise it is steered from outside and does nothing unless fed.
    MatchController* play(bool second_local = false) {
        install_default_key_bindings(tree.extension<InputMap>());
        mc = start_local(2);
        run_start_up(mc);
        EXPECT_TRUE(mc->startup_finished());
        for (TeamRecord& t : MatchProbe::match_teams(*mc)) t.is_ai = false;
        MatchProbe::steering(*mc).choose(-1);
        if (ZorpAI* ai = ZorpAI::of(*mc)) ai->queue_free();
        for (Node* mine : tree.nodes_in_group("mines")) mine->queue_free();
        tm = mc->turn_machine();
        mc->events.shot_fired.connect(mc->handle(), [this](ZorpActor* z, const std::string&, double) {
            shots.push_back(z != nullptr ? z->team_id() : -1);
        });
        game->scene_change_requested.connect(game->handle(), [this](const std::string& path) { left_to = path; });
        for (int i = 0; i < 1200 && !team_up(0) && !team_up(1); ++i) tree.step(1);
        first = mc->active_creature() != nullptr ? mc->active_creature()->team_id() : -1;
        EXPECT_TRUE(team_up(first));
        other = 1 - first;
        if (!second_local) mc->set_team_intent_source(other, &mc->fed_intents());
        // The turn holds still while it is tested: its clock runs only when a test sets it going.
        tm->set_physics_process(false);
        return mc;
    }
    bool team_up(int team) const {
        const ZorpActor* z = mc->active_creature();
        return z != nullptr && z->team_id() == team && tm->state == TurnMachine::State::ACTIVE;
    }
    void press(std::int32_t code, bool down) { tree.push_input(InputEvent::key(code, down)); }
    void tap(std::int32_t code) {
        press(code, true);
        tree.step(1);
        press(code, false);
        tree.step(1);
    }

    MatchController* mc = nullptr;
    TurnMachine* tm = nullptr;
    int first = -1;
    int other = -1;
    std::vector<int> shots;
    std::string left_to;
};

// --- the cancel key ---------------------------------------------------------------------------

TEST_F(HudInMatch, EscapeClosesAnOpenStepAndOnlyThenLeavesTheMatch) {
    struct Case {
        const char* what;
        const char* weapon;  // chosen to open the step; empty: the weapon panel
    };
    const Case cases[] = {
        {"strike mark", "air_strike"},
        {"teleport mark", "mitosis_warp"},
        {"homing marking", "homing_antibody"},
        {"girder preview", "scaffold"},
        {"weapon panel", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play();
        MatchHUD* hud = MatchHUD::of(*mc);
        ASSERT_NE(hud, nullptr);
        const std::string weapon = c.weapon;
        const auto open = [&] {
            if (weapon.empty()) return hud->weapon_panel_open();
            return mc->in_mark_mode() || mc->weapon_host().active_tool() != nullptr;
        };
        if (weapon.empty()) tap(key::TAB);
        else testing::MatchProbe::on_weapon_selected(*mc, weapon);
        // Past every mark's grace, so the key is read as the player means it.
        tree.step(20);
        ASSERT_TRUE(open());
        tap(key::ESCAPE);
        ASSERT_TRUE(left_to.empty()) << "left for " << left_to;
        ASSERT_EQ(tree.current_scene(), mc);
        EXPECT_FALSE(open());
        EXPECT_FALSE(hud->strike_targeting());
        EXPECT_TRUE(team_up(first)) << "the turn goes on";
        tap(key::ESCAPE);
        EXPECT_EQ(left_to, Game::SCENE_MAIN_MENU);
        tree.step(2);
        left_to.clear();
        shots.clear();
    }
}

TEST_F(HudInMatch, EscapeWithALockedHomingTargetDropsTheTargetFirst) {
    play();
    testing::MatchProbe::on_weapon_selected(*mc, "homing_antibody");
    tree.step(20);
    ZorpActor* z = mc->active_creature();
    ASSERT_NE(z, nullptr);
    // A click on the map locks the target.
    const Vec2 at = Viewport::of(tree).world_to_screen(z->global_position() + Vec2{300.0, -120.0});
    tree.push_input(InputEvent::mouse_button(1, true, at));
    tree.push_input(InputEvent::mouse_button(1, false, at));
    tree.step(1);
    ASSERT_TRUE(mc->homing_armed());
    tap(key::ESCAPE);
    ASSERT_TRUE(left_to.empty()) << "left for " << left_to;
    EXPECT_FALSE(mc->homing_armed());
    tap(key::ESCAPE);
    EXPECT_EQ(left_to, Game::SCENE_MAIN_MENU);
}

// --- a charge the clock cuts off ------------------------------------------------------------------

TEST_F(HudInMatch, AChargeTheClockCutsOffNeverFiresInTheNextTurn) {
    for (const bool second_local : {false, true}) {
        SCOPED_TRACE(second_local ? "next team on the same keys" : "next team steered from outside");
        play(second_local);
        testing::MatchProbe::on_weapon_selected(*mc, "spore_bazooka");
        tree.step(1);
        press(key::SPACE, true);
        tree.step(30);
        ASSERT_TRUE(MatchProbe::input(*mc).charging());
        ASSERT_TRUE(MatchHUD::of(*mc)->charge_visible());
        // Fire is still held when the turn's last second runs out.
        tm->set_physics_process(true);
        tm->_time_remaining = 0.2;
        for (int i = 0; i < 1800 && !team_up(other); ++i) tree.step(1);
        ASSERT_TRUE(team_up(other));
        tm->set_physics_process(false);
        tree.step(5);
        EXPECT_TRUE(shots.empty()) << "a shot went off at the turn change";
        EXPECT_FALSE(MatchProbe::input(*mc).charging());
        EXPECT_FALSE(MatchHUD::of(*mc)->charge_visible());
        // Letting go in the next turn fires nothing either: that release charged nothing.
        press(key::SPACE, false);
        tree.step(5);
        EXPECT_TRUE(shots.empty()) << "the late release fired";
        EXPECT_TRUE(tree.nodes_in_group("projectiles").empty());
        // A fresh press and release in this turn fires this team's shot.
        if (second_local) {
            tap(key::SPACE);
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(shots.front(), other);
        }
        shots.clear();
    }
}

// --- the weapon panel -----------------------------------------------------------------------------

TEST_F(HudInMatch, AnOpenWeaponPanelShowsTheCountLeftAfterAShot) {
    play();
    // A weapon that goes off at the press, from a counted stock.
    const std::string id = "dynamite";
    const int team = mc->active_creature()->team_id();
    while (mc->weapon_runtime().get_ammo(team, id) >= 0 && mc->weapon_runtime().get_ammo(team, id) < 3)
        mc->weapon_runtime().grant(team, id);
    const int before = mc->weapon_runtime().get_ammo(team, id);
    ASSERT_GE(before, 3);
    testing::MatchProbe::on_weapon_selected(*mc, id);
    MatchHUD* hud = MatchHUD::of(*mc);
    hud->toggle_weapon_panel();
    ASSERT_TRUE(hud->weapon_panel_open());
    Button* button = hud->_weapons->weapon_button(id);
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->text().find("\u00d7" + std::to_string(before)), std::string::npos) << button->text();
    ASSERT_TRUE(testing::MatchProbe::fire_selected(*mc, mc->active_creature(), 1.0));
    const int after = mc->weapon_runtime().get_ammo(team, id);
    ASSERT_EQ(after, before - 1);
    tree.step(1);
    EXPECT_NE(button->text().find("\u00d7" + std::to_string(after)), std::string::npos) << button->text();
}

// --- name plates ------------------------------------------------------------------------------------

TEST_F(HudInMatch, NamePlatesOfCreaturesStandingCloseDoNotOverlapAndGrowWhenZoomedOut) {
    play();
    auto* plates = MatchHUD::of(*mc)->get_node<NamePlates>(NamePlates::NAME);
    ASSERT_NE(plates, nullptr);
    std::vector<ZorpActor*> zorps;
    for (ZorpActor* z : mc->creatures())
        if (z->is_alive()) zorps.push_back(z);
    ASSERT_GE(zorps.size(), 4u);
    const auto overlapping = [&] {
        int n = 0;
        for (std::size_t i = 0; i < zorps.size(); ++i)
            for (std::size_t j = i + 1; j < zorps.size(); ++j)
                if (ZorpLook::of(*zorps[i])->plate_rect().intersects(ZorpLook::of(*zorps[j])->plate_rect())) ++n;
        return n;
    };
    // Four creatures shoulder to shoulder, and one on another's head.
    const Vec2 at{1800.0, 300.0};
    zorps[0]->set_global_position(at);
    zorps[1]->set_global_position(at + Vec2{30.0, 0.0});
    zorps[2]->set_global_position(at + Vec2{60.0, 4.0});
    zorps[3]->set_global_position(at + Vec2{10.0, -30.0});
    for (const double zoom : {1.06, 0.6, 0.38}) {
        SCOPED_TRACE(zoom);
        plates->arrange(zoom);
        EXPECT_EQ(overlapping(), 0);
        // Text that reads 12 px at the normal zoom keeps that size on screen, within the cap.
        const double scale = std::min(NamePlates::MAX_SCALE, std::max(1.0, 1.0 / zoom));
        for (const ZorpActor* z : zorps) EXPECT_DOUBLE_EQ(ZorpLook::of(*z)->plate_scale(), scale);
        if (zoom < 1.0) {
            EXPECT_GE(12.0 * zoom * ZorpLook::of(*zorps[0])->plate_scale(), 9.0);
        }
    }
    // Apart again: every plate back on its creature's head.
    for (std::size_t i = 0; i < zorps.size(); ++i) zorps[i]->set_global_position(at + Vec2{300.0 * i, 0.0});
    plates->arrange(1.06);
    for (const ZorpActor* z : zorps) EXPECT_DOUBLE_EQ(ZorpLook::of(*z)->plate_lift(), 0.0);
    // The parts follow: the badge sits inside the plate's box.
    Node2D* badge = ZorpLook::of(*zorps[1])->part("NameBadge");
    ASSERT_NE(badge, nullptr);
    ZorpLook::of(*zorps[1])->set_plate_layout(40.0, 2.0);
    const Rect2 box = ZorpLook::of(*zorps[1])->plate_rect();
    const Vec2 badge_top_left = badge->global_transform().xform(Vec2{-40.0, -74.0});
    EXPECT_TRUE(box.grow(0.5).has_point(badge_top_left)) << badge_top_left.x << "," << badge_top_left.y;
}

}  // namespace
}  // namespace zorps::testing
