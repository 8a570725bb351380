/*
 * Drives ZorpActor and its ZorpLook through body settings, aiming, health display, drawing,
 * movement modes and placement on terrain. Scene tests build a SyntheticWorld and hand the actor
 * to add_child, then work through the raw pointer it returns; tests of plain geometry or colour
 * put an actor on the stack and build a ZorpLook over it. Drawing is checked by passing a Canvas
 * to the look and reading the recorded commands back by type, where index 0 is the first one
 * drawn. Order matters: tags, looks and hero strips go in before the parts are built when the
 * build has to reflect them, and a refresh or a tree step sits between a health or warp change and
 * the check of the parts that show it.
 */
#include "sim/creature/zorp_actor.hpp"
#include "sim/creature/zorp_look.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/canvas.hpp"
#include "engine/render/sprite_2d.hpp"
#include "services/look_record.hpp"
#include "services/weapons.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/match/turn_creature.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/creature/zorp_look_parts.hpp"
#include "sim/match/zorp_match_hooks.hpp"
#include "tests/support/creature_probe.hpp"
#include "tests/support/hero_strips.hpp"
#include "visual/sprite_sheets.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

// The three channels differ, so a test comparing against this colour also catches swapped
// channels.
constexpr Color BLUE_TEAM{0.25, 0.55, 0.95};

// Compares channel by channel with a tolerance, because the expected colours come from lerp and
// lightened and carry rounding error. The optional text names the case in a failure.
void expect_color(const Color& a, const Color& b, const std::string& what = {}) {
    EXPECT_NEAR(a.r, b.r, 1e-9) << what;
    EXPECT_NEAR(a.g, b.g, 1e-9) << what;
    EXPECT_NEAR(a.b, b.b, 1e-9) << what;
    EXPECT_NEAR(a.a, b.a, 1e-9) << what;
}

// A stand-in match controller: hands the creature its terrain and wind.
class FakeMatch : public Node, public ZorpMatchHooks {
public:
    FakeMatch() : Node("Match") {}
    // Hands back the plain field, so a test can swap the terrain or set it to null halfway through
    // and the next lookup sees the change.
    PixelTerrain* match_terrain() const override { return terrain; }
    WindService* match_wind_service() const override { return wind; }
    // Not owned here: the tests that set it point it at a terrain added to the scene. Null stands
    // for a match that has no terrain yet.
    PixelTerrain* terrain = nullptr;
    WindService* wind = nullptr;
};

TEST(ZorpActor, BodySettings) {
    ZorpActor z;
    EXPECT_EQ(z.collision_layer(), 2u);
    EXPECT_EQ(z.collision_mask(), 1u);
    EXPECT_EQ(z.z_index(), 20);
    // The floor limit is given in degrees and stored in radians: 62 degrees is about 1.082.
    EXPECT_NEAR(z.floor_max_angle, 62.0 * 3.14159265358979 / 180.0, 1e-9);
    EXPECT_DOUBLE_EQ(z.floor_snap_length, 10.0);
    EXPECT_DOUBLE_EQ(z.safe_margin, 0.08);
    EXPECT_NEAR(z.wall_min_slide_angle, 8.0 * 3.14159265358979 / 180.0, 1e-9);
    EXPECT_TRUE(z.floor_stop_on_slope);
    EXPECT_TRUE(z.floor_constant_speed);
    ASSERT_EQ(z.shapes().size(), 1u);
    EXPECT_EQ(z.shapes()[0].kind, ShapeKind::CAPSULE);
    EXPECT_DOUBLE_EQ(z.shapes()[0].radius, 7.0);
    EXPECT_DOUBLE_EQ(z.shapes()[0].height, 20.0);
    EXPECT_EQ(z.shapes()[0].offset, (Vec2{0.0, -2.0}));
    EXPECT_EQ(z.state(), ZorpActor::State::IDLE);
    // Pins the numeric value of the enumerator, so inserting or reordering states before FROZEN
    // fails here.
    EXPECT_EQ(static_cast<int>(ZorpActor::State::FROZEN), 3);
    EXPECT_TRUE(z.move_input_blocked());
}

TEST(ZorpActor, JoinsZorpsAndIsATurnCreature) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100}, 2, "Blaze");
    EXPECT_TRUE(z->is_in_group("zorps"));
    // Found through the group and cast to the interface, so this covers both the group membership
    // and the inheritance that code knowing just TurnCreature depends on.
    auto* tc = dynamic_cast<TurnCreature*>(w.tree.first_node_in_group("zorps"));
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->turn_team_id(), 2);
    EXPECT_EQ(tc->turn_zorp_name(), "Blaze");
    // Input and charging are both switched on first, so the single release_input call has
    // something to clear in each.
    z->enable_input(true);
    z->set_charging(true);
    tc->release_input();
    EXPECT_FALSE(z->input_enabled());
    EXPECT_FALSE(z->aim().charging);
}

