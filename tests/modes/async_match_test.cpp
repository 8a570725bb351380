#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/base64.hpp"
#include "engine/io/image.hpp"
#include "modes/async_match.hpp"
#include "modes/async_snapshot.hpp"
#include "services/screens.hpp"
#include "services/zorps_api.hpp"
#include "sim/match/intent_source.hpp"
#include "tests/sim/match/match_fixture.hpp"
#include "tests/support/api_wait.hpp"
#include "webservice/local_web_service.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::MatchWorld;

class AsyncScreenStandIn : public Node {
public:
    AsyncScreenStandIn() : Node("AsyncScreen") {}
};

// Two players take turns at one asynchronous match through the real web service on loopback;
// every visit is a fresh match scene, as the asynchronous match screen opens it.
class AsyncMatchPlay : public MatchWorld {
protected:
    void SetUp() override {
        MatchWorld::SetUp();
        ASSERT_TRUE(service.running());
        Screens::register_screen(MatchController::SCENE_PATH, [] {
            auto mc = std::make_unique<MatchController>();
            mc->terrain_size = {1400, 700};
            return mc;
        });
        Screens::register_screen(AsyncMatch::SCREEN, [] { return std::make_unique<AsyncScreenStandIn>(); });
        ZorpsAPI::Options o;
        o.auth_file = dir.path() / "user" / "zorps_auth.cfg";
        o.api_base = service.base();
        api = tree.root().add_child(std::make_unique<ZorpsAPI>(o));
        tree.set_current_scene(std::make_unique<AsyncScreenStandIn>());
    }
    void TearDown() override {
        tree.set_current_scene(std::make_unique<Node>("Empty"));
        tree.step(1);
        Screens::unregister_screen(AsyncMatch::SCREEN);
        MatchController::register_screen();
        MatchWorld::TearDown();
    }
    bool step_until(const std::function<bool()>& done, int max_frames = 20000) {
        return testing::step_until(tree, done, max_frames, 120s);
    }
    ApiResult wait(const ApiCall& call) {
        EXPECT_TRUE(step_until([&] { return call.done(); }));
        return call.result();
    }
    void be(const std::string& who) {
        api->clear_auth();
        ApiResult r = wait(api->login(who + "@example.test", "pass word 1"));
        if (!r.ok()) r = wait(api->register_account(who + "@example.test", "pass word 1", who));
        ASSERT_TRUE(api->is_logged_in()) << r.error_or("?");
    }
    // A small, calm beginner's match: the set-up most of these tests play on.
    static json twin_shores_beginner(int seed) {
        return json{{"seed", seed}, {"scheme_id", "beginner"}, {"map_theme", "classic"},
                    {"layout_id", "twin_shores"}, {"weather", "clear"}};
    }
    // Both users exist, Ann makes the match, Bob joins it; Ann is signed in afterwards.
    void ann_creates_and_bob_joins(const json& config) {
        be("bob");
        be("ann");
        const ApiResult made = wait(api->create_match(config));
        ASSERT_TRUE(made.ok()) << made.error_or("?");
        uid = made["match"]["uid"].get<std::string>();
        be("bob");
        ASSERT_TRUE(wait(api->join_match(made["match"]["invite_code"].get<std::string>())).ok());
        be("ann");
    }
    json record() {
        const ApiResult r = wait(api->get_match(uid));
        EXPECT_TRUE(r.ok()) << r.error_or("?");
        return r["match"];
    }
    MatchController* match() { return dynamic_cast<MatchController*>(tree.current_scene()); }
    AsyncMatch* driver() {
        MatchController* mc = match();
        return mc != nullptr ? dynamic_cast<AsyncMatch*>(mc->companion()) : nullptr;
    }
    bool on_screen() { return dynamic_cast<AsyncScreenStandIn*>(tree.current_scene()) != nullptr; }
    // Opens the match as a row of the screen does and waits until the driver has resumed it.
    AsyncMatch* visit() {
        game->start_async_match(uid);
        EXPECT_TRUE(step_until([&] { return match() != nullptr; }));
        EXPECT_TRUE(step_until([&] { return on_screen() || (driver() != nullptr && driver()->_session_ready && !driver()->replaying); }));
        return on_screen() ? nullptr : driver();
    }
    ZorpActor* active() {
        TurnMachine* tm = match()->turn_machine();
        return tm != nullptr ? tm->active_zorp_as<ZorpActor>() : nullptr;
    }
    // The submission after the local turn, then the way back to the screen.
    json finish_visit() {
        EXPECT_TRUE(step_until([&] { return on_screen(); }));
        return record();
    }

