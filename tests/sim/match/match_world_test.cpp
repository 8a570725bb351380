#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/zorp_ai.hpp"
#include "engine/core/random.hpp"
#include "match_fixture.hpp"
#include "sim/fx/vfx/speech_bubble.hpp"
#include "sim/world/supply_crate.hpp"
#include "tests/support/creature_probe.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"

namespace zorps {
namespace {

using testing::MatchProbe;
using testing::MatchWorld;

// A local match of the player's team against computer teams on a small map, started and on its
// first turn.
class MatchBetweenShots : public MatchWorld {
protected:
    MatchController* started(int team_count = 2) {
        world = {2400, 900};
        MatchController* mc = start_local(team_count);
        run_start_up(mc);
        EXPECT_TRUE(mc->startup_finished());
        return mc;
    }
    // As above, with every team steered by hand and no computer opponent, so nothing acts unasked.
    MatchController* started_by_hand(int team_count = 2) {
        MatchController* mc = started(team_count);
        for (TeamRecord& t : MatchProbe::match_teams(*mc)) t.is_ai = false;
        // Who steers is chosen at start-up; here every team is this machine's.
        MatchProbe::steering(*mc).choose(-1);
        if (ZorpAI* ai = ZorpAI::of(*mc)) ai->queue_free();
        tree.step(1);
        return mc;
    }
    std::vector<SupplyCrate*> crates() const { return tree.nodes_in_group_as<SupplyCrate>("crates"); }
    int speech_bubbles(MatchController* mc) const {
        int n = 0;
        for (std::size_t i = 0; i < mc->child_count(); ++i)
            if (auto* b = dynamic_cast<vfx::SpeechBubble*>(mc->child(i)); b != nullptr && !b->is_queued_for_deletion()) ++n;
        return n;
    }
    // A creature of `team` (its first).
    ZorpActor* zorp_of(MatchController* mc, int team) const {
        for (ZorpActor* z : mc->creatures())
            if (z->team_id() == team) return z;
        return nullptr;
    }
    // Stands the crate on the creature, resting, so the next physics tick hands it over.
    void hand_over(SupplyCrate* crate, ZorpActor* z) {
        crate->rest_from_start();
        crate->set_global_position(z->global_position());
        tree.step(2);
    }
};

// --- crate drops -------------------------------------------------------------------------------

TEST_F(MatchBetweenShots, TurnEndCrateRollFollowsTheChanceRangeAndKinds) {
    // No frame runs between the rolls, so no crate is picked up on the way (a pickup draws too).
    MatchController* mc = started_by_hand();
    RandomNumberGenerator& rng = MatchProbe::crate_rng(*mc);
    rng.set_seed(4242);
    RandomNumberGenerator expect(4242);
    const double w = mc->terrain()->width();

    int drops = 0, health = 0, utility = 0;
    for (int i = 0; i < 400; ++i) {
        const std::size_t before = crates().size();
        testing::MatchProbe::maybe_drop_crate(*mc);
        const auto now = crates();
        const bool dropped = expect.randf() <= 0.35;
        ASSERT_EQ(now.size(), before + (dropped ? 1u : 0u)) << "roll " << i;
        if (!dropped) continue;
        ++drops;
        const double x = expect.randf_range(180.0, w - 180.0);
        const double kind = expect.randf();
        SupplyCrate* c = now.back();
        EXPECT_DOUBLE_EQ(c->global_position().x, x);
        EXPECT_DOUBLE_EQ(c->global_position().y, 40.0);
        EXPECT_GE(x, 180.0);
        EXPECT_LE(x, w - 180.0);
        EXPECT_EQ(c->allowed_team_id, -1);
        EXPECT_EQ(c->velocity, (Vec2{0.0, 40.0}));
        EXPECT_DOUBLE_EQ(c->water_line_y, mc->terrain()->water_line_y);
        const CrateType want = kind < 0.3 ? CrateType::HEALTH : (kind < 0.5 ? CrateType::UTILITY : CrateType::WEAPON);
        EXPECT_EQ(c->crate_type, want);
        health += c->crate_type == CrateType::HEALTH;
        utility += c->crate_type == CrateType::UTILITY;
    }
    EXPECT_NEAR(drops / 400.0, 0.35, 0.08);
    EXPECT_NEAR(health / static_cast<double>(drops), 0.3, 0.1);
    EXPECT_NEAR(utility / static_cast<double>(drops), 0.2, 0.1);
}

TEST_F(MatchBetweenShots, ADrawEqualToTheChanceStillDropsACrate) {
    MatchController* mc = started_by_hand();
    RandomNumberGenerator& rng = MatchProbe::crate_rng(*mc);
    rng.set_seed(99);
    const double first = RandomNumberGenerator(99).randf();
    SchemeRecord raw = schemes->get_scheme(mc->scheme_id);
    raw.crate_chance = first;
    schemes->set_scheme(mc->scheme_id, raw);
    const std::size_t before = crates().size();
    testing::MatchProbe::maybe_drop_crate(*mc);
    EXPECT_EQ(crates().size(), before + 1);

    raw.crate_chance = 0.0;
    schemes->set_scheme(mc->scheme_id, raw);
    testing::MatchProbe::maybe_drop_crate(*mc);
    EXPECT_EQ(crates().size(), before + 1);
}

TEST_F(MatchBetweenShots, CratesDropBetweenTurnsAndAreCollected) {
    MatchController* mc = started_by_hand();
    SchemeRecord raw = schemes->get_scheme(mc->scheme_id);
    raw.crate_chance = 1.0;
    schemes->set_scheme(mc->scheme_id, raw);
    TurnMachine* tm = mc->turn_machine();
    const std::size_t before = crates().size();
    tm->skip_turn();
    for (int i = 0; i < 600 && crates().size() == before; ++i) tree.step(1);
    ASSERT_EQ(crates().size(), before + 1);
    SupplyCrate* c = crates().back();
    EXPECT_NEAR(c->global_position().y, 40.0, 5.0);

    ZorpActor* z = zorp_of(mc, 1);
    ASSERT_NE(z, nullptr);
    NodeRef<SupplyCrate> ref = c;
    hand_over(c, z);
    EXPECT_FALSE(ref);
}

TEST_F(MatchBetweenShots, TheObjectiveCrateIsHealthForTeamZeroAboveTheMiddleSpawnPlace) {
    MatchController* mc = started_by_hand();
    SupplyCrate* c = mc->mode_host().spawn_objective_crate();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->crate_type, CrateType::HEALTH);
    EXPECT_EQ(c->allowed_team_id, 0);
    EXPECT_EQ(c->global_position(), (testing::MatchProbe::spawn_position(*mc, 3, 5) + Vec2{0.0, -140.0}));
}

TEST_F(MatchBetweenShots, AHealthCrateHealsUpToThirtyAndSaysHowMuch) {
    struct Case {
        double health;
        double after;
        const char* banner;
    };
    const Case cases[] = {{85.5, 100.0, "+15 HEALTH"}, {40.0, 70.0, "+30 HEALTH"}, {99.7, 100.0, "+1 HEALTH"},
                          {100.0, 100.0, "HEALTH (FULL)"}, {130.0, 130.0, "HEALTH (FULL)"}};
    MatchController* mc = started_by_hand();
    ZorpActor* z = zorp_of(mc, 1);
    ASSERT_NE(z, nullptr);
    for (const Case& k : cases) {
        z->set_health(k.health);
        double told = -1.0;
        Connection link = z->health_changed.connect([&told](double now, double) { told = now; });
        SupplyCrate* c = testing::MatchProbe::spawn_crate_at(*mc, z->global_position() + Vec2{0, -200}, CrateType::HEALTH, -1);
        hand_over(c, z);
        link.disconnect();
        EXPECT_DOUBLE_EQ(z->health(), k.after) << k.health;
        EXPECT_DOUBLE_EQ(told, k.after) << k.health;
        EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), k.banner) << k.health;
        EXPECT_DOUBLE_EQ(MatchHUD::of(*mc)->banner_seconds(), 1.35);
    }
}