TEST(ZorpActor, SpawnGraceArmsDrowningUnlessATagHoldsIt) {
    for (const char* tag : {"", "menu_parade", "intro_drop", "defer_drown"}) {
        SyntheticWorld w;
        auto made = std::make_unique<ZorpActor>();
        // The tag has to be on the actor before add_child, since the grace time starts running
        // once it is in the scene.
        if (*tag) made->set_meta(tag, true);
        ZorpActor* z = w.scene->add_child(std::move(made));
        // Together with the next step this brackets the grace time: still unarmed at 0.8 s,
        // decided by 0.9 s.
        w.tree.step_seconds(0.8);
        EXPECT_FALSE(z->can_drown()) << tag;
        w.tree.step_seconds(0.1);
        EXPECT_EQ(z->can_drown(), *tag == '\0') << tag;
    }
    // A tag set to false holds nothing.
    SyntheticWorld w;
    auto made = std::make_unique<ZorpActor>();
    // Differs from the loop above in that the key exists: the value of the tag counts, not its
    // presence.
    made->set_meta("defer_drown", false);
    ZorpActor* z = w.scene->add_child(std::move(made));
    w.tree.step_seconds(0.9);
    EXPECT_TRUE(z->can_drown());
}

// Angles are in degrees relative to the facing, with y pointing down: 0 is straight ahead and -90
// straight up. Facing mirrors x and leaves y alone, which is why both facings share the same
// expectations for y.
TEST(ZorpActor, AimGeometry) {
    ZorpActor z;
    for (const int facing : {1, -1}) {
        z.face(facing);
        z.aim_at(-90.0);
        EXPECT_NEAR(z.get_aim_dir().x, 0.0, 1e-12);
        EXPECT_NEAR(z.get_aim_dir().y, -1.0, 1e-12);
        z.aim_at(0.0);
        EXPECT_NEAR(z.get_aim_dir().x, facing, 1e-12);
        EXPECT_NEAR(z.get_aim_dir().y, 0.0, 1e-12);
    }
    z.face(1);
    z.aim_at(ZorpActor::AIM_MIN);  // backward, slightly up
    EXPECT_LT(z.get_aim_dir().x, -0.9);
    EXPECT_LT(z.get_aim_dir().y, 0.0);
    z.set_position({50, 60});
    // The muzzle sits 14 px above the origin, so an actor at (50, 60) has it at y = 60 - 14 = 46.
    EXPECT_EQ(z.get_muzzle_position(), (Vec2{50, 46}));
    EXPECT_EQ(z.get_muzzle_local(), (Vec2{0, -14}));
}

TEST(ZorpActor, HealthColourBands) {
    ZorpActor z;
    z.set_identity({.team_color = BLUE_TEAM});
    const ZorpLook look(z);
    const Color base = BLUE_TEAM.lightened(0.15);
    // Each limit belongs to the lower band: 0.56 is still the plain team colour, 0.55 down to just
    // above 0.28 blends towards yellow, and 0.28 and below blends towards red.
    expect_color(look.health_color(1.0), base);
    expect_color(look.health_color(0.56), base);
    expect_color(look.health_color(0.55), base.lerp({0.98, 0.86, 0.22}, 0.55), "0.55");
    expect_color(look.health_color(0.29), base.lerp({0.98, 0.86, 0.22}, 0.55), "0.29");
    expect_color(look.health_color(0.28), base.lerp({0.95, 0.28, 0.22}, 0.75), "0.28");
    expect_color(look.health_color(0.0), base.lerp({0.95, 0.28, 0.22}, 0.75), "0");
    // Its own ratio when none is given, with max(1, max_health).
    z.set_health(40);
    expect_color(look.health_color(), look.health_color(0.4));
    // A maximum of 0 must not divide by zero. The divisor becomes max(1, 0) = 1, so a health of
    // 0.5 gives a ratio of 0.5.
    z.set_max_health(0.0);
    z.set_health(0.5);
    expect_color(look.health_color(), look.health_color(0.5));
    EXPECT_DOUBLE_EQ(z.health_ratio(), 0.5);
    // 30 / 1 would be 30, so the ratio has to be capped at 1.
    z.set_health(30.0);
    EXPECT_DOUBLE_EQ(z.health_ratio(), 1.0);
}