    web::LocalWebService service;
    ZorpsAPI* api = nullptr;
    std::string uid;
};

TEST(AsyncRecord, TheHostsTeamOpensElseTheRecordsActiveTeam) {
    struct Case {
        json data;
        std::optional<int> opener;
    };
    const char* teams_of_7_and_8 = R"("teams": [{"id": 0, "user_id": 7}, {"id": 1, "user_id": 8}])";
    const auto with_teams = [&](const std::string& keys) { return json::parse("{" + keys + ", " + teams_of_7_and_8 + "}"); };
    const Case cases[] = {
        // Every visit rebuilds the order; whoever is to move now, the host's team opens it.
        {with_teams(R"("host_user_id": 7, "active_team_id": 1)"), 0},
        {with_teams(R"("host_user_id": 8, "active_team_id": 0)"), 1},
        {with_teams(R"("host_user_id": 9, "active_team_id": 1)"), 1},  // a host without a team
        {json::parse(R"({"active_team_id": 1})"), 1},
        {json::object(), std::nullopt},
        {json::parse(R"({"active_team_id": 9})"), 9},  // the turn machine passes over a stranger
        {json::parse(R"({"active_team_id": "one"})"), std::nullopt},
        {json::parse(R"({"active_team_id": 4294967296})"), std::nullopt},  // out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.dump());
        EXPECT_EQ(async_opening_team(c.data), c.opener);
    }
}

