/*
 * Exports a checkpoint from a running headless match, alters the match or the JSON, imports it
 * again and compares the result with what was written. The fixture starts the match and offers
 * small readers for creatures, mines, crates, ammunition and terrain pixels. Tests that go through
 * apply get one frame after the import; those that call AsyncSnapshot directly look at the state
 * before any frame runs. Some cases feed back JSON that no export would write, since a checkpoint
 * comes from the opponent's machine. The log checks need the import to report what it corrected or
 * left out.
 */
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/creature/zorp_look.hpp"
#include "engine/core/base64.hpp"
#include "engine/io/image.hpp"
#include "modes/async_snapshot.hpp"
#include "services/ammo_table.hpp"
#include "sim/match/match_digest.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/world/zorp_mine.hpp"
#include "tests/sim/match/match_fixture.hpp"
#include "tests/support/creature_probe.hpp"

namespace zorps {
namespace {

using nlohmann::json;
using testing::MatchWorld;

// Checkpoints written from and applied to a real headless match of four teams.
class AsyncSnapshotMatch : public MatchWorld {
protected:
    MatchController* start(int teams = 4) {
        // The size is set before the match starts; the mine test's limits of 0 across and 699 down
        // rest on these 1400 by 700 units.
        world = {1400, 700};
        MatchController* mc = start_local(teams);
        run_start_up(mc, 2400);
        EXPECT_TRUE(mc->startup_finished());
        return mc;
    }
    std::vector<ZorpActor*> zorps() { return tree.nodes_in_group_as<ZorpActor>("zorps"); }
    std::vector<ZorpMine*> mines() { return tree.nodes_in_group_as<ZorpMine>("mines"); }
    std::vector<SupplyCrate*> crates() {
        std::vector<SupplyCrate*> out;
        // A crate replaced by an import can stay in the group until the next frame, so those
        // queued for deletion are passed over. The mines have no such filter: count them only
        // after a frame, as apply gives.
        for (SupplyCrate* c : tree.nodes_in_group_as<SupplyCrate>("crates"))
            if (!c->is_queued_for_deletion()) out.push_back(c);
        return out;
    }
    // Weapon id to count: the order of a table is not part of it.
    static std::map<int, std::map<std::string, int>> counts(const std::map<int, AmmoTable>& ammo) {
        // Nested maps sort by team and weapon id, so two tables with the same entries in another
        // order compare equal. A team whose table is empty gets no key at all.
        std::map<int, std::map<std::string, int>> out;
        for (const auto& [team, table] : ammo)
            for (const auto& [id, n] : table.entries) out[team][id] = n;
        return out;
    }
    std::vector<std::uint8_t> terrain_bytes(MatchController* mc) { return mc->terrain()->image()->bytes(); }
    // Applies, and one frame lets the removed mines and crates go.
    void apply(MatchController* mc, const json& cp, const std::string& terrain = "") {
        AsyncSnapshot::import_checkpoint(*mc, cp, terrain);
        tree.step(1);
    }
    static json mine_entry(double x, double y, const std::string& weapon, int owner) {
        return json{{"x", x}, {"y", y}, {"weapon_id", weapon}, {"owner_team", owner}, {"armed", true}};
    }
};

// Round trip on an unchanged match: the digest, pixels, ammunition and a second export must all
// equal what was taken before the import.
TEST_F(AsyncSnapshotMatch, WritingAndApplyingToTheSameMatchChangesNothing) {
    MatchController* mc = start();
    const std::vector<ZorpActor*> all = zorps();
    ASSERT_GE(all.size(), 4u);
    const WeaponRecord mine = weapons->get_weapon("mine");
    // One mine has a creature as its owner and the next has none, so both kinds of ownership make
    // the trip.
    mc->weapon_host().spawn_mine({300.0, 200.0}, mine, all[1], {}, true);
    mc->weapon_host().spawn_mine({700.0, 220.0}, mine, nullptr, {}, true);
    SupplyCrate* crate = testing::MatchProbe::spawn_crate_at(*mc, {900.0, 100.0}, CrateType::HEALTH, 2, true);
    crate->payload = json{{"note", "kept"}};
    // A half point shows that health is not rounded to a whole number on the way.
    all[2]->set_health(37.5);
    // Clocks held and the world at rest, so a frame changes nothing by itself.
    mc->turn_machine()->set_physics_process(false);
    for (int i = 0; i < 120; ++i) tree.step(1);
    const std::uint64_t before = match_state_digest(*mc);
    // The import is followed by one frame in apply. If a plain frame already altered the digest, a
    // later difference could not be blamed on the import, so that is ruled out first.
    tree.step(1);
    ASSERT_EQ(match_state_digest(*mc), before) << "the world is not at rest";
    const json cp = AsyncSnapshot::export_checkpoint(*mc);
    const std::vector<std::uint8_t> pixels = terrain_bytes(mc);
    const auto ammo = counts(mc->weapon_runtime().ammo_by_team);
    const int owner_before = mines().front()->owner_team_id;

    apply(mc, cp, AsyncSnapshot::export_terrain_b64(*mc));

    EXPECT_EQ(match_state_digest(*mc), before);
    EXPECT_EQ(terrain_bytes(mc), pixels);
    EXPECT_EQ(counts(mc->weapon_runtime().ammo_by_team), ammo);
    // JSON arrays compare in order, so creatures, mines and crates must also come back in the
    // sequence in which they were written.
    EXPECT_EQ(AsyncSnapshot::export_checkpoint(*mc), cp);
    ASSERT_EQ(mines().size(), 2u);
    for (ZorpMine* m : mines()) EXPECT_TRUE(m->is_armed());
    EXPECT_EQ(mines().front()->owner_team_id, owner_before);
    ASSERT_EQ(crates().size(), 1u);
    EXPECT_EQ(crates().front()->payload, (json{{"note", "kept"}}));
    EXPECT_EQ(crates().front()->allowed_team_id, 2);
}

TEST_F(AsyncSnapshotMatch, TeamIdsTravelAsTextKeysAndComeBackAsIntegers) {
    MatchController* mc = start();
    // Each team selects a different weapon, so an entry restored under the wrong team would show.
    mc->mode_host().set_selected_weapon_by_team({{0, "spore_bazooka"}, {1, "culture_grenade"}, {2, "serum_shotgun"}, {3, "mine"}});
    const json cp = AsyncSnapshot::export_checkpoint(*mc);
    for (const char* key : {"0", "1", "2", "3"}) {
        EXPECT_TRUE(cp["ammo_by_team"].contains(key)) << key;
        EXPECT_TRUE(cp["selected_weapon_by_team"].contains(key)) << key;
    }
    // Going through text and back leaves only what JSON can hold: object keys are strings, and the
    // import has to turn "0" to "3" into integers again.
    const std::string text = cp.dump();
    json back = json::parse(text);
    back["selected_weapon_by_team"]["x1"] = "spore_bazooka";  // not a team id: skipped
    // Both tables are emptied first, so whatever is found after the import came from the
    // checkpoint.
    mc->mode_host().set_selected_weapon_by_team({});
    mc->weapon_runtime().ammo_by_team.clear();
    apply(mc, back);
    const std::map<int, std::string> want{{0, "spore_bazooka"}, {1, "culture_grenade"}, {2, "serum_shotgun"}, {3, "mine"}};
    EXPECT_EQ(mc->selected_weapon_by_team(), want);
    std::vector<int> teams_back;
    for (const auto& [team, table] : mc->weapon_runtime().ammo_by_team) teams_back.push_back(team);
    EXPECT_EQ(teams_back, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(AsyncSnapshotMatch, DeadStaysDeadAndTheLivingAreRevivedWithTheirWrittenHealth) {
    MatchController* mc = start(2);
    const std::vector<ZorpActor*> all = zorps();
    ZorpActor* dead = all[1];
    ZorpActor* alive = all[2];
    dead->set_health(0.0);
    testing::CreatureProbe::set_state(*dead, ZorpActor::State::DEAD);
    alive->set_health(61.0);
    const json cp = AsyncSnapshot::export_checkpoint(*mc);

    // The two creatures swap conditions after the export. An import that left either of them
    // alone, or restored health without the state, would fail.
    dead->set_health(100.0);
    testing::CreatureProbe::set_state(*dead, ZorpActor::State::IDLE);
    alive->set_health(0.0);
    testing::CreatureProbe::set_state(*alive, ZorpActor::State::DEAD);
    apply(mc, cp);

    EXPECT_EQ(dead->state(), ZorpActor::State::DEAD);
    EXPECT_EQ(dead->health(), 0.0);
    EXPECT_EQ(alive->state(), ZorpActor::State::IDLE);
    EXPECT_EQ(alive->health(), 61.0);
}

TEST_F(AsyncSnapshotMatch, HealthAboveACreaturesMostIsTakenAsItsMost) {
    MatchController* mc = start(2);
    ZorpActor* z = zorps()[1];
    json cp = AsyncSnapshot::export_checkpoint(*mc);
    // The value 1e308 is finite, so a check for infinity alone would let it pass, yet it is far
    // beyond what an int can hold, and the health label shows a whole number.
    for (json& entry : cp["zorps"])
        if (entry["team"] == z->team_id() && entry["name"] == z->zorp_name()) entry["hp"] = 1e308;
    apply(mc, cp);
    EXPECT_EQ(z->health(), z->max_health());
    EXPECT_EQ(ZorpLook::of(*z)->health_text(), std::to_string(static_cast<int>(z->max_health())));
    EXPECT_TRUE(logged("above the creature's most"));
}

TEST_F(AsyncSnapshotMatch, MinesFromTheOpponentAreCheckedCappedAndKeepTheirOwners) {
    MatchController* mc = start(2);
    json cp = AsyncSnapshot::export_checkpoint(*mc);
    json list = json::array();
    // The unknown weapon does not cost the entry its place: it comes back as a plain mine, still
    // owned by team 1.
    list.push_back(mine_entry(200.0, 100.0, "no_such_weapon", 1));
    list.push_back(mine_entry(250.0, 100.0, "mine", -1));  // a landscape mine
    list.push_back(mine_entry(-500.0, 99999.0, "mine", 0));  // outside the world
    // Infinity survives only because the JSON object is handed over directly; written out as text
    // it would become null.
    list.push_back(json{{"x", std::numeric_limits<double>::infinity()}, {"y", 10.0}});
    list.push_back(json{{"x", "left"}, {"y", 10.0}});
    list.push_back("not an object");
    // With the three usable entries above, these make 83 candidates, enough to go past the cap.
    // Entries that are refused leave no gap, so the first three results are still the first three
    // usable ones.
    for (int i = 0; i < 80; ++i) list.push_back(mine_entry(300.0 + i, 100.0, "mine", 0));
    cp["mines"] = list;
    apply(mc, cp);

    const std::vector<ZorpMine*> got = mines();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(AsyncSnapshot::MAX_MINES));
    EXPECT_EQ(got[0]->weapon.id, "mine");
    EXPECT_EQ(got[0]->owner_team_id, 1);
    EXPECT_EQ(got[1]->owner_team_id, -1) << "a landscape mine stays nobody's";
    EXPECT_EQ(got[2]->global_position().x, 0.0) << "kept inside the world";
    EXPECT_GE(got[2]->global_position().y, 699.0);
    EXPECT_TRUE(logged("not finite"));
    EXPECT_TRUE(logged("too many mines"));
}

TEST_F(AsyncSnapshotMatch, AFallingCrateComesBackRestingAndFallsWithoutItsChute) {
    MatchController* mc = start(2);
    SupplyCrate* falling = testing::MatchProbe::spawn_crate_at(*mc, {600.0, 20.0}, CrateType::WEAPON, -1);
    // Half a second of falling at 60 frames a second: the crate is under way but has not landed,
    // which the next check confirms.
    for (int i = 0; i < 30; ++i) tree.step(1);
    ASSERT_FALSE(falling->is_settled());
    const Vec2 written = falling->global_position();
    json cp = AsyncSnapshot::export_checkpoint(*mc);
    ASSERT_EQ(cp["crates"].size(), 1u);
    cp["crates"][0]["payload"] = json{{"weapon_id", "no_such_weapon"}, {"count", 2}};
    // Only a position and a payload are given; the other fields may be absent and the crate is
    // still made.
    cp["crates"].push_back(json{{"x", 650.0}, {"y", 20.0}, {"payload", json{{"weapon_id", "mine"}}}});
    // Called without apply's frame, because the crate would start to fall in it and no longer
    // stand exactly at the written position.
    AsyncSnapshot::import_checkpoint(*mc, cp);

    const std::vector<SupplyCrate*> got = crates();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->global_position(), written);
    EXPECT_TRUE(got[0]->is_settled());
    EXPECT_FALSE(got[0]->is_airdrop());
    EXPECT_EQ(got[0]->payload, (json{{"count", 2}})) << "a weapon the catalogue lacks is dropped";
    EXPECT_EQ(got[1]->payload, (json{{"weapon_id", "mine"}}));
    for (int i = 0; i < 30; ++i) tree.step(1);
    EXPECT_GT(got[0]->global_position().y, written.y) << "nothing holds it up";
    EXPECT_FALSE(got[0]->chute_visible());
}

TEST_F(AsyncSnapshotMatch, RestoreWithADeadActiveCreatureStartsTheNextTurn) {
    MatchController* mc = start(2);
    TurnMachine* tm = mc->turn_machine();
    int started = 0;
    tm->turn_started.connect(mc->handle(), [&](Node*) { ++started; });
    const std::vector<ZorpActor*> all = zorps();
    ZorpActor* gone = all[0];
    // Only the checkpoint is edited. The creature in the world still lives and no import runs, so
    // the written alive flag is what must send the turn onward.
    json cp = AsyncSnapshot::export_checkpoint(*mc);
    cp["active_team_id"] = gone->team_id();
    cp["active_zorp_name"] = gone->zorp_name();
    for (json& z : cp["zorps"])
        if (z["name"] == gone->zorp_name() && z["team"] == gone->team_id()) z["alive"] = false;

    // The count tells the two outcomes apart: starting a new turn raises turn_started, so it goes
    // from 0 to 1, while resuming one below leaves it at 1.
    AsyncSnapshot::restore_turn_machine(*mc, cp, testing::MatchProbe::resolved_scheme(*mc));
    EXPECT_EQ(started, 1);
    ZorpActor* now = tm->active_zorp_as<ZorpActor>();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, gone);
    EXPECT_TRUE(now->is_alive());
    EXPECT_EQ(tm->state, TurnMachine::State::ACTIVE);