TEST(ZorpActor, LabelsFollowHealth) {
    SyntheticWorld w;
    auto made = std::make_unique<ZorpActor>();
    made->set_identity({.zorp_name = "Tide", .team_color = BLUE_TEAM});
    ZorpActor* z = w.scene->add_child(std::move(made));
    auto* label = dynamic_cast<zorp_parts::Part*>(ZorpLook::of(*z)->part("HealthLabel"));
    auto* fill = dynamic_cast<zorp_parts::Part*>(ZorpLook::of(*z)->part("HealthBarFill"));
    auto* name = dynamic_cast<zorp_parts::Part*>(ZorpLook::of(*z)->part("NameLabel"));
    auto* badge = dynamic_cast<zorp_parts::Part*>(ZorpLook::of(*z)->part("NameBadge"));
    // Stops here if a part is absent or of another type, because the lines below dereference all
    // four pointers.
    ASSERT_TRUE(label && fill && name && badge);
    EXPECT_EQ(name->text(), "Tide");
    EXPECT_EQ(label->text(), "100");
    EXPECT_DOUBLE_EQ(fill->rect().size.x, 36.0);
    expect_color(badge->color(), BLUE_TEAM.with_alpha(0.85));

    z->set_health(12.2);
    ZorpLook::of(*z)->refresh();
    // The count rounds up, 12.2 to 13, so a creature with a fraction of a point left does not read
    // as 0.
    EXPECT_EQ(label->text(), "13");
    // The fill scales with the exact ratio, not the rounded label: 36 * 0.122 = 4.392 px.
    EXPECT_NEAR(fill->rect().size.x, 36.0 * 0.122, 1e-9);
    expect_color(label->color(), ZorpLook::of(*z)->health_color(0.122));
    expect_color(fill->color(), ZorpLook::of(*z)->health_color(0.122));
    EXPECT_TRUE(label->visible());

    // Any number written from outside shows as a count: the largest one for huge health.
    for (const auto& [health, text] : std::vector<std::pair<double, std::string>>{
             {1e308, "999999"}, {-1e308, "0"}, {std::numeric_limits<double>::quiet_NaN(), "0"}}) {
        // The text is worked out from the current health when asked for, so no refresh is needed.
        // Converting NaN or 1e308 straight to an integer is undefined in C++, so such values must
        // be caught before the conversion.
        z->set_health(health);
        EXPECT_EQ(ZorpLook::of(*z)->health_text(), text) << health;
    }
    z->set_health(12.2);

    // Health written to 0 directly: hidden on the next refresh, before the state changes.
    z->set_health(0.0);
    ZorpLook::of(*z)->refresh();
    // Shows that the labels hide on the health value itself and do not wait for the DEAD state.
    EXPECT_EQ(z->state(), ZorpActor::State::IDLE);
    EXPECT_FALSE(label->visible());
    EXPECT_FALSE(fill->visible());
    EXPECT_FALSE(ZorpLook::of(*z)->part("HealthBarBack")->visible());
    EXPECT_FALSE(badge->visible());
    EXPECT_FALSE(ZorpLook::of(*z)->part("TeamRing")->visible());
}

TEST(ZorpActor, TeamTint) {
    // Declared before the world so the frames exist when the parts are built, and, as locals are
    // destroyed in reverse order, they outlast the world too.
    testing::ScopedHeroStrips strips;
    SyntheticWorld w;
    auto made = std::make_unique<ZorpActor>();
    made->set_identity({.team_color = BLUE_TEAM});
    ZorpActor* z = w.scene->add_child(std::move(made));
    ASSERT_NE(ZorpLook::of(*z)->anim_sprite(), nullptr);
    // Each channel becomes 0.35 + 0.9 * team channel, which gives 0.575, 0.845 and 1.205 for this
    // team. Blue ends up above 1, so the tint can brighten as well as darken.
    expect_color(ZorpLook::of(*z)->anim_sprite()->modulate(), {0.35 + 0.9 * 0.25, 0.35 + 0.9 * 0.55, 0.35 + 0.9 * 0.95, 1.0});
    expect_color(dynamic_cast<zorp_parts::Part*>(ZorpLook::of(*z)->part("TeamRing"))->color(), BLUE_TEAM.with_alpha(0.75));
    expect_color(dynamic_cast<zorp_parts::Part*>(ZorpLook::of(*z)->part("ClaimMarker"))->color(), BLUE_TEAM.lightened(0.35));
    EXPECT_EQ(ZorpLook::of(*z)->anim_sprite()->position(), (Vec2{0, -14}));
    EXPECT_EQ(ZorpLook::of(*z)->anim_sprite()->scale(), (Vec2{1.35, 1.35}));
    EXPECT_EQ(ZorpLook::of(*z)->anim_sprite()->animation(), "idle");
    EXPECT_TRUE(ZorpLook::of(*z)->anim_sprite()->is_playing());
    EXPECT_LT(ZorpLook::of(*z)->part("TeamRing")->z_index(), 0);  // behind the other parts
}

TEST(ZorpActor, LookPicksTheBodyWithinOneToThree) {
    ZorpActor z;
    // Body numbers outside 1 to 3 are clamped, not refused: 0 becomes 1 here and 4 becomes 3
    // below.
    z.apply_look(LookRecord{0, "none", "none", "none"});
    EXPECT_EQ(z.body_id(), 1);
    z.apply_look(LookRecord{4, "none", "none", "none"});
    EXPECT_EQ(z.body_id(), 3);
    z.apply_look(nlohmann::json{{"eyes", "sleepy"}});  // no body: kept
    EXPECT_EQ(z.body_id(), 3);
    // The body may arrive as a floating-point JSON number and must still be read as 2.
    z.apply_look(nlohmann::json{{"body_id", 2.0}});
    EXPECT_EQ(z.body_id(), 2);
    EXPECT_EQ(ZorpLook::of(z), nullptr);  // outside a scene only the number changes
}