TEST_F(AsyncMatchPlay, TwoPlayersPlayAWholeMatchTurnByTurn) {
    be("bob");
    be("ann");
    const json config = {{"seed", 4242},        {"scheme_id", "beginner"}, {"map_theme", "classic"},
                         {"layout_id", "twin_shores"}, {"weather", "clear"},   {"damage_scale", 1.0},
                         {"blast_scale", 1.15}, {"sudden_death", false},  {"zorp_health", 100},
                         {"terms", {{"turn_time", 10}}}};
    const ApiResult made = wait(api->create_match(config));
    ASSERT_TRUE(made.ok()) << made.error_or("?");
    uid = made["match"]["uid"].get<std::string>();
    const std::string invite = made["match"]["invite_code"].get<std::string>();

    // Still open: nothing starts, and the visit ends after 2.4 s.
    game->start_async_match(uid);
    ASSERT_TRUE(step_until([&] { return driver() != nullptr && driver()->freeze_turns; }));
    EXPECT_EQ(match()->turn_machine()->state, TurnMachine::State::WAITING);
    int frames = 0;
    ASSERT_TRUE(step_until([&] { return ++frames, on_screen(); }));
    EXPECT_NEAR(frames / 60.0, AsyncMatch::LEAVE_OPEN_SEC, 0.3);

    be("bob");
    ASSERT_TRUE(wait(api->join_match(invite)).ok());

    // Ann opens first: a fresh start, the opening checkpoint, her turn; she fires.
    be("ann");
    AsyncMatch* am = visit();
    ASSERT_NE(am, nullptr);
    const int ann_team = am->local_team_id;
    EXPECT_EQ(ann_team, 0);
    ASSERT_TRUE(step_until([&] { return am->_bootstrapped && api->in_flight_count() == 0; }));
    EXPECT_TRUE(am->your_turn);
    ZorpActor* shooter = active();
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(shooter->team_id(), ann_team);
    EXPECT_TRUE(am->local_controls_team(ann_team));
    shooter->aim_at(20.0);
    const std::vector<std::uint8_t> before_shot = match()->terrain()->image()->bytes();
    // Its bomblets fly off at random: the replay lands them where they landed only from the
    // seed the action carries.
    ASSERT_TRUE(match()->fire_ai_weapon(shooter, "spore_cluster", 0.5));
    ASSERT_EQ(am->pending_action["type"], "fire");
    json rec = finish_visit();
    EXPECT_EQ(rec["turn_index"], 1);
    EXPECT_EQ(rec["pending_replay"]["action"]["weapon_id"], "spore_cluster");
    EXPECT_TRUE(rec["pending_replay"]["action"].contains("seed"));
    EXPECT_EQ(rec["checkpoint"]["state"]["active_team_id"], 1) << "the next creature's turn had begun";

    // Bob watches her shot land where it landed for her, then skips.
    be("bob");
    game->start_async_match(uid);
    ASSERT_TRUE(step_until([&] { return driver() != nullptr && driver()->replaying; }));
    // The turn that follows the replayed shot is the one her machine started after it.
    std::vector<std::pair<int, std::string>> started;
    match()->turn_machine()->turn_started.connect([&](Node* n) {
        if (const auto* z = dynamic_cast<ZorpActor*>(n); z != nullptr && driver()->replaying)
            started.emplace_back(z->team_id(), z->zorp_name());
    });
    std::vector<std::uint8_t> replayed;
    ASSERT_TRUE(step_until([&] {
        if (driver() != nullptr && driver()->replaying) replayed = match()->terrain()->image()->bytes();
        return driver() != nullptr && !driver()->replaying;
    }));
    const json& after_shot = rec["checkpoint"]["state"];
    ASSERT_EQ(started.size(), 1u) << "one turn starts after the shot, and the watch ends with it";
    EXPECT_EQ(started[0], std::make_pair(after_shot["active_team_id"].get<int>(),
                                         after_shot["active_zorp_name"].get<std::string>()));
    const auto png = base64_decode(rec["checkpoint"]["terrain_b64"].get<std::string>());
    ASSERT_TRUE(png);
    const auto after = Image::decode_png(*png);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->bytes() != before_shot) << "the shot carved the terrain";
    EXPECT_TRUE(replayed == after->bytes()) << "the replayed shot carved the same crater";
    am = driver();
    ASSERT_NE(am, nullptr);
    EXPECT_TRUE(am->your_turn);
    ZorpActor* bob_zorp = active();
    ASSERT_NE(bob_zorp, nullptr);
    EXPECT_EQ(bob_zorp->team_id(), am->local_team_id);
    EXPECT_FALSE(match()->results_shown());
    am->record_skip(bob_zorp, "skip");
    match()->turn_machine()->skip_turn();
    rec = finish_visit();
    EXPECT_EQ(rec["pending_replay"]["action"]["type"], "skip");
    EXPECT_EQ(rec["pending_replay"]["action"]["weapon_id"], "skip_go");
    EXPECT_EQ(rec["checkpoint"]["state"]["active_team_id"], ann_team) << "the turns alternate";

    // Opening the match again right away: the opponent's turn, back after 2.2 s.
    game->start_async_match(uid);
    ASSERT_TRUE(step_until([&] { return driver() != nullptr && driver()->_session_ready; }));
    EXPECT_FALSE(driver()->your_turn);
    frames = 0;
    ASSERT_TRUE(step_until([&] { return ++frames, on_screen(); }));
    EXPECT_NEAR(frames / 60.0, AsyncMatch::LEAVE_WAITING_SEC, 0.3);
    EXPECT_EQ(record()["turn_index"], 2) << "waiting sends nothing";

    // Ann lets her turn run out.
    be("ann");
    am = visit();
    ASSERT_NE(am, nullptr);
    EXPECT_TRUE(am->local_controls_team(ann_team));
    rec = finish_visit();
    EXPECT_EQ(rec["pending_replay"]["action"]["type"], "timeout");
    EXPECT_EQ(rec["pending_replay"]["action"]["weapon_id"], "skip_go");
    EXPECT_NE(rec["checkpoint"]["state"]["active_team_id"], ann_team) << "the turns alternate";

    // Bob's shot ends the match: sent once, with him as the winner, and no results card.
    be("bob");
    am = visit();
    ASSERT_NE(am, nullptr);
    const int bob_team = am->local_team_id;
    bob_zorp = active();
    ASSERT_NE(bob_zorp, nullptr);
    ASSERT_EQ(bob_zorp->team_id(), bob_team);
    const Vec2 at = bob_zorp->global_position();
    for (ZorpActor* z : tree.nodes_in_group_as<ZorpActor>("zorps")) {
        if (z->team_id() == bob_team || !z->is_alive()) continue;
        z->set_health(1.0);
        z->set_global_position(at + Vec2{bob_zorp->aim().facing * 40.0, 0.0});
    }
    bob_zorp->aim_at(10.0);
    ASSERT_TRUE(match()->fire_ai_weapon(bob_zorp, "spore_bazooka", 0.3));
    ASSERT_TRUE(step_until([&] { return on_screen() || (driver() != nullptr && driver()->submitting); }));
    const int turn_before = 3;
    EXPECT_FALSE(match() != nullptr && match()->results_shown());
    rec = finish_visit();
    EXPECT_EQ(rec["status"], "finished");
    EXPECT_EQ(rec["winner_team_id"], bob_team);
    EXPECT_EQ(rec["turn_index"], turn_before + 1) << "submitted once";

    // Ann finds it finished: the last checkpoint and the results card, nothing sent.
    be("ann");
    game->start_async_match(uid);
    ASSERT_TRUE(step_until([&] { return match() != nullptr && match()->results_shown(); }));
    EXPECT_EQ(match()->match_results().title, "DEFEAT");
    EXPECT_EQ(match()->match_winner_id(), bob_team);
    for (int i = 0; i < 240; ++i) tree.step(1);
    EXPECT_FALSE(on_screen()) << "the results card leads back";
    EXPECT_EQ(record()["turn_index"], turn_before + 1);
}