TEST_F(MatchBetweenShots, AWeaponCrateAddsOneUseButNeverLimitsAnUnlimitedWeapon) {
    MatchController* mc = started_by_hand();
    ZorpActor* z = zorp_of(mc, 1);
    ASSERT_NE(z, nullptr);
    struct Case {
        CrateType type;
        int before;
        int after;
    };
    const Case cases[] = {{CrateType::WEAPON, -1, -1}, {CrateType::WEAPON, 0, 1}, {CrateType::WEAPON, 2, 3},
                          {CrateType::UTILITY, 0, 1}, {CrateType::UTILITY, -1, -1}};
    for (const Case& k : cases) {
        // The crate generator's next pick, seen from a copy of it.
        RandomNumberGenerator peek = MatchProbe::crate_rng(*mc);
        const std::string id =
            k.type == CrateType::UTILITY ? weapons->pick_crate_utility(peek) : weapons->pick_crate_weapon(peek);
        mc->weapon_runtime().ammo_by_team[z->team_id()].set(id, k.before);
        SupplyCrate* c = testing::MatchProbe::spawn_crate_at(*mc, z->global_position() + Vec2{0, -200}, k.type, -1);
        hand_over(c, z);
        EXPECT_EQ(mc->weapon_runtime().get_ammo(z->team_id(), id), k.after) << id << " from " << k.before;
        std::string name = weapons->get_weapon(id).display_name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
        EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), name);
    }
    // A team without a table of its own starts from the weapon's default stock.
    mc->weapon_runtime().ammo_by_team.erase(z->team_id());
    RandomNumberGenerator peek = MatchProbe::crate_rng(*mc);
    const std::string id = weapons->pick_crate_weapon(peek);
    const int stock = weapons->get_weapon(id).default_ammo;
    hand_over(testing::MatchProbe::spawn_crate_at(*mc, z->global_position(), CrateType::WEAPON, -1), z);
    EXPECT_EQ(mc->weapon_runtime().get_ammo(z->team_id(), id), stock < 0 ? stock : stock + 1);
}