TEST(ZorpActor, LookBeforeTheSceneDecidesTheBuiltBody) {
    testing::ScopedHeroStrips strips;
    SyntheticWorld w;
    auto made = std::make_unique<ZorpActor>();
    made->apply_look(LookRecord{3, "none", "none", "none"});
    ZorpActor* z = w.scene->add_child(std::move(made));
    ASSERT_NE(ZorpLook::of(*z)->anim_sprite(), nullptr);
    EXPECT_EQ(ZorpLook::of(*z)->anim_sprite()->sprite_frames(), SpriteSheets::hero_frames(3));
    // Once the actor is in the scene, a new look swaps the frames at once, and the idle animation
    // must still be selected afterwards.
    z->apply_look(LookRecord{1, "none", "none", "none"});
    EXPECT_EQ(ZorpLook::of(*z)->anim_sprite()->sprite_frames(), SpriteSheets::hero_frames(1));
    EXPECT_EQ(ZorpLook::of(*z)->anim_sprite()->animation(), "idle");
}

TEST(ZorpActor, WithoutIdleFramesUsesTheStillPictureAndADisc) {
    {
        // An empty list leaves the heroes without idle frames, which is what sends the look to its
        // fallback.
        testing::ScopedHeroStrips strips({});
        strips.add_fallback_picture();
        SyntheticWorld w;
        ZorpActor* z = w.add_zorp({100, 100});
        EXPECT_EQ(ZorpLook::of(*z)->anim_sprite(), nullptr);
        ASSERT_NE(ZorpLook::of(*z)->still_sprite(), nullptr);
        EXPECT_EQ(ZorpLook::of(*z)->still_sprite()->position(), (Vec2{0, -6}));
        EXPECT_EQ(ZorpLook::of(*z)->still_sprite()->scale(), (Vec2{0.055, 0.055}));
        Canvas canvas;
        ZorpLook::of(*z)->draw(canvas);
        const auto discs = canvas.all<CanvasCircle>();
        ASSERT_EQ(discs.size(), 2u);  // body disc and halo
        EXPECT_DOUBLE_EQ(discs[0]->radius, 11.0);
        EXPECT_EQ(discs[0]->center, (Vec2{0, -4}));
        EXPECT_DOUBLE_EQ(discs[1]->radius, 15.0);
        z->play_action("fire");  // no animated sprite: nothing to play
        // The lock must stay at 0 when nothing plays, or the look would be waiting on an action
        // that never started.
        EXPECT_DOUBLE_EQ(ZorpLook::of(*z)->action_lock(), 0.0);
    }
    {
        testing::ScopedHeroStrips strips({});
        SyntheticWorld w;
        ZorpActor* z = w.add_zorp({100, 100});
        EXPECT_EQ(ZorpLook::of(*z)->anim_sprite(), nullptr);
        EXPECT_EQ(ZorpLook::of(*z)->still_sprite(), nullptr);
        // With neither frames nor a picture the body has no sprite, yet the labels are still
        // built.
        EXPECT_NE(ZorpLook::of(*z)->part("HealthLabel"), nullptr);
    }
}

TEST(ZorpActor, IdleDrawsOnlyTheHaloAndActiveDrawsTheAim) {
    testing::ScopedHeroStrips strips;
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    // Set after the parts were built, so the halo colour below shows that drawing reads the
    // current identity.
    z->set_identity({.team_color = BLUE_TEAM});
    Canvas idle;
    ZorpLook::of(*z)->draw(idle);
    ASSERT_EQ(idle.commands().size(), 1u);
    EXPECT_DOUBLE_EQ(idle.all<CanvasCircle>()[0]->radius, 15.0);
    expect_color(idle.all<CanvasCircle>()[0]->color, BLUE_TEAM.with_alpha(0.22));

    z->set_active(true);
    z->aim_at(0.0);
    z->face(-1);
    Canvas active;
    ZorpLook::of(*z)->draw(active);
    const auto lines = active.all<CanvasLine>();
    // Drawn in a fixed order, ray first and ticks after, and the indexes below rely on it.
    ASSERT_EQ(lines.size(), 5u);  // ray + four ticks (no weapon in hand)
    EXPECT_EQ(lines[0]->from, (Vec2{0, -14}));
    // With an aim of 0 and facing -1 the ray runs 42 px to the left at muzzle height, and the
    // first tick begins 12 px along it.
    EXPECT_NEAR(lines[0]->to.x, -42.0, 1e-9);  // mirrored
    EXPECT_NEAR(lines[0]->to.y, -14.0, 1e-9);
    EXPECT_DOUBLE_EQ(lines[0]->width, 2.5);
    expect_color(lines[0]->color, BLUE_TEAM.lightened(0.45).with_alpha(0.95));
    EXPECT_NEAR(lines[1]->from.x, -12.0, 1e-9);

    // Dead: nothing at all.
    z->take_damage(1000);
    Canvas dead;
    ZorpLook::of(*z)->draw(dead);
    EXPECT_TRUE(dead.empty());
}