// The replay of a shot may end the match where the checkpoint after it does not (the opponent's
// machine saw it go otherwise): the replay then presents no outcome, and the checkpoint decides.
TEST_F(AsyncMatchPlay, AReplayShowsNoOutcomeThatTheCheckpointAfterItDoesNotHold) {
    ASSERT_NO_FATAL_FAILURE(ann_creates_and_bob_joins(twin_shores_beginner(77)));

    // Ann skips her first turn.
    AsyncMatch* am = visit();
    ASSERT_NE(am, nullptr);
    const int ann_team = am->local_team_id;
    ASSERT_TRUE(step_until([&] { return am->_bootstrapped && api->in_flight_count() == 0; }));
    am->record_skip(active(), "skip");
    match()->turn_machine()->skip_turn();
    json rec = finish_visit();

    // Bob gathers his creatures, weak, in front of the creature of hers that moves next, and skips.
    be("bob");
    am = visit();
    ASSERT_NE(am, nullptr);
    const int bob_team = am->local_team_id;
    ASSERT_EQ(active()->team_id(), bob_team);
    const std::string next_name = match()->match_teams()[static_cast<std::size_t>(ann_team)].zorp_names.at(1);
    ZorpActor* next_shooter = AsyncSnapshot::_find_zorp(*match(), ann_team, next_name);
    ASSERT_NE(next_shooter, nullptr);
    for (ZorpActor* z : tree.nodes_in_group_as<ZorpActor>("zorps")) {
        if (z->team_id() != bob_team) continue;
        z->set_health(1.0);
        z->set_global_position(next_shooter->global_position() + Vec2{next_shooter->aim().facing * 40.0, 0.0});
    }
    am->record_skip(active(), "skip");
    match()->turn_machine()->skip_turn();
    rec = finish_visit();
    const json weak = rec["checkpoint"];
    ASSERT_EQ(weak["state"]["active_zorp_name"], next_name);

    // Ann fires the shot that wipes his team out; her machine is left at once, and the turn goes
    // to the service with the checkpoint in which his creatures still stand.
    be("ann");
    am = visit();
    ASSERT_NE(am, nullptr);
    ASSERT_EQ(active(), AsyncSnapshot::_find_zorp(*match(), ann_team, next_name));
    active()->aim_at(10.0);
    ASSERT_TRUE(match()->fire_ai_weapon(active(), "spore_bazooka", 0.3));
    const json shot = am->pending_action;
    ASSERT_EQ(shot["type"], "fire");
    tree.set_current_scene(std::make_unique<AsyncScreenStandIn>());
    tree.step(1);
    json standing = weak["state"];
    standing["active_team_id"] = bob_team;
    for (const json& t : rec["teams"])
        if (t["id"] == bob_team) standing["active_zorp_name"] = t["zorp_names"][1];
    ASSERT_TRUE(wait(api->submit_turn(uid, shot, standing, weak["terrain_b64"].get<std::string>())).ok());
    ASSERT_EQ(record()["status"], "playing");

    // Bob watches it: the replay wipes his team out again, yet no card and no banner says so.
    be("bob");
    game->start_async_match(uid);
    ASSERT_TRUE(step_until([&] { return driver() != nullptr && driver()->replaying; }));
    bool replay_ended_match = false;
    std::vector<std::string> banners;
    ASSERT_TRUE(step_until([&] {
        if (driver() == nullptr) return false;
        if (driver()->replaying && match()->turn_machine()->state == TurnMachine::State::MATCH_OVER)
            replay_ended_match = true;
        const std::string& b = MatchHUD::of(*match())->banner_text();
        if (banners.empty() || banners.back() != b) banners.push_back(b);
        return !driver()->replaying;
    }));
    EXPECT_TRUE(replay_ended_match) << "the replayed shot wiped his team out";
    EXPECT_FALSE(match()->results_shown());
    for (const std::string& b : banners)
        for (const char* outcome : {"VICTORY", "DEFEAT", "DRAW"}) EXPECT_EQ(b.find(outcome), std::string::npos) << b;
    EXPECT_EQ(match()->match_winner_id(), TurnMachine::NO_RESULT);
    ZorpActor* mine = active();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->team_id(), bob_team);
    EXPECT_TRUE(mine->is_alive());
    EXPECT_TRUE(driver()->local_controls_team(bob_team)) << "his turn, as the checkpoint says";
    for (int i = 0; i < 60; ++i) tree.step(1);
    EXPECT_FALSE(match()->results_shown());
    EXPECT_FALSE(driver()->submitting);
}