    // A living creature named resumes its own turn, with a full clock and no turn-start event.
    ZorpActor* living = all[1];
    cp["active_team_id"] = living->team_id();
    cp["active_zorp_name"] = living->zorp_name();
    // The clock is run down so that the check against turn_time sees it refilled, not merely left
    // as it was.
    tm->_time_remaining = 3.0;
    AsyncSnapshot::restore_turn_machine(*mc, cp, testing::MatchProbe::resolved_scheme(*mc));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(tm->active_zorp_as<ZorpActor>(), living);
    EXPECT_EQ(tm->_time_remaining, tm->turn_time);
    EXPECT_EQ(living->state(), ZorpActor::State::ACTIVE);
}

TEST_F(AsyncSnapshotMatch, TerrainTextThatIsNotAPngOfTheMatchSizeLeavesTheTerrain) {
    MatchController* mc = start(2);
    const std::vector<std::uint8_t> pixels = terrain_bytes(mc);
    Image small(64, 32, Rgba8{10, 20, 30, 255});
    const std::vector<std::uint8_t> small_png = small.encode_png();
    // Each text fails at a later stage than the one before: no text, text that is not base64,
    // base64 that holds no PNG, and a valid PNG of 64 by 32 pixels, the wrong size.
    const std::string cases[] = {"", "not base64!", base64_encode(std::string_view("plain words, no picture")),
                                 base64_encode(small_png)};
    for (const std::string& text : cases) {
        AsyncSnapshot::import_terrain(*mc, text);
        EXPECT_EQ(terrain_bytes(mc), pixels) << text.substr(0, 20);
    }
    // A PNG of the right size is taken whole.
    Image other = *mc->terrain()->image();
    // The patch is painted on a copy, so the match's terrain can match it only through the import.
    // PNG loses nothing, which allows a comparison byte for byte.
    other.fill_rect(Rect2i{0, 0, 40, 40}, Rgba8{200, 10, 10, 255});
    AsyncSnapshot::import_terrain(*mc, base64_encode(other.encode_png()));
    EXPECT_EQ(terrain_bytes(mc), other.bytes());
}

}  // namespace
}  // namespace zorps