TEST_F(MatchBetweenShots, OnlyTeamZeroPickupsCountAsTheMissionsCrate) {
    MatchController* mc = started_by_hand();
    std::vector<std::string> events;
    mc->objective_updated.connect([&events, mc](const std::string& name, const MatchController::ObjectiveData& d) {
        events.push_back(name);
        EXPECT_EQ(d.match, mc);
    });
    hand_over(testing::MatchProbe::spawn_crate_at(*mc, {0, 0}, CrateType::HEALTH, -1), zorp_of(mc, 1));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(mc->mode_host().mission_flags().contains("crate_collected"));
    hand_over(testing::MatchProbe::spawn_crate_at(*mc, {0, 0}, CrateType::HEALTH, -1), zorp_of(mc, 0));
    EXPECT_EQ(events, std::vector<std::string>{"crate_collected"});
    EXPECT_EQ(mc->mode_host().mission_flags().value("crate_collected", false), true);
}

// --- rising water ------------------------------------------------------------------------------

TEST_F(MatchBetweenShots, SuddenDeathWaterRisesEightPixelsASecondUpToItsStopLine) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    // A crate held still in the sky, where nothing takes it or blows it away.
    SupplyCrate* crate = testing::MatchProbe::spawn_crate_at(*mc, {mc->terrain()->width() * 0.5, -200.0}, CrateType::WEAPON, -1);
    crate->set_physics_process(false);
    const NodeRef<SupplyCrate> kept = crate;
    const double start = mc->terrain()->water_line_y;
    tm->sudden_death = true;
    tree.step(60);
    const double after = mc->terrain()->water_line_y;
    EXPECT_NEAR(start - after, 8.0, 1e-6);
    for (ZorpActor* z : mc->creatures()) EXPECT_DOUBLE_EQ(z->water_line_y(), after) << z->zorp_name();
    ASSERT_TRUE(kept);
    EXPECT_DOUBLE_EQ(crate->water_line_y, after);
    EXPECT_DOUBLE_EQ(mc->water_plane()->water_line_y, after);
    EXPECT_DOUBLE_EQ(mc->weather()->water_line_y, after);

    mc->weapon_host().hand_on_water_line(224.0);
    tree.step_seconds(2.0);
    EXPECT_DOUBLE_EQ(mc->terrain()->water_line_y, 220.0);
    ASSERT_TRUE(kept);
    EXPECT_DOUBLE_EQ(crate->water_line_y, 220.0);
}