// The second player opening the match before its first turn has been played: the service would
// refuse any turn played there, so the visit waits and leaves as on the opponent's turn.
TEST_F(AsyncMatchPlay, TheSecondPlayerComingBeforeTheFirstTurnWaitsAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(ann_creates_and_bob_joins(twin_shores_beginner(31)));
    be("bob");
    game->start_async_match(uid);
    ASSERT_TRUE(step_until([&] { return driver() != nullptr && driver()->_session_ready; }));
    AsyncMatch* am = driver();
    const int bob_team = am->local_team_id;
    EXPECT_FALSE(am->your_turn);
    EXPECT_TRUE(am->freeze_turns);
    EXPECT_FALSE(am->local_controls_team(bob_team));
    std::vector<std::string> banners;
    int frames = 0;
    ASSERT_TRUE(step_until([&] {
        if (match() != nullptr) {
            const std::string& b = MatchHUD::of(*match())->banner_text();
            if (banners.empty() || banners.back() != b) banners.push_back(b);
        }
        return ++frames, on_screen();
    }));
    EXPECT_NEAR(frames / 60.0, AsyncMatch::LEAVE_WAITING_SEC, 0.3);
    EXPECT_NE(std::find(banners.begin(), banners.end(), "Waiting on opponent\u2026"), banners.end());
    const json rec = record();
    EXPECT_EQ(rec["turn_index"], 0) << "nothing was sent";
    const json checkpoint = rec.value("checkpoint", json());
    EXPECT_FALSE(checkpoint.is_object() && checkpoint.contains("state") && checkpoint["state"].is_object());

    // Ann's first visit then opens the match as usual: the opening checkpoint and her turn.
    be("ann");
    am = visit();
    ASSERT_NE(am, nullptr);
    ASSERT_TRUE(step_until([&] { return am->_bootstrapped && api->in_flight_count() == 0; }));
    EXPECT_TRUE(am->your_turn);
    EXPECT_TRUE(am->local_controls_team(am->local_team_id));
}

