/*
 * Sets off blasts and shots by hand and checks what they do to creatures, mines, crates, fire,
 * bomblets, the camera, the music, the turn and speech. A test begins with start(), for a full
 * match with a turn running, or with idle(), for a bare controller on a synthetic terrain that it
 * fills itself. Both set mc, which the helpers read, so one of them must come first. Speech tests
 * also hold the bus's clock still and fix the cosmetic draws, so that a bubble and its voice can
 * be matched to one event.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_stream.hpp"
#include "engine/scene/scene_tree.hpp"
#include "firing_fixture.hpp"
#include "services/teams.hpp"
#include "sim/fx/vfx/speech_bubble.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/explosion_routine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/fire_patch.hpp"
#include "sim/world/projectile.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/world/zorp_mine.hpp"
#include "tests/support/cosmetic_draws.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::FiringMatch;
using testing::IdleMatch;
using testing::ScopedCosmeticDraws;

// The routine on a controller without start-up: only the terrain and creatures a test adds.
class BlastTest : public FiringMatch {
protected:
    // Each call puts a new scene in place, so table tests call it once per row and take new
    // creature pointers afterwards. The default water level lies far below the small test images
    // and plays no part unless a test passes its own.
    MatchController* idle(const Image& img, double water = 100000.0) {
        mc = static_cast<MatchController*>(tree.set_current_scene(std::make_unique<IdleMatch>()));
        testing::MatchProbe::terrain(*mc) = testing::add_terrain(*mc, img, water);
        return mc;
    }
    // Physics is off so that the creature stays at `pos` and the distances written in the tests
    // hold, even over an image with no ground.
    ZorpActor* add_zorp(Vec2 pos, int team) {
        auto made = std::make_unique<ZorpActor>();
        made->set_identity({.team_id = team});
        made->set_position(pos);
        ZorpActor* z = mc->add_child(std::move(made));
        z->add_to_group("zorps");
        z->set_physics_process(false);
        return z;
    }
    // Keeps the order of the group, which the fan test relies on when it takes the first and last
    // bomblet as the two ends.
    std::vector<Projectile*> bomblets() const {
        std::vector<Projectile*> out;
        for (Projectile* p : tree.nodes_in_group_as<Projectile>("projectiles"))
            if (p->is_bomblet) out.push_back(p);
        return out;
    }
    // A bubble already queued for deletion is still a child until the tree steps, so it is left
    // out here.
    std::vector<const vfx::SpeechBubble*> bubbles() const {
        std::vector<const vfx::SpeechBubble*> out;
        for (const auto& child : mc->children())
            if (auto* b = dynamic_cast<const vfx::SpeechBubble*>(child.get()); b != nullptr && !b->is_queued_for_deletion())
                out.push_back(b);
        return out;
    }
    // Every voice line gets a sound, so a line's voice key shows among the bus's voices; the
    // bus's clock moves on 10 s and holds there, so what starts next starts at that moment.
    void give_voices() {
        for (const std::string& key : AudioBus::voice_keys())
            audio->set_sfx_stream(key, std::make_shared<AudioStream>(key, 1000, 1, std::vector<std::int16_t>(500, 100)));
        // The time moves on before the clock is installed. In a table test the first row's voices
        // start at 10000 and the second's at 20000, so a voice left over from an earlier row is
        // not counted again.
        bus_msec += 10000;
        audio->set_clock([this] { return bus_msec; });
    }
    // The voices started at the bus's present moment whose key begins with `prefix`.
    int voices_starting(const std::string& prefix) const {
        // Comparing for equality works only because the clock stands still between give_voices()
        // and this call.
        int n = 0;
        for (const auto& v : audio->voices())
            if (v.player != nullptr && v.start_msec == bus_msec && v.key.starts_with(prefix)) ++n;
        return n;
    }
    std::int64_t bus_msec = 0;
    // `speaker` said its `event` line in a bubble over it, with the event's voice, as the fixed
    // cosmetic draws pick them; an empty event: nobody said anything.
    void expect_said(const ZorpActor* speaker, const std::string& event) {
        // Call this while the test's ScopedCosmeticDraws is still in scope: the expected line is
        // picked again here and must come from the same fixed draws as the spoken one.
        if (event.empty()) {
            EXPECT_TRUE(bubbles().empty());
            EXPECT_EQ(voices_starting("voice_"), 0);
            return;
        }
        const std::vector<const vfx::SpeechBubble*> said = bubbles();
        // A failed ASSERT returns from this helper only, and the calling test goes on; it does
        // keep said[0] from being read on an empty list.
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0]->text(), Teams::speech_line("british_lab", event));
        EXPECT_NEAR(said[0]->global_position().x, speaker->global_position().x, 1.0);
        // One voice with the event's key and one voice line in all: together they show that nobody
        // else spoke at that moment.
        EXPECT_EQ(voices_starting(Teams::speech_voice_key("british_lab", event)), 1);
        EXPECT_EQ(voices_starting("voice_"), 1);
    }
    // Sets only the figures the blast tests vary; the other fields keep the defaults of
    // WeaponRecord.
    static WeaponRecord record(const std::string& id, double damage, double radius, int clusters = 0) {
        WeaponRecord w;
        w.id = id;
        w.damage = damage;
        w.blast_radius = radius;
        w.cluster_count = clusters;
        return w;
    }
};

TEST(ExplosionFigures, ShakeAndFlashByRadius) {
    struct Row {
        double radius;
        double shake;
        double bomblet_shake;
        double flash;
    };
    // A full blast shakes by 0.42 of its radius and a bomblet by 0.22, held within 14 to 34 and 8
    // to 34. Radius 45 gives 18.9 and 9.9; radius 10 would give 4.2 and 2.2 and is raised to 14
    // and 8; radius 200 is cut to 34 for both. The flash is radius / 70 held within 0.22 to 0.55,
    // so 20 gives about 0.286 and 45, at 0.64, is cut.
    const Row rows[] = {{10, 14, 8, 0.22},         {20, 14, 8, 20.0 / 70.0},  {45, 18.9, 9.9, 0.55},
                        {80, 33.6, 17.6, 0.55},    {100, 34, 22, 0.55},       {200, 34, 34, 0.55}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.radius);
        EXPECT_NEAR(ExplosionRoutine::shake_for(r.radius, false), r.shake, 1e-9);
        EXPECT_NEAR(ExplosionRoutine::shake_for(r.radius, true), r.bomblet_shake, 1e-9);
        EXPECT_NEAR(ExplosionRoutine::flash_for(r.radius), r.flash, 1e-9);
    }
}

TEST_F(BlastTest, FullBlastShakesPunchesAndDucksTheMusicABombletOnlyShakes) {
    start();
    CameraFX* cam = mc->camera();
    ASSERT_NE(cam, nullptr);
    // Lets any shake or ducking left from start-up run out, so that the figures below come from
    // the two blasts alone. The limit of 600 steps keeps a value that never settles from hanging
    // the test.
    for (int i = 0; i < 600 && (cam->shake_amount() > 0.0 || audio->duck_time_left() > 0.0); ++i) tree.step(1);
    const Vec2 far{60, 60};
    // Radius 10 gives a bomblet 2.2, raised to the least shake of 8.
    testing::MatchProbe::on_projectile_exploded(*mc, far, 30, 10, nullptr, 0, "spore_bazooka_bomblet");
    EXPECT_NEAR(cam->shake_amount(), 8.0, 1e-9);
    EXPECT_DOUBLE_EQ(audio->duck_time_left(), 0.0);
    mc->weapon_host().explode_at(far, record("spore_bazooka", 50, 60), nullptr);
    // 25.2, not 33.2: the stronger shake takes the place of the bomblet's 8 and is not added to
    // it.
    EXPECT_NEAR(cam->shake_amount(), 60 * 0.42, 1e-9);
    EXPECT_GT(audio->duck_time_left(), 0.3);
}

TEST_F(BlastTest, DamageIsCreditedToTheSourceNeverToItselfAndReportedByNumbers) {
    idle(testing::flat_terrain_image(800, 400, 300));
    ZorpActor* source = add_zorp({400, 282}, 0);
    // Mate and enemy stand 30 px to either side of the blast, and the source right above it, so
    // all three are in reach.
    ZorpActor* mate = add_zorp({430, 282}, 0);
    ZorpActor* enemy = add_zorp({370, 282}, 1);
    mc->weapon_host().explode_at({400, 290}, record("spore_bazooka", 50, 45), source);
    // The source's own loss is left out of the sum while the mate's is in it: harm to one's own
    // team counts as damage dealt, harm to oneself does not.
    const double dealt = (100.0 - mate->health()) + (100.0 - enemy->health());
    EXPECT_GT(100.0 - source->health(), 0.0);
    EXPECT_NEAR(source->stats().damage_dealt, dealt, 1e-9);
    EXPECT_EQ(testing::MatchProbe::deaths(*mc).last_attacker_team(*enemy), 0);
    // A hit from a creature of the same team is noted like one from an enemy.
    EXPECT_EQ(testing::MatchProbe::deaths(*mc).last_attacker_team(*mate), 0);
}

TEST_F(BlastTest, OnlyCreaturesWithinTwiceTheRadiusAreNotedAsAttacked) {
    idle(testing::air_image(800, 400));
    ZorpActor* source = add_zorp({100, 200}, 0);
    // With radius 45 the limit is 90 px. This one stands at x 490, exactly 90 px off, and is
    // noted; the outer one at x 301 is 99 px off and is not, although the blast still costs it
    // health.
    ZorpActor* near = add_zorp({400 + 45 * 2.0, 200}, 1);
    ZorpActor* outer = add_zorp({400 - 45 * 2.2, 200}, 2);
    mc->weapon_host().explode_at({400, 200}, record("spore_bazooka", 50, 45), source);
    EXPECT_NE(testing::MatchProbe::deaths(*mc).last_attacker_team(*near), -1);
    EXPECT_EQ(testing::MatchProbe::deaths(*mc).last_attacker_team(*outer), -1);
    EXPECT_LT(outer->health(), 100.0) << "hurt all the same";
}

TEST_F(BlastTest, BombletsFanUpwardAndAreClampedToTwelve) {
    idle(testing::air_image(800, 600));
    mc->weapon_host().explode_at({400, 300}, record("culture_mortar", 40, 34, 5), nullptr);
    // The tree has not stepped since the blast, so the velocities read below are those the
    // bomblets were launched with.
    std::vector<Projectile*> five = bomblets();
    ASSERT_EQ(five.size(), 5u);
    for (Projectile* b : five) {
        EXPECT_EQ(b->weapon_id, "culture_mortar_bomblet");
        // A count of zero keeps a bomblet from scattering bomblets of its own.
        EXPECT_EQ(b->cluster_count, 0);
        EXPECT_DOUBLE_EQ(b->damage, 30.0);
        EXPECT_DOUBLE_EQ(b->blast_radius, 28.0);
        EXPECT_FALSE(b->wind_affected);
        EXPECT_DOUBLE_EQ(b->gravity_scale, 0.92);
        EXPECT_LT(b->velocity.y, 0.0);
        EXPECT_LE(b->velocity.length(), 480.0 + 40.0);
    }
    // The fan runs from up-left to up-right.
    EXPECT_LT(five.front()->velocity.x, 0.0);
    EXPECT_GT(five.back()->velocity.x, 0.0);
    // queue_free() takes effect when the tree steps. Without the step the five old bomblets would
    // still be in the group and spoil the count of twelve.
    for (Projectile* b : five) b->queue_free();
    tree.step(1);
    // Twenty are asked for, which the limit cuts to twelve.
    mc->weapon_host().explode_at({400, 300}, record("spore_cluster", 45, 40, 20), nullptr);
    EXPECT_EQ(bomblets().size(), 12u);
}

TEST_F(BlastTest, ABombletBlastScattersNoFurtherBomblets) {
    idle(testing::air_image(800, 600));
    // Damage 30 and radius 28 are the figures that a scattered bomblet carries in the test above.
    testing::MatchProbe::on_projectile_exploded(*mc, {400, 300}, 30, 28, nullptr, 0, "bomblet");
    EXPECT_TRUE(bomblets().empty());
}

TEST_F(BlastTest, PetrolLeavesFourPatchesOnTheFloorNearTheBlast) {
    // The water lies at 380, below the floor at 300, so the patches have dry ground to settle on.
    idle(testing::flat_terrain_image(800, 400, 300), 380.0);
    mc->weapon_host().explode_at({400, 280}, record("petrol_bomb", 18, 28), nullptr);
    const auto patches = tree.nodes_in_group_as<FirePatch>("fire_patches");
    ASSERT_EQ(patches.size(), 4u);
    // The first patch is the main one, with fixed figures. The other three are smaller, and their
    // lifetime and place vary, so only ranges are checked: 16 to 22, and no further sideways than
    // the blast radius of 28.
    EXPECT_DOUBLE_EQ(patches[0]->radius, 26.0);
    EXPECT_DOUBLE_EQ(patches[0]->lifetime, 20.0);
    for (std::size_t i = 1; i < patches.size(); ++i) {
        EXPECT_DOUBLE_EQ(patches[i]->radius, 18.0);
        EXPECT_GE(patches[i]->lifetime, 16.0);
        EXPECT_LE(patches[i]->lifetime, 22.0);
        EXPECT_LE(std::abs(patches[i]->global_position().x - 400.0), 28.0);
    }
    // The blast carved a bowl; each patch sits 4 px above the floor under it.
    for (FirePatch* p : patches) {
        const Vec2 at = p->global_position();
        // The two probes bracket the floor within one pixel: 4.5 px below the patch is ground, 3.5
        // px below is still air.
        EXPECT_TRUE(mc->terrain()->is_solid(at + Vec2(0, 4.5))) << at.x;
        EXPECT_FALSE(mc->terrain()->is_solid(at + Vec2(0, 3.5))) << at.x;
    }
}

TEST_F(BlastTest, FireOverOpenWaterStaysWhereItWasAsked) {
    // The image is all air, so there is no floor to drop to, and the point asked for lies 10 px
    // under the water line at 300.
    idle(testing::air_image(800, 400), 300.0);
    FirePatch* p = testing::MatchProbe::spawn_fire_patch(*mc, {200, 310}, 10, 14);
    EXPECT_EQ(p->global_position(), Vec2(200, 310));
    EXPECT_DOUBLE_EQ(p->lifetime, 10.0);
}

TEST_F(BlastTest, AMineInTheBlastSetsOffTheNextInAChain) {
    idle(testing::flat_terrain_image(800, 400, 300));
    // The shell's blast reaches only the first mine; the first mine's reaches the second.
    NodeRef<ZorpMine> first(mc->weapon_host().spawn_mine({400, 293}, record("mine", 52, 42), nullptr, {}, true));
    NodeRef<ZorpMine> second(mc->weapon_host().spawn_mine({414, 293}, record("mine", 52, 42), nullptr, {}, true));
    NodeRef<ZorpMine> far(mc->weapon_host().spawn_mine({700, 293}, record("mine", 52, 42), nullptr, {}, true));
    tree.step(1);
    mc->weapon_host().explode_at({388, 293}, record("spore_bazooka", 50, 10), nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->velocity, Vec2{}) << "beyond the shell's push";
    // Each link of the chain gets a step of the tree: the first mine is gone after this one, the
    // second after the next.
    tree.step(1);
    EXPECT_FALSE(first);
    tree.step(1);
    EXPECT_FALSE(second) << "the first mine's blast reached it";
    EXPECT_TRUE(far);
}

TEST_F(BlastTest, ABlastThrowsACrateInReach) {
    idle(testing::flat_terrain_image(800, 400, 300));
    auto made = std::make_unique<SupplyCrate>();
    made->terrain = mc->terrain();
    made->rest_from_start();
    // The crate is 30 px to the right of the blast and 7 px above it, so the push must point right
    // and up.
    made->set_position({430, 288});
    SupplyCrate* crate = mc->add_child(std::move(made));
    // With its physics off, nothing but the blast changes the velocity read below.
    crate->set_physics_process(false);
    mc->weapon_host().explode_at({400, 295}, record("spore_bazooka", 50, 45), nullptr);
    EXPECT_GT(crate->velocity.x, 0.0) << "away from the blast";
    EXPECT_LT(crate->velocity.y, 0.0) << "off the ground";
}

TEST_F(BlastTest, AfterACarveOnlyMinesWithinItsRadiusPlus48RecheckTheirFooting) {
    // A carve of radius 30 reaches 78 px: the mine 70 px off re-checks, the one 80 px off does not.
    idle(testing::flat_terrain_image(800, 400, 300));
    // Both mines stand over the strip from x 460 to 500 that is removed below, so both have lost
    // their ground and only the distance tells them apart.
    ZorpMine* near = mc->weapon_host().spawn_mine({470, 293}, record("mine", 52, 42), nullptr, {}, true);
    ZorpMine* far = mc->weapon_host().spawn_mine({480, 293}, record("mine", 52, 42), nullptr, {}, true);
    near->set_physics_process(false);
    far->set_physics_process(false);
    mc->terrain()->carve_rect(Rect2{{460, 295}, {40, 30}});  // the ground under both, without a hook
    // Still settled, because the direct carve told nobody; the call to on_terrain_carved is the
    // first word the mines get.
    ASSERT_TRUE(near->is_settled());
    ASSERT_TRUE(far->is_settled());
    testing::MatchProbe::on_terrain_carved(*mc, {400, 293}, 30.0);
    EXPECT_FALSE(near->is_settled());
    EXPECT_TRUE(far->is_settled());
}

TEST_F(BlastTest, ABlastDuringTheRetreatEndsItAndStartsTheSettle) {
    start();
    // The retreat is begun by hand, without a shot, so the blast is the only thing here that can
    // end it.
    mc->turn_machine()->begin_retreat();
    ASSERT_EQ(state(), TurnMachine::State::RETREAT);
    mc->weapon_host().explode_at({60, 60}, record("spore_bazooka", 50, 20), nullptr);
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
}

TEST_F(BlastTest, ABlastDuringTheTurnLeavesTheTurnAlone) {
    start();
    mc->weapon_host().explode_at({60, 60}, record("spore_bazooka", 50, 20), nullptr);
    // The same blast as in the retreat test: what follows from it depends on the state the turn is
    // in.
    EXPECT_EQ(state(), TurnMachine::State::ACTIVE);
}

TEST_F(BlastTest, SteppingOnAMineEndsOnesOwnTurnOnly) {
    start();
    ZorpActor* z = active();
    ZorpActor* other = nullptr;
    // Ends with the last living creature that is not the active one; which of them it is does not
    // matter here.
    for (ZorpActor* c : testing::MatchProbe::living_zorps(*mc))
        if (c != z) other = c;
    mc->weapon_host().on_mine_triggered(other);
    EXPECT_EQ(state(), TurnMachine::State::ACTIVE);
    // The turn's own creature ends its turn, and it is also locked so that it cannot fire while
    // things settle.
    mc->weapon_host().on_mine_triggered(z);
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
    EXPECT_TRUE(testing::MatchProbe::firing(*mc).firer_locked());
}

TEST_F(BlastTest, LandscapeMinesLieArmedInTheMiddleOfTheMapAwayFromEveryone) {
    start();
    const auto mines = tree.nodes_in_group_as<ZorpMine>("mines");
    const SchemeRecord scheme = testing::MatchProbe::resolved_scheme(*mc);
    ASSERT_GT(scheme.mines_max, 0);
    // The scheme gives an upper limit, not an exact number, so fewer mines pass as long as there
    // is at least one.
    EXPECT_LE(static_cast<int>(mines.size()), scheme.mines_max);
    EXPECT_FALSE(mines.empty());
    const double w = mc->terrain()->width();
    for (std::size_t i = 0; i < mines.size(); ++i) {
        const ZorpMine* m = mines[i];
        EXPECT_TRUE(m->is_armed());
        // No team owns these mines.
        EXPECT_EQ(m->owner_team_id, -1);
        EXPECT_EQ(m->weapon.id, "mine");
        // On a map 1000 px wide the mines lie between x 280 and 720, and any two of them at least
        // 50 px apart.
        EXPECT_GE(m->global_position().x, 0.28 * w);
        EXPECT_LE(m->global_position().x, 0.72 * w);
        for (std::size_t j = i + 1; j < mines.size(); ++j)
            EXPECT_GE(m->global_position().distance_to(mines[j]->global_position()), 50.0);
    }
}

// --- speech ------------------------------------------------------------------------------------

// After a blast the living hurt say "hurt" and a blast that reached nobody makes its source say
// "miss", each when the cosmetic draw falls under 0.18.
TEST_F(BlastTest, ABlastMakesTheHurtComplainAndAMissMakesItsSourceExcuseItself) {
    // One blast per row. An empty `said_by` goes with an empty `event` and means that silence is
    // expected.
    struct Row {
        const char* name;
        bool reaches_victim;
        bool with_source;
        double damage;
        std::uint32_t draw;
        const char* said_by;  // "victim", "source" or nobody
        const char* event;
    };
    // The two draws lie on either side of the chance, which shows that it is a strict "less than":
    // a draw of exactly 0.18 says nothing.
    const std::uint32_t under = ScopedCosmeticDraws::just_under(0.18);
    const std::uint32_t at = ScopedCosmeticDraws::at(0.18);
    const Row rows[] = {
        {"hurt, draw under the chance", true, true, 20, under, "victim", "hurt"},
        {"hurt, draw at the chance", true, true, 20, at, "", ""},
        {"hurt without a source", true, false, 20, under, "victim", "hurt"},
        {"missed, draw under the chance", false, true, 20, under, "source", "miss"},
        {"missed, draw at the chance", false, true, 20, at, "", ""},
        {"missed without a source", false, false, 20, under, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        idle(testing::flat_terrain_image(1200, 400, 300));
        // The bus hangs under the tree's root and not under the scene, so it outlives the change
        // of scene made by idle() and needs a new moment for each row.
        give_voices();
        ZorpActor* source = add_zorp({100, 282}, 0);
        ZorpActor* victim = add_zorp({400, 282}, 1);
        const ScopedCosmeticDraws draws([&] { return r.draw; });
        // At x 400 the blast is under the victim and 300 px from the source; at x 1000 it is 600
        // px from the victim and 900 px from the source. The source is therefore never hurt and
        // has no "hurt" line of its own to mix in.
        mc->weapon_host().explode_at({r.reaches_victim ? 400.0 : 1000.0, 290}, record("spore_bazooka", r.damage, 45),
                       r.with_source ? source : nullptr);
        // Checks the row's setup first: a blast that reached the wrong creatures would make the
        // speech result meaningless.
        ASSERT_EQ(victim->health() < 100.0, r.reaches_victim);
        ASSERT_DOUBLE_EQ(source->health(), 100.0);
        const std::string who = r.said_by;
        expect_said(who == "victim" ? victim : source, r.event);
        tree.step(1);
    }
}

// A creature a hitscan shot hits and leaves alive says "hurt" when the cosmetic draw falls under
// 0.22; one the shot kills does not.
TEST_F(BlastTest, AHitscanHitMakesALivingTargetComplain) {
    // The last row has the same low draw as the first, so only the target's death can account for
    // the missing complaint.
    struct Row {
        const char* name;
        double target_health;
        std::uint32_t draw;
        bool complains;
    };
    const Row rows[] = {
        {"draw under the chance", 100, ScopedCosmeticDraws::just_under(0.22), true},
        {"draw at the chance", 100, ScopedCosmeticDraws::at(0.22), false},
        {"killed by the shot", 10, ScopedCosmeticDraws::just_under(0.22), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        idle(testing::air_image(800, 600));
        give_voices();
        ZorpActor* firer = add_zorp({100, 400}, 0);
        // Straight along the line of fire, 200 px to the right of the firer and 4 px higher.
        ZorpActor* target = add_zorp({300, 396}, 1);
        target->set_health(r.target_health);
        tree.step(1);
        const ScopedCosmeticDraws draws([&] { return r.draw; });
        mc->weapon_host().fire_hitscan(firer, {1, 0}, weapons->get_weapon("serum_shotgun"), false);
        ASSERT_LT(target->health(), r.target_health);
        const std::string hurt = Teams::speech_line("british_lab", "hurt");
        // Counts "hurt" lines only, where expect_said with an empty event would demand complete
        // silence; another line spoken over the shot does not fail the row.
        int complaints = 0;
        for (const vfx::SpeechBubble* b : bubbles()) complaints += b->text() == hurt ? 1 : 0;
        if (r.complains)
            expect_said(target, "hurt");
        else
            EXPECT_EQ(complaints, 0);
        tree.step(1);
    }
}

// After a shot the firer says "fire" when the cosmetic draw falls under 0.32.
TEST_F(BlastTest, AShotMakesTheFirerBoast) {
    start();
    give_voices();
    ZorpActor* firer = active();
    firer->aim_at(-89.0);  // straight up, at nobody
    // Brings back silence before a shot. The step carries out the deletions, and the cooldown is
    // cleared last, so that a line spoken up to then cannot keep the firer quiet.
    const auto hush = [&] {
        for (const auto& child : mc->children())
            if (dynamic_cast<const vfx::SpeechBubble*>(child.get()) != nullptr) child->queue_free();
        tree.step(1);
        testing::MatchProbe::speech_cool_msec(*mc) = 0;
    };
    hush();
    {
        // The inner block ends these draws before the second set is installed, so the two never
        // overlap.
        const ScopedCosmeticDraws draws([] { return ScopedCosmeticDraws::at(0.32); });
        ASSERT_TRUE(fire("serum_shotgun"));
        EXPECT_TRUE(bubbles().empty());
        // The clock does not move between the two shots, so this zero is also what lets the single
        // voice after the second shot be credited to that shot.
        EXPECT_EQ(voices_starting("voice_"), 0);
    }
    hush();
    const ScopedCosmeticDraws draws([] { return ScopedCosmeticDraws::just_under(0.32); });
    // Fired by the same creature in the same turn as the first shot; only the draw differs, now
    // just under the chance.
    ASSERT_TRUE(fire("serum_shotgun"));
    expect_said(firer, "fire");
}

}  // namespace
}  // namespace zorps