TEST_F(MatchBetweenShots, RisingWaterDrownsTheCreaturesItReaches) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    // The lowest creature; the water stops at y 220, so it is lowered into a shaft when the map
    // stands it higher than that.
    ZorpActor* z = nullptr;
    for (ZorpActor* c : testing::MatchProbe::living_zorps(*mc))
        if (z == nullptr || c->global_position().y > z->global_position().y) z = c;
    ASSERT_NE(z, nullptr);
    z->set_health(1000.0);  // a hard landing in the shaft must not be what kills it
    for (int tries = 0; tries < 6 && z->global_position().y < 250.0; ++tries) {
        const Vec2 at = z->global_position();
        for (double y = at.y; y < 300.0; y += 10.0) mc->terrain()->carve_circle({at.x, y}, 24.0);
        for (int i = 0; i < 90; ++i) tree.step(1);
    }
    // Until it has stood still for a third of a second.
    int still = 0;
    for (int i = 0; i < 300 && still < 20; ++i) {
        const double y = z->global_position().y;
        tree.step(1);
        still = std::abs(z->global_position().y - y) < 1e-6 ? still + 1 : 0;
    }
    ASSERT_TRUE(z->is_alive());
    ASSERT_EQ(still, 20);
    ASSERT_GT(z->global_position().y, 240.0);
    ASSERT_LT(z->global_position().y, mc->terrain()->water_line_y - 40.0);

    bool died = false;
    z->died.connect([&died](ZorpActor*) { died = true; });
    // Just under its feet: it drowns once the water stands 8 px above its origin, 27 px higher.
    const double start = z->global_position().y + 18.0 + 1.0;
    mc->weapon_host().hand_on_water_line(start);
    tm->sudden_death = true;
    double rose = 0.0;
    for (int i = 0; i < 600 && !died; ++i) {
        tree.step(1);
        rose = start - mc->terrain()->water_line_y;
    }
    EXPECT_TRUE(died);
    EXPECT_TRUE(z->stats().drowned);
    EXPECT_NEAR(rose, 27.0, 2.0);
}

// --- speech ------------------------------------------------------------------------------------

TEST_F(MatchBetweenShots, OrdinarySpeechWaitsItsTurnButUrgentLinesAlwaysSpeak) {
    MatchController* mc = started_by_hand();
    ZorpActor* z = zorp_of(mc, 0);
    tree.step_seconds(4.0);  // past any line of the opening turn
    CrateDrops& speech = MatchProbe::crate_drops(*mc);
    const int base = speech_bubbles(mc);
    const auto now = [this] { return tree.now_msec(); };

    testing::MatchProbe::say(*mc, z, "fire");
    EXPECT_EQ(speech_bubbles(mc), base + 1);
    EXPECT_EQ(speech.speech_cool_msec(), now() + 3200);
    tree.step_seconds(3.0);
    const int after_first = speech_bubbles(mc);
    testing::MatchProbe::say(*mc, z, "hurt");  // still inside 3.2 s: dropped
    EXPECT_EQ(speech_bubbles(mc), after_first);

    const std::uint64_t at = now();
    testing::MatchProbe::say(*mc, z, "death");  // never dropped, and it restarts the hold at 2.2 s
    EXPECT_EQ(speech_bubbles(mc), after_first + 1);
    EXPECT_EQ(speech.speech_cool_msec(), at + 2200);
    testing::MatchProbe::say(*mc, z, "drown");
    EXPECT_EQ(speech_bubbles(mc), after_first + 2);
    testing::MatchProbe::say(*mc, z, "");
    testing::MatchProbe::say(*mc, nullptr, "fire");
    EXPECT_EQ(speech_bubbles(mc), after_first + 2);
    tree.step_seconds(2.3);
    const int later = speech_bubbles(mc);
    testing::MatchProbe::say(*mc, z, "miss");
    EXPECT_EQ(speech_bubbles(mc), later + 1);
}