TEST(ZorpActor, ShotgunStockFlipsSideWithTheFacing) {
    ZorpActor z;
    const ZorpLook look(z);
    z.hold_weapon("serum_shotgun");
    z.aim_at(0.0);
    Vec2 stock[2];
    for (int i = 0; i < 2; ++i) {
        z.face(i == 0 ? 1 : -1);
        Canvas canvas;
        look.draw_held_weapon(canvas, z.get_aim_dir(), ZorpActor::MUZZLE_LOCAL);
        const auto lines = canvas.all<CanvasLine>();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0]->to.x - lines[0]->from.x, 14.0 * z.aim().facing, 1e-9);  // barrel grip -> tip
        // Kept as a vector from start to end, so the two facings can be compared without regard to
        // where the grip is.
        stock[i] = lines[1]->to - lines[1]->from;
    }
    // Behind the grip on either side, and on the upper side of the barrel both ways.
    EXPECT_NEAR(stock[0].x, -2.0, 1e-9);
    EXPECT_NEAR(stock[1].x, 2.0, 1e-9);
    // A perpendicular taken straight from the aim would turn over with it: 5 px to the upper side
    // of (1, 0) is y = -5, but the same rotation of (-1, 0) gives y = +5. The side therefore has
    // to depend on the facing to keep -5 in both.
    EXPECT_NEAR(stock[0].y, -5.0, 1e-9);
    EXPECT_NEAR(stock[1].y, -5.0, 1e-9);
}

TEST(ZorpActor, GlyphsByWeapon) {
    ZorpActor z;
    const ZorpLook look(z);
    z.aim_at(0.0);
    struct Case {
        // A row gives the weapon id and how many lines, circles and rectangles its glyph records.
        // The counts tell the shapes apart without fixing their exact size.
        const char* id;
        std::size_t lines, discs, rects;
    };
    for (const Case c : {Case{"spore_bazooka", 1, 1, 0}, Case{"culture_grenade", 1, 1, 0}, Case{"dynamite", 0, 0, 1},
                         Case{"pilus_rope", 1, 0, 0}, Case{"flamethrower", 1, 1, 0}, Case{"mine", 1, 0, 0},
                         Case{"", 0, 0, 0}}) {
        z.hold_weapon(c.id);
        Canvas canvas;
        look.draw_held_weapon(canvas, z.get_aim_dir(), ZorpActor::MUZZLE_LOCAL);
        EXPECT_EQ(canvas.all<CanvasLine>().size(), c.lines) << c.id;
        EXPECT_EQ(canvas.all<CanvasCircle>().size(), c.discs) << c.id;
        EXPECT_EQ(canvas.all<CanvasRect>().size(), c.rects) << c.id;
    }
}

TEST(ZorpActor, TrajectoryPreviewOnlyForShellsAndStopsAtTerrain) {
    SyntheticWorld w;
    w.tree.root().emplace_child<Weapons>();
    auto* match = w.scene->emplace_child<FakeMatch>();
    match->terrain = testing::add_terrain(*w.scene, testing::flat_terrain_image(1200, 600, 400));
    auto made = std::make_unique<ZorpActor>();
    made->set_position({200, 382});
    // Added below the match, not directly to the scene, so that the actor reaches this terrain
    // through the match hooks.
    ZorpActor* z = match->add_child(std::move(made));
    z->set_active(true);
    z->aim_at(10.0);  // a little downward: it meets the floor ahead

    // Returns the whole canvas by value, so each call records a fresh arc for the weapon, aim and
    // charge of that moment.
    auto dashes = [&] {
        Canvas canvas;
        ZorpLook::of(*z)->draw_aim_arc(canvas);
        return canvas;
    };
    z->hold_weapon("spore_bazooka");
    Canvas arc = dashes();
    const auto lines = arc.all<CanvasLine>();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0]->width, 1.5);
    EXPECT_NEAR(lines[0]->color.a, 0.38, 1e-9);
    // The first dash starts 22 px along the aim from the muzzle (drawn in the creature's frame).
    const Vec2 start = ZorpActor::MUZZLE_LOCAL + z->get_aim_dir() * 22.0;
    EXPECT_NEAR(lines[0]->from.x, start.x, 1e-9);
    EXPECT_NEAR(lines[0]->from.y, start.y, 1e-9);
    // It lands on the floor: the end disc is the hit one.
    const auto end = arc.all<CanvasCircle>();
    ASSERT_EQ(end.size(), 1u);
    EXPECT_DOUBLE_EQ(end[0]->radius, 4.0);
    // The disc is recorded in the creature's frame, so its world position is needed before asking
    // the terrain.
    EXPECT_TRUE(match->terrain->is_solid(end[0]->center + z->global_position()));

    // Charging widens the dashes from 1.5 to 2.0.
    z->set_charging(true);
    EXPECT_DOUBLE_EQ(dashes().all<CanvasLine>()[0]->width, 2.0);

    for (const char* id : {"serum_shotgun", "enzyme_punch", "air_strike", "mine", "mitosis_warp", "skip_go", "",
                           "no_such_weapon"}) {
        // The actor is still active and charging here, so an empty canvas comes from the weapon
        // alone. An unknown id must also draw nothing instead of failing.
        z->hold_weapon(id);
        EXPECT_TRUE(dashes().empty()) << id;
    }
}