// Asks to skip every step, as a player hammering the skip key.
class SkipEveryStep : public IntentSource {
public:
    PlayerIntent next_intent(int /*team_id*/) override {
        PlayerIntent in;
        in.skip = true;
        return in;
    }
};

// The local player's keys drive the creature only while the driver hands the user the turn.
TEST_F(AsyncMatchPlay, LocalKeysActOnlyWhileTheDriverHandsTheTurn) {
    ASSERT_NO_FATAL_FAILURE(ann_creates_and_bob_joins(twin_shores_beginner(53)));
    AsyncMatch* am = visit();
    ASSERT_NE(am, nullptr);
    const int ann_team = am->local_team_id;
    ASSERT_TRUE(step_until([&] { return am->_bootstrapped && api->in_flight_count() == 0; }));
    ASSERT_TRUE(step_until([&] { return match()->turn_machine()->state == TurnMachine::State::ACTIVE; }));
    ZorpActor* mine = active();
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->team_id(), ann_team);

    SkipEveryStep keys;
    match()->set_team_intent_source(ann_team, &keys);
    // Local control off, as while the driver waits, replays or submits: the keys do nothing.
    am->freeze_turns = true;
    EXPECT_FALSE(am->local_controls_team(ann_team));
    for (int i = 0; i < 30; ++i) tree.step(1);
    EXPECT_EQ(match()->turn_machine()->state, TurnMachine::State::ACTIVE);
    EXPECT_EQ(active(), mine);
    EXPECT_TRUE(am->pending_action.empty());
    EXPECT_EQ(record()["turn_index"], 0);

    // Handed back: the same keys skip the turn, and the skip is the turn sent.
    am->freeze_turns = false;
    EXPECT_TRUE(am->local_controls_team(ann_team));
    const json rec = finish_visit();
    EXPECT_EQ(rec["turn_index"], 1);
    EXPECT_EQ(rec["pending_replay"]["action"]["type"], "skip");
}

TEST_F(AsyncMatchPlay, TheMatchIsBuiltFromItsStoredConfiguration) {
    ASSERT_NO_FATAL_FAILURE(ann_creates_and_bob_joins(json{{"seed", 99}, {"map_theme", "candy"},
                                                            {"layout_id", "deep_bay"}, {"scheme_id", "pro"},
                                                            {"damage_scale", 1.0}}));
    AsyncMatch* am = visit();
    ASSERT_NE(am, nullptr);
    MatchController* mc = match();
    EXPECT_EQ(mc->terrain()->layout_profile.id, "deep_bay");
    EXPECT_EQ(game->current_map_theme, "candy");
    EXPECT_EQ(mc->scheme_id, "pro");
    EXPECT_EQ(testing::MatchProbe::crate_rng(*mc).seed(), 99u);
    EXPECT_EQ(mc->match_teams().size(), 2u);
    ASSERT_NE(active(), nullptr) << "the companion started the turns";
}

}  // namespace
}  // namespace zorps