// --- the top bar -------------------------------------------------------------------------------

TEST_F(MatchBetweenShots, TopBarNamesTheTurnAndSumsEveryTeamsHealth) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    ZorpActor* z = mc->active_creature();
    ASSERT_NE(z, nullptr);
    testing::MatchProbe::update_hud(*mc);
    const MatchHUD* hud = MatchHUD::of(*mc);
    EXPECT_EQ(hud->active_name(), testing::MatchProbe::team_name(*mc, z->team_id()) + " \u00b7 " + z->zorp_name());
    const std::string weapon = mc->selected_weapon_id();
    const int stock = mc->weapon_runtime().get_ammo(z->team_id(), weapon);
    const std::string ammo = stock < 0 ? "\u221e" : std::to_string(stock);
    EXPECT_EQ(hud->weapon_text(), weapons->get_weapon(weapon).display_name + "  \u00d7" + ammo);

    // Four creatures a side at full health; names cut to ten characters.
    const auto& teams = mc->match_teams();
    ASSERT_EQ(teams.size(), 2u);
    auto cut = [](const std::string& s) { return s.substr(0, 10); };
    std::string want = cut(teams[0].name) + " 400(4)   " + cut(teams[1].name) + " 400(4)";
    EXPECT_EQ(testing::MatchProbe::team_health_summary(*mc), want);
    zorp_of(mc, 1)->take_damage(30.5);
    tm->sudden_death = true;
    want = cut(teams[0].name) + " 400(4)   " + cut(teams[1].name) + " 369(4)   SD";
    EXPECT_EQ(testing::MatchProbe::team_health_summary(*mc), want);

    // Between turns.
    tm->active_zorp.reset();
    tm->state = TurnMachine::State::BETWEEN;
    testing::MatchProbe::update_hud(*mc);
    EXPECT_EQ(hud->active_name(), "...");
    // No team holds the weapon between turns (nor before the first): no count of nobody's stock.
    EXPECT_EQ(hud->weapon_text(), weapons->get_weapon(weapon).display_name);
}

TEST_F(MatchBetweenShots, TheTurnBannerSaysWhoPlaysAndForHowLong) {
    MatchController* mc = started();
    TurnMachine* tm = mc->turn_machine();
    std::vector<std::pair<std::string, double>> seen;
    tm->turn_started.connect([&seen, mc](Node*) {
        seen.emplace_back(MatchHUD::of(*mc)->banner_text(), MatchHUD::of(*mc)->banner_seconds());
    });
    for (int i = 0; i < 2; ++i) {
        tm->skip_turn();
        const std::size_t n = seen.size();
        for (int f = 0; f < 900 && seen.size() == n; ++f) tree.step(1);
    }
    ASSERT_EQ(seen.size(), 2u);
    // The turn machine's listeners run in order: the controller's banner is already up.
    for (const auto& [text, seconds] : seen) {
        const bool cpu = text.rfind("CPU TURN \u00b7 ", 0) == 0;
        const bool own = text.rfind("YOUR TURN! \u00b7 ", 0) == 0;
        EXPECT_TRUE(cpu || own) << text;
        EXPECT_DOUBLE_EQ(seconds, cpu ? 1.35 : 1.55) << text;
    }
    EXPECT_NE(seen[0].first.substr(0, 3), seen[1].first.substr(0, 3));
}