TEST(ZorpActor, TrajectoryPreviewIntoOpenAirEndsWithTheSmallDisc) {
    SyntheticWorld w;
    w.tree.root().emplace_child<Weapons>();
    // This world has no terrain and the actor has no match above it, so the arc meets nothing and
    // runs until its points are used up.
    ZorpActor* z = w.add_zorp({200, 300});
    z->set_active(true);
    z->hold_weapon("spore_bazooka");
    z->aim_at(-80.0);
    Canvas canvas;
    ZorpLook::of(*z)->draw_aim_arc(canvas);
    const auto end = canvas.all<CanvasCircle>();
    ASSERT_EQ(end.size(), 1u);
    // Radius 3 marks an arc that ended in the air, against 4 for one that hit terrain.
    EXPECT_DOUBLE_EQ(end[0]->radius, 3.0);
    EXPECT_NEAR(end[0]->color.a, 0.5, 1e-9);
    // 90 points at most: 45 dashes.
    EXPECT_LE(canvas.all<CanvasLine>().size(), 45u);
}

TEST(ZorpActor, WindBendsTheWindAffectedPreview) {
    SyntheticWorld w;
    w.tree.root().emplace_child<Weapons>();
    auto* match = w.scene->emplace_child<FakeMatch>();
    match->wind = match->emplace_child<WindService>();
    ZorpActor* z = match->add_child(std::make_unique<ZorpActor>());
    z->set_position({200, 300});
    z->set_active(true);
    z->hold_weapon("spore_bazooka");
    z->aim_at(-60.0);
    // Takes the end of the last dash, where the sideways drift has had the longest time to build
    // up.
    auto last_x = [&] {
        Canvas canvas;
        ZorpLook::of(*z)->draw_aim_arc(canvas);
        return canvas.all<CanvasLine>().back()->to.x;
    };
    // Measured before the wind is set, with the same actor, aim and weapon, so the wind accounts
    // for the whole difference.
    const double calm = last_x();
    match->wind->set_wind_force(1.0);
    EXPECT_GT(last_x(), calm + 10.0);
}

TEST(ZorpActor, ChargePip) {
    ZorpActor z;
    const ZorpLook look(z);
    z.show_charge(0.5);
    Canvas canvas;
    look.draw_charge_pip(canvas);
    const auto rects = canvas.all<CanvasRect>();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0]->rect, (Rect2{-22, -52, 44, 7}));
    // The bar lies 1 px inside the 44 by 7 back, which leaves 42 px for a full charge: 42 * 0.5 =
    // 21.
    EXPECT_EQ(rects[1]->rect, (Rect2{-21, -51, 21, 5}));
    EXPECT_FALSE(rects[2]->filled);
    // A charge above 1 is capped, or the bar would run out of its frame at 42 * 3 = 126 px.
    z.show_charge(3.0);
    Canvas full;
    look.draw_charge_pip(full);
    EXPECT_DOUBLE_EQ(full.all<CanvasRect>()[1]->rect.size.x, 42.0);
}