TEST_F(MatchBetweenShots, TheRetreatBannerSaysLockedOnceTheFirerIsLocked) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    tm->begin_retreat();
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "RETREAT!");
    ZorpActor* z = mc->active_creature();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->input_enabled(), !testing::MatchProbe::team_is_ai(*mc, z->team_id()));
    MatchProbe::firer_locked(*mc) = true;
    testing::MatchProbe::on_retreat(*mc, 5.0);
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "LOCKED");
    EXPECT_FALSE(z->input_enabled());
}

// --- tools and the earthquake ------------------------------------------------------------------

TEST_F(MatchBetweenShots, AToolLeftLiveAtTheTurnsEndIsReleased) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    Node* tool = mc->add_child(std::make_unique<Node>("RopeStandIn"));
    MatchProbe::active_tool(*mc) = tool;
    NodeRef<Node> ref = tool;
    const Node* first = tm->active_zorp.get();
    tm->skip_turn();
    for (int i = 0; i < 900 && tm->active_zorp.get() == first; ++i) tree.step(1);
    ASSERT_NE(tm->active_zorp.get(), first);
    tree.step(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(mc->weapon_host().active_tool(), nullptr);
    EXPECT_EQ(tm->state, TurnMachine::State::ACTIVE);
}

TEST_F(MatchBetweenShots, ReleasingAToolEndsTheTurnOnlyWhenAskedInTheActiveState) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    auto attach = [&] {
        Node* tool = mc->add_child(std::make_unique<Node>("ToolStandIn"));
        MatchProbe::active_tool(*mc) = tool;
        return NodeRef<Node>(tool);
    };
    NodeRef<Node> t1 = attach();
    mc->tool_host().release_tool(false);
    tree.step(1);
    EXPECT_FALSE(t1);
    EXPECT_EQ(tm->state, TurnMachine::State::ACTIVE);

    NodeRef<Node> t2 = attach();
    tm->begin_retreat();
    mc->tool_host().release_tool(true);
    tree.step(1);
    EXPECT_FALSE(t2);
    EXPECT_EQ(tm->state, TurnMachine::State::RETREAT);
    EXPECT_FALSE(MatchProbe::firing(*mc).firer_locked());
}

TEST_F(MatchBetweenShots, ReleasingAToolInTheActiveStateLocksTheFirerAndSettles) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    Node* tool = mc->add_child(std::make_unique<Node>("JetStandIn"));
    MatchProbe::active_tool(*mc) = tool;
    mc->tool_host().release_tool(true);
    EXPECT_EQ(tm->state, TurnMachine::State::SETTLE);
    EXPECT_TRUE(MatchProbe::firing(*mc).firer_locked());
    EXPECT_FALSE(mc->active_creature()->input_enabled());
}

TEST_F(MatchBetweenShots, AChannelledToolThatFinishesIsForgottenAndTheTurnSettles) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    Node* tool = mc->add_child(std::make_unique<Node>("DrillStandIn"));
    MatchProbe::active_tool(*mc) = tool;
    mc->tool_host().on_channel_tool_finished();
    EXPECT_EQ(mc->weapon_host().active_tool(), nullptr);
    EXPECT_FALSE(tool->is_queued_for_deletion());  // the tool frees itself
    EXPECT_EQ(tm->state, TurnMachine::State::SETTLE);
    EXPECT_TRUE(MatchProbe::firing(*mc).firer_locked());
}

TEST_F(MatchBetweenShots, TheEarthquakeShakesForTwoPointSixSecondsInPulsesThenSettles) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    ZorpActor* source = mc->active_creature();
    CameraFX* cam = mc->camera();
    mc->weapon_host().start_earthquake(source);
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "EARTHQUAKE!");
    ASSERT_NE(mc->find_child("EarthquakeBusy"), nullptr);
    EXPECT_TRUE(mc->find_child("EarthquakeBusy")->is_in_group("fuses"));

    int pulses = 0;
    double last = cam->shake_amount();
    double t = 0.0;
    while (MatchProbe::world(*mc).earthquake_running() && t < 5.0) {
        tree.step(1);
        t += SceneTree::PHYSICS_DT;
        if (cam->shake_amount() > last + 1e-9) ++pulses;
        last = cam->shake_amount();
        // Nothing settles the turn while the ground shakes.
        if (MatchProbe::world(*mc).earthquake_running()) {
            EXPECT_NE(tm->state, TurnMachine::State::BETWEEN);
        }
    }
    EXPECT_NEAR(t, 2.6, 2.0 / 60.0);
    // A pulse every 0.09 s: the first at once, then about 28 more.
    EXPECT_GE(pulses, 24);
    EXPECT_LE(pulses, 30);
    tree.step(1);
    EXPECT_EQ(mc->find_child("EarthquakeBusy"), nullptr);
    EXPECT_EQ(tm->state, TurnMachine::State::SETTLE);
    // The frame's camera choice hands the aftermath to a creature the quake still has flying.
    const Node* focus = MatchProbe::frame_loop(*mc).action_focus().get();
    EXPECT_TRUE(focus == source || focus == MatchProbe::frame_loop(*mc)._best_flying_zorp());
}

// Whatever sinks into open sea has left the match: the turn waits neither for its fall out of
// sight nor for a camera hold on its burst under the world. Before, a mine sank on to y 2000 and
// bomblets on to y 2600, and each burst there held the camera: about 3 s with nothing to see.
class SinkingIntoTheSea : public MatchBetweenShots {
protected:
    // Seconds from the settle's start to the turn's end, `sink` dropping things into open sea.
    double settle_seconds(const std::function<void(MatchController*, Vec2)>& sink) {
        MatchController* mc = started_by_hand();
        TurnMachine* tm = mc->turn_machine();
        const PixelTerrain* t = MatchProbe::terrain(*mc).get();
        if (t == nullptr) return -1.0;
        double sea_x = -1.0;
        for (int x = 0; x < t->width() && sea_x < 0.0; x += 8) {
            bool open = true;
            for (int y = static_cast<int>(t->water_line_y); y < t->height() && open; ++y)
                open = !t->is_solid(Vec2{static_cast<double>(x), static_cast<double>(y)});
            if (open) sea_x = x;
        }
        if (sea_x < 0.0) return -1.0;
        tm->begin_settle();
        sink(mc, Vec2{sea_x, t->water_line_y + 10.0});
        double seconds = 0.0;
        while (tm->state == TurnMachine::State::SETTLE && seconds < 12.0) {
            tree.step(1);
            seconds += SceneTree::PHYSICS_DT;
        }
        return seconds;
    }
};

TEST_F(SinkingIntoTheSea, AMinePushedIntoTheSeaEndsTheTurnAfterTheQuietBeat) {
    const double seconds = settle_seconds([this](MatchController* mc, Vec2 at) {
        mc->weapon_host().spawn_mine(at, weapons->get_weapon("mine"), nullptr, {0.0, 200.0}, false);
    });
    ASSERT_GT(seconds, 0.0) << "no open sea on this map";
    // The quiet beat and the short sink: about 1.4 s (2.7 s before).
    EXPECT_LT(seconds, 1.9);
    EXPECT_FALSE(logged("settle timeout"));
}

TEST_F(SinkingIntoTheSea, BombletsScatteredUnderTheSeaEndTheTurnAfterTheBlastsOwnHold) {
    const double seconds = settle_seconds([this](MatchController* mc, Vec2 at) {
        mc->weapon_host().explode_at(at, weapons->get_weapon("culture_mortar"), nullptr);
    });
    ASSERT_GT(seconds, 0.0) << "no open sea on this map";
    // The bomblets fly up and back into the sea, then the quiet beat: about 2.3 s (3.9 s before).
    EXPECT_LT(seconds, 2.8);
    EXPECT_FALSE(logged("settle timeout"));
}