TEST(ZorpActor, MenuMascot) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    // Activated first, so the IDLE check below proves that becoming a mascot also ends the active
    // state.
    z->set_active(true);
    z->configure_menu_mascot();
    EXPECT_TRUE(z->get_meta<bool>("menu_parade", false));
    EXPECT_EQ(z->collision_layer(), 0u);
    EXPECT_EQ(z->collision_mask(), 0u);
    EXPECT_FALSE(z->is_physics_processing());
    EXPECT_EQ(z->state(), ZorpActor::State::IDLE);
    EXPECT_EQ(z->z_index(), 40);
    for (const char* p : {"HealthLabel", "HealthBarBack", "HealthBarFill", "NameLabel", "NameBadge", "ClaimMarker"})
        EXPECT_FALSE(ZorpLook::of(*z)->part(p)->visible()) << p;
    EXPECT_TRUE(ZorpLook::of(*z)->part("TeamRing")->visible());
    // A refresh keeps the figure's labels hidden, and drowning never arms.
    ZorpLook::of(*z)->refresh();
    EXPECT_FALSE(ZorpLook::of(*z)->part("HealthLabel")->visible());
    // Longer than the spawn grace time, so drowning would have armed by now without the tag. The
    // unchanged height below also shows that no gravity acts on it.
    w.tree.step_seconds(1.0);
    EXPECT_FALSE(z->can_drown());
    EXPECT_DOUBLE_EQ(z->global_position().y, 100.0);

    // Made a figure before it enters the scene: the same once its parts are built.
    auto early = std::make_unique<ZorpActor>();
    // No parts exist yet, so the choice has to be remembered and applied when the actor enters the
    // scene.
    early->configure_menu_mascot();
    ZorpActor* e = w.scene->add_child(std::move(early));
    for (const char* p : {"HealthLabel", "HealthBarBack", "HealthBarFill", "NameLabel", "NameBadge", "ClaimMarker"})
        EXPECT_FALSE(ZorpLook::of(*e)->part(p)->visible()) << "early " << p;
    EXPECT_EQ(e->z_index(), 40);
    EXPECT_FALSE(e->is_physics_processing());
    w.tree.step_seconds(1.0);
    EXPECT_FALSE(e->can_drown());
}

TEST(ZorpActor, SetActive) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    z->enable_input(false);
    PlayerIntent asked;
    asked.jump = true;
    asked.move_axis = 0.7;
    // Leaves a stored jump and walk behind. Activation must clear them, or the creature would act
    // on them as soon as its turn begins.
    z->take_intent(asked);
    z->set_active(true);
    EXPECT_EQ(z->state(), ZorpActor::State::ACTIVE);
    EXPECT_FALSE(z->input_enabled());  // activation never enables input
    EXPECT_FALSE(z->intent().jump);
    EXPECT_DOUBLE_EQ(z->intent().move_axis, 0.0);
    EXPECT_TRUE(z->move_input_blocked());

    z->enable_input(true);
    z->set_charging(true);
    z->velocity = {130, 0};
    // Ending the turn stops an ordinary walk, so 130 drops to 0, along with input and charge.
    z->set_active(false);
    EXPECT_EQ(z->state(), ZorpActor::State::IDLE);
    EXPECT_FALSE(z->input_enabled());
    EXPECT_FALSE(z->aim().charging);
    EXPECT_DOUBLE_EQ(z->velocity.x, 0.0);

    // Knocked or falling fast: the sideways motion stays.
    z->knockback({200, -300});
    z->set_active(false);
    EXPECT_DOUBLE_EQ(z->velocity.x, 200.0);

    // From FROZEN to IDLE; a dead creature ignores it.
    testing::CreatureProbe::set_state(*z, ZorpActor::State::FROZEN);
    z->set_active(false);
    EXPECT_EQ(z->state(), ZorpActor::State::IDLE);
    z->take_damage(1000);
    z->set_active(true);
    EXPECT_EQ(z->state(), ZorpActor::State::DEAD);
}

TEST(ZorpActor, PhysicallyBusy) {
    SyntheticWorld w(testing::flat_terrain_image(400, 400, 300), 340.0);
    ZorpActor* z = w.add_zorp_on_floor(200, 300);
    // Lets the actor settle, so that it counts as grounded and slow before the single causes are
    // tried.
    w.tree.step(2);
    EXPECT_FALSE(z->is_physically_busy());
    for (const ZorpActor::Mode m : {ZorpActor::Mode::WARP, ZorpActor::Mode::TUNNEL, ZorpActor::Mode::PARACHUTE,
                                    ZorpActor::Mode::JET}) {
        z->enter_mode(m);
        EXPECT_TRUE(z->is_physically_busy());
        // Left again before the next pass, so each mode is shown to be enough by itself.
        z->leave_mode(m);
    }
    // On the ground the speed limit lies between 39 and 41.
    z->velocity = {41, 0};
    EXPECT_TRUE(z->is_physically_busy());
    z->velocity = {39, 0};
    EXPECT_FALSE(z->is_physically_busy());  // grounded and slow
    z->velocity = {};
    // The probe returns a reference, so the remaining knock time can be written directly. The
    // limit lies between 0.04 and 0.06.
    testing::CreatureProbe::knock_air_left(*z) = 0.06;
    EXPECT_TRUE(z->is_physically_busy());
    testing::CreatureProbe::knock_air_left(*z) = 0.04;
    EXPECT_FALSE(z->is_physically_busy());
    testing::CreatureProbe::knock_air_left(*z) = 0.0;

    // Airborne and drifting.
    z->set_global_position({200, 200});
    // In the air the limit is lower than on the ground: a speed of 19 already counts, while 10
    // does not.
    z->velocity = {0, 19};
    EXPECT_TRUE(z->is_physically_busy());
    z->velocity = {0, 10};
    EXPECT_FALSE(z->is_physically_busy());
    // Hanging just over its water line while it may drown.
    z->set_global_position({100, 335});
    z->allow_drowning(true);
    EXPECT_TRUE(z->is_physically_busy());
    z->allow_drowning(false);
    EXPECT_FALSE(z->is_physically_busy());
    // The dead are never busy.
    z->velocity = {500, 500};
    z->take_damage(1000);
    EXPECT_FALSE(z->is_physically_busy());
}