// Burning ground burns on its own clock and the turn never waits for it: a creature hopping in a
// fire lets the settle end after its quiet second, while the fire burns on. Before, each hop
// made the creature busy, so the turn waited until it had hopped out or the settle's cap.
TEST_F(MatchBetweenShots, ACreatureHoppingInAFireLetsTheTurnEnd) {
    MatchController* mc = started_by_hand();
    TurnMachine* tm = mc->turn_machine();
    ASSERT_EQ(tm->state, TurnMachine::State::ACTIVE);
    const ZorpActor* active = tm->active_zorp_as<ZorpActor>();
    ASSERT_NE(active, nullptr);
    ZorpActor* z = zorp_of(mc, active->team_id() == 0 ? 1 : 0);
    ASSERT_NE(z, nullptr);
    // The start-up's last landings and camera holds first.
    for (int i = 0; i < 600 && (tm->_world_busy() || MatchProbe::frame_loop(*mc).should_hold_settle()); ++i)
        tree.step(1);
    ASSERT_FALSE(tm->_world_busy());
    MatchProbe::spawn_fire_patch(*mc, z->global_position(), 20.0, 26.0);
    tree.step(1);
    const double burned_once = z->health();
    ASSERT_LT(burned_once, z->max_health()) << "the fire reaches it";
    tm->begin_settle();
    int steps = 0;
    while (tm->state == TurnMachine::State::SETTLE && steps < 900) {
        tree.step(1);
        ++steps;
    }
    // The settle's quiet second (60 steps) and no more.
    EXPECT_LE(steps, 62);
    EXPECT_LE(z->health(), burned_once - 2 * 4.9) << "it burned on meanwhile";
    EXPECT_FALSE(logged("settle timeout"));
}

TEST_F(MatchBetweenShots, TheEarthquakeStopsWhenTheMatchEnds) {
    MatchController* mc = started_by_hand();
    mc->weapon_host().start_earthquake(nullptr);
    tree.step(30);
    ASSERT_TRUE(MatchProbe::world(*mc).earthquake_running());
    mc->turn_machine()->state = TurnMachine::State::MATCH_OVER;
    tree.step(2);
    EXPECT_FALSE(MatchProbe::world(*mc).earthquake_running());
}

TEST_F(MatchBetweenShots, AQuakePulseShovesCreaturesAndCratesTheWayItLeans) {
    MatchController* mc = started_by_hand();
    SupplyCrate* crate = testing::MatchProbe::spawn_crate_at(*mc, {800, 40}, CrateType::WEAPON, -1);
    crate->rest_from_start();
    ZorpActor* frozen = zorp_of(mc, 1);
    testing::CreatureProbe::set_state(*frozen, ZorpActor::State::FROZEN);
    const Vec2 frozen_v = frozen->velocity;
    testing::MatchProbe::quake_shove_world(*mc, 1.0, 1.0);
    for (ZorpActor* z : testing::MatchProbe::living_zorps(*mc)) {
        if (z == frozen) continue;
        EXPECT_GE(z->velocity.x, 70.0) << z->zorp_name();   // 140..260 one way, +-70 of wobble
        EXPECT_LE(z->velocity.x, 330.0) << z->zorp_name();
        EXPECT_LT(z->velocity.y, 0.0) << z->zorp_name();
    }
    EXPECT_EQ(frozen->velocity, frozen_v);
    // From 40 px behind and 8 px below it, inside 2.05 x 52: thrown forward and up.
    EXPECT_FALSE(crate->is_settled());
    EXPECT_GT(crate->velocity.x, 0.0);
    EXPECT_LT(crate->velocity.y, 0.0);
}

}  // namespace
}  // namespace zorps