TEST(ZorpActor, FinishWarpAt) {
    SyntheticWorld w(testing::flat_terrain_image(400, 400, 300));
    ZorpActor* z = w.add_zorp_on_floor(50, 300);
    z->set_active(true);
    z->enter_mode(ZorpActor::Mode::WARP);
    z->hide();
    z->finish_warp_at({300, 200});
    EXPECT_FALSE(z->in_mode(ZorpActor::Mode::WARP));
    EXPECT_TRUE(z->visible());
    EXPECT_EQ(z->global_position(), (Vec2{300, 200}));
    // The actor leaves the warp already falling, and fall_speed has to agree with the velocity.
    EXPECT_EQ(z->velocity, (Vec2{0, 90}));
    EXPECT_DOUBLE_EQ(z->fall_speed(), 90.0);
    // Above the limit tested in PhysicallyBusy, so the creature counts as busy right after it
    // arrives.
    EXPECT_DOUBLE_EQ(testing::CreatureProbe::knock_air_left(*z), 0.12);
    EXPECT_TRUE(z->can_drown());
    w.tree.step(1);  // the look follows on its step
    EXPECT_TRUE(ZorpLook::of(*z)->claim_marker()->visible());
    w.tree.step(59);
    EXPECT_DOUBLE_EQ(z->global_position().y, 300 - ZorpActor::FLOOR_OFFSET);
}

TEST(ZorpActor, WarpIntoAThinOverhangIsMovedOutAtOnce) {
    Image img = testing::flat_terrain_image(400, 400, 300);
    testing::fill_solid(img, 150, 190, 350, 196);  // a 6 px shelf
    SyntheticWorld w(img);
    ZorpActor* z = w.add_zorp({50, 100});
    // No tree step follows, so the way out of the shelf must be found inside this call. It has to
    // lead up: the result lies above the shelf top at 190, not in the gap below it.
    z->finish_warp_at({250, 200});  // torso inside the shelf
    EXPECT_FALSE(z->torso_embedded(w.terrain));
    EXPECT_LT(z->global_position().y, 190.0);
}

TEST(ZorpActor, PlaceOnSurfaceAndFloor) {
    Image img = testing::flat_terrain_image(400, 400, 300);
    // A block 50 px high on the floor, so the surface at x = 150 is y = 250 while at x = 300 it is
    // still 300.
    testing::fill_solid(img, 100, 250, 200, 300);
    SyntheticWorld w(img);
    ZorpActor* z = w.add_zorp({10, 10});
    z->velocity = {50, 50};
    // Finds the height itself from the column at x, while place_on_floor below is told the floor
    // height by its caller. Both must also clear the old velocity.
    z->place_on_surface(*w.terrain, 150);
    EXPECT_EQ(z->global_position(), (Vec2{150, 250 - ZorpActor::FLOOR_OFFSET}));
    EXPECT_EQ(z->velocity, (Vec2{}));
    z->place_on_floor(*w.terrain, 300, 300);
    EXPECT_EQ(z->global_position(), (Vec2{300, 300 - ZorpActor::FLOOR_OFFSET}));
}

TEST(ZorpActor, FindsTheTerrainThroughTheMatchOrTheGroup) {
    SyntheticWorld w(testing::flat_terrain_image(100, 100, 50));
    ZorpActor* loose = w.add_zorp({10, 10});
    EXPECT_EQ(loose->find_terrain(), w.terrain);
    auto* match = w.scene->emplace_child<FakeMatch>();
    // A second terrain in the same scene with a different floor. The first one still wins a search
    // by group, so the two lookups give different answers.
    match->terrain = testing::add_terrain(*w.scene, testing::flat_terrain_image(100, 100, 60));
    ZorpActor* z = match->add_child(std::make_unique<ZorpActor>());
    EXPECT_EQ(z->find_terrain(), match->terrain);
    match->terrain = nullptr;  // none set yet: the group's
    EXPECT_EQ(z->find_terrain(), w.terrain);

    SyntheticWorld bare;
    ZorpActor* alone = bare.add_zorp({10, 10});
    EXPECT_EQ(alone->find_terrain(), nullptr);
    EXPECT_FALSE(alone->pixel_grounded());
    // Null is accepted and means not embedded, so the result of find_terrain can be passed on
    // without a check.
    EXPECT_FALSE(alone->torso_embedded(nullptr));
}

}  // namespace
}  // namespace zorps
