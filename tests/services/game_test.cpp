/*
 * Runs a Game node in a real SceneTree beside Settings and Teams nodes whose files live in a
 * temporary directory, and checks team slots, option cycling, start-up defaults, the entries into
 * each kind of match, and scene changes. Game reads the saved defaults while it is being added to
 * the tree, so Settings has to be there first. Most tests set public fields on Game, call one
 * method and read the fields back. A scene change is seen in two places: the signal fills the
 * recorded paths during the call, and the tree shows the new scene after its next step.
 */
#include "services/game.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/input/input_map.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/input_bootstrap.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "sim/maps/map_themes.hpp"
#include "service_temp_dir.hpp"

namespace zorps {
namespace {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots are set through a free function, so they outlast the fixture. TearDown empties
        // them again, or the next test would start with a directory that belongs to this one.
        set_resource_roots({dir.path()});
        settings = tree.root().add_child(std::make_unique<Settings>(dir / "settings.cfg"));
        teams = tree.root().add_child(std::make_unique<Teams>(dir / "teams.json"));
        // Game comes last because it copies its defaults from the Settings node as it is added.
        add_game();
    }
    void TearDown() override { set_resource_roots({}); }

    // Standard output is captured around the add so that a test can compare the start line. The
    // signal is connected after the add, so paths holds only changes requested later by the test
    // itself.
    void add_game() {
        ::testing::internal::CaptureStdout();
        game = tree.root().add_child(std::make_unique<Game>());
        game->map_theme_ids = MapThemes::theme_ids();
        start_output = ::testing::internal::GetCapturedStdout();
        game->scene_change_requested.connect([this](const std::string& p) { paths.push_back(p); });
    }
    // Replaces the roster with n teams whose id, index and name agree, so slot value 3 can be
    // recognised later as "Team 3".
    void roster_of(int n) {
        teams->teams.clear();
        for (int i = 0; i < n; ++i) {
            TeamRecord t;
            t.id = i;
            t.name = "Team " + std::to_string(i);
            teams->teams.push_back(t);
        }
    }
    // The screen shown after the frame that carries out the change.
    std::string shown_path() {
        tree.step(1);
        // The cast gives null when there is no current scene or when a registered screen of
        // another type was built. The empty string then makes the comparison fail instead of
        // crashing the test.
        auto* p = dynamic_cast<PlaceholderScreen*>(tree.current_scene());
        return p ? p->screen_path() : std::string();
    }

    // Declared before the tree and therefore destroyed after it, so the directory outlives the
    // nodes that were given paths in it.
    testing::ServiceTempDir dir;
    SceneTree tree;
    // The tree owns the nodes. These pointers only observe them and must not be deleted.
    Settings* settings = nullptr;
    Teams* teams = nullptr;
    Game* game = nullptr;
    std::vector<std::string> paths;
    std::string start_output;
};

// The version is written once, as the project's in the build file; the game shows that one.
TEST(GameVersion, IsTheProjectsVersion) {
    std::ifstream in(std::string(ZORPS_SOURCE_DIR) + "/CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string cmake = text.str();
    const std::string head = "project(zorps VERSION ";
    const auto at = cmake.find(head);
    // A hard stop is needed here, because the offset below would be computed from npos if the
    // project line were written differently.
    ASSERT_NE(at, std::string::npos);
    const auto from = at + head.size();
    // Takes the text from the end of the head up to the next space, so "project(zorps VERSION
    // 1.2.3 LANGUAGES CXX)" would give "1.2.3". The version must therefore be followed by a space
    // on the same line.
    EXPECT_EQ(cmake.substr(from, cmake.find(' ', from) - from), Game::VERSION);
}

TEST_F(GameTest, PrintsTheStartLineAndIsFoundByName) {
    // The whole captured text is compared, so one more line printed while the node is added would
    // fail here.
    EXPECT_EQ(start_output, "Zorps " + std::string(Game::VERSION) + "\n");
    EXPECT_EQ(services::game(tree), game);
    EXPECT_EQ(tree.root().get_node<Game>("Game"), game);
    EXPECT_EQ(game->mode, Game::Mode::BOOT);
}

// The rules behind the rows: the count is held between 2 and 4, so 7 gives four slots and 1 gives
// two. Each entry is clamped into the roster, and a duplicate moves upward to the next free index,
// wrapping at the end. With a roster of 4, {3, 3, 3, 3} keeps 3, then wraps to 0, then passes 0 to
// reach 1, then 2. In {2, 2, 0, 1} the second 2 becomes 3, not the lowest free index 0.
TEST_F(GameTest, EnsureActiveTeamSlots) {
    struct Row {
        int roster;
        std::vector<int> slots;
        int count;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {4, {2, 2, 0, 1}, 4, {2, 3, 0, 1}},
        {4, {0, 1}, 4, {0, 1, 2, 3}},
        {6, {5, 5}, 2, {5, 0}},
        {6, {9, -3}, 2, {5, 0}},   // clamped into the roster first
        {4, {3, 3, 3, 3}, 4, {3, 0, 1, 2}},
        {4, {0, 1, 2, 3}, 7, {0, 1, 2, 3}},
        {4, {0, 1, 2, 3}, 1, {0, 1}},
    };
    for (const Row& r : rows) {
        roster_of(r.roster);
        game->active_team_ids = r.slots;
        game->ensure_active_team_slots(r.count);
        EXPECT_EQ(game->active_team_ids, r.expected) << "roster " << r.roster << " count " << r.count;
        // The clamped count is written back, so the stored count and the number of slots stay
        // equal.
        EXPECT_EQ(game->local_match_team_count, static_cast<int>(r.expected.size()));
    }
}

// A count of zero or less means the stored local count, here 3. The roster grows from 2 to 3
// before the slots are filled: slot 0 keeps 1, slot 1 tries its own index 1, finds it taken and
// gets 2, and slot 2 tries 2 and wraps to 0.
TEST_F(GameTest, EnsureSlotsWithoutACountUsesTheLocalCountAndGrowsTheRoster) {
    roster_of(2);
    game->local_match_team_count = 3;
    game->active_team_ids = {1};
    game->ensure_active_team_slots(0);
    EXPECT_EQ(game->active_team_ids, (std::vector<int>{1, 2, 0}));  // a missing entry takes its own index first
    EXPECT_EQ(teams->teams.size(), 3u);
    game->ensure_active_team_slots(-1);
    EXPECT_EQ(game->active_team_ids.size(), 3u);
}

TEST_F(GameTest, ResolveLocalMatchTeamsCopiesInSlotOrder) {
    roster_of(4);
    game->active_team_ids = {3, 1};
    auto resolved = game->resolve_local_match_teams(2);
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_EQ(resolved[0].name, "Team 3");
    EXPECT_EQ(resolved[1].name, "Team 1");
    // Changing the result must not reach the roster, neither through the name nor through the
    // nested list of names. A match can then alter its teams without touching the stored ones.
    resolved[0].name = "Changed";
    resolved[0].zorp_names.push_back("Extra");
    EXPECT_EQ(teams->teams[3].name, "Team 3");
    EXPECT_TRUE(teams->teams[3].zorp_names.empty());
}

TEST_F(GameTest, ResolveOnAnEmptyRosterAsksForTeamsFirst) {
    teams->teams.clear();
    const auto resolved = game->resolve_local_match_teams(3);
    EXPECT_EQ(resolved.size(), 3u);
    // Only a lower bound is checked, which leaves Teams free to create more teams than were asked
    // for.
    EXPECT_GE(teams->teams.size(), 3u);
}

TEST_F(GameTest, CycleSpawnModeWrapsAndSaves) {
    struct Row {
        const char* from;
        const char* to;
    };
    // When cycling, "random" behaves like an unknown value: both count as the first entry,
    // "sides", and so step to "scatter". This differs from start-up and match start, where
    // "random" is itself turned into "scatter".
    const Row rows[] = {{"sides", "scatter"}, {"wild", "pick"}, {"pick", "sides"}, {"random", "scatter"},
                        {"bogus", "scatter"}};
    for (const Row& r : rows) {
        game->spawn_mode = r.from;
        EXPECT_EQ(game->cycle_spawn_mode(), r.to) << r.from;
        EXPECT_EQ(game->spawn_mode, r.to);
        EXPECT_EQ(settings->default_spawn_mode, r.to);
        // A second Settings object reads the file again, which shows that the value reached the
        // disk and not just the node in memory.
        Settings reread(dir / "settings.cfg");
        reread.load_settings();
        EXPECT_EQ(reread.default_spawn_mode, r.to);
    }
}

TEST_F(GameTest, CycleArenaFilterWrapsAndSaves) {
    // The full circle starting from "any", which comes round again as the fifth step. An unknown
    // filter counts as "any", so its next step is "twin".
    const char* expected[] = {"twin", "islands", "caves", "wild", "any"};
    game->arena_filter = "any";
    for (const char* e : expected) EXPECT_EQ(game->cycle_arena_filter(), e);
    game->arena_filter = "bogus";
    EXPECT_EQ(game->cycle_arena_filter(), "twin");
    Settings reread(dir / "settings.cfg");
    reread.load_settings();
    EXPECT_EQ(reread.default_arena_filter, "twin");
}

// An unknown value takes the label of the first entry, "Sides" or "Any", and "random" shares the
// label of "scatter". Without an argument the label follows the current field.
TEST_F(GameTest, Labels) {
    EXPECT_EQ(game->spawn_mode_label("random"), "Scatter");
    EXPECT_EQ(game->spawn_mode_label("cliffs"), "Cliffs");
    EXPECT_EQ(game->spawn_mode_label("bogus"), "Sides");
    game->spawn_mode = "pick";
    EXPECT_EQ(game->spawn_mode_label(), "Pick");
    EXPECT_EQ(game->arena_filter_label("caves"), "Caves");
    EXPECT_EQ(game->arena_filter_label("bogus"), "Any");
    game->arena_filter = "islands";
    EXPECT_EQ(game->arena_filter_label(), "Islands");
}

TEST_F(GameTest, CycleMapThemeOverTheSortedIdsAndNotSaved) {
    // The steps below depend on exactly these ids in this order, so the test stops at once if the
    // list is different.
    ASSERT_EQ(MapThemes::theme_ids(), (std::vector<std::string>{"cake", "candy", "classic"}));
    game->current_map_theme = "classic";
    EXPECT_EQ(game->cycle_map_theme(), "cake");
    EXPECT_EQ(game->cycle_map_theme(), "candy");
    EXPECT_EQ(game->cycle_map_theme(), "classic");
    // An unknown theme goes to the first id, "cake". The spawn and arena cycles differ: there an
    // unknown value counts as the first entry and gives the second.
    game->current_map_theme = "no_theme";
    EXPECT_EQ(game->cycle_map_theme(), "cake");
}

TEST_F(GameTest, StartUpCopiesTheSavedDefaults) {
    testing::write_text(dir / "settings.cfg",
                        "[match]\nspawn_mode = \"random\"\narena_filter = \"caves\"\nai_difficulty = 9\n");
    // Defaults are copied only when a Game is added, so a second tree is built after the file has
    // been written.
    SceneTree other;
    other.root().add_child(std::make_unique<Settings>(dir / "settings.cfg"));
    ::testing::internal::CaptureStdout();
    auto* g = other.root().add_child(std::make_unique<Game>());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(g->spawn_mode, "scatter");
    EXPECT_EQ(g->arena_filter, "caves");
    // The difficulty is clamped to 1 through 5: the saved 9 becomes 5 here, and -2 becomes 1 in
    // the next test.
    EXPECT_EQ(g->local_ai_difficulty, 5);
}

TEST_F(GameTest, StartUpTakesOnlyKnownValues) {
    SceneTree other;
    auto* s = other.root().add_child(std::make_unique<Settings>(dir / "none.cfg"));
    // Set after Settings is added and before Game is, so these are the values Game finds when it
    // starts.
    s->default_spawn_mode = "bogus";
    s->default_arena_filter = "bogus";
    s->default_ai_difficulty = -2;
    ::testing::internal::CaptureStdout();
    auto* g = other.root().add_child(std::make_unique<Game>());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(g->spawn_mode, "sides");
    EXPECT_EQ(g->arena_filter, "any");
    EXPECT_EQ(g->local_ai_difficulty, 1);
}

TEST_F(GameTest, StartLocalMatchWithASchemeWhateverTheSettingsSay) {
    settings->default_scheme_id = "beginner";
    // Leftovers of an online session, put here so that the checks below can show that a local
    // start clears them.
    game->is_online = true;
    game->online_match_config = {{"seed", 5}};
    // A known seed makes the reseeding visible: it must no longer be 1234 after the start.
    game->rng.set_seed(1234);
    game->start_local_match("pro", "candy", 3);
    EXPECT_EQ(game->mode, Game::Mode::LOCAL_MATCH);
    EXPECT_EQ(game->current_scheme_id, "pro");
    ASSERT_TRUE(game->match_terms);
    EXPECT_EQ(game->match_terms->scheme_id, "pro");
    EXPECT_EQ(game->current_map_theme, "candy");
    EXPECT_EQ(game->local_match_team_count, 3);
    EXPECT_EQ(game->active_team_ids.size(), 3u);
    EXPECT_FALSE(game->is_online);
    EXPECT_TRUE(game->online_match_config.empty());
    EXPECT_NE(game->rng.seed(), 1234u);
    // The complete list is compared, so a start that raised the signal twice would fail.
    EXPECT_EQ(paths, (std::vector<std::string>{"scenes/match/match"}));
    EXPECT_EQ(shown_path(), "scenes/match/match");
}

TEST_F(GameTest, StartLocalMatchFillsFromSettingsAndCleansValues) {
    struct Row {
        const char* spawn;
        const char* saved_spawn;
        const char* expected_spawn;
        int team_count;
        int expected_count;
    };
    // The spawn mode is looked for in the current field, then in the settings, and ends at "sides"
    // if neither is known. "random" becomes "scatter" from either source, so {"bogus", "random"}
    // gives "scatter". Team counts are clamped as in the slot test: 9 gives 4 and 1 gives 2.
    const Row rows[] = {
        {"random", "sides", "scatter", 9, 4},
        {"bogus", "cliffs", "cliffs", 1, 2},
        {"bogus", "random", "scatter", -1, 2},
        {"bogus", "bogus", "sides", 0, 2},
        {"wild", "pick", "wild", 4, 4},
    };
    settings->default_scheme_id = "beginner";
    for (const Row& r : rows) {
        game->spawn_mode = r.spawn;
        settings->default_spawn_mode = r.saved_spawn;
        game->arena_filter = "bogus";
        // Each start writes the count back, so every row begins from 2 again and not from the
        // result of the row before it.
        game->local_match_team_count = 2;
        game->start_local_match("", "", r.team_count);
        EXPECT_EQ(game->spawn_mode, r.expected_spawn) << r.spawn << "/" << r.saved_spawn;
        EXPECT_EQ(game->local_match_team_count, r.expected_count);
        EXPECT_EQ(game->arena_filter, "any");
        EXPECT_EQ(game->current_scheme_id, "beginner");
        EXPECT_EQ(game->match_terms->scheme_id, "beginner");
        const auto& ids = MapThemes::theme_ids();
        // Any known theme passes, so the test doesn't depend on which one is chosen.
        EXPECT_NE(std::find(ids.begin(), ids.end(), game->current_map_theme), ids.end());
    }
}

TEST_F(GameTest, OnlineMatchSeedsFromTheConfiguration) {
    game->online_match_config = {{"seed", 42}, {"map_theme", "cake"}, {"scheme_id", "pro"}, {"layout_id", "x"}};
    game->start_online_match();
    // The mode stays LOBBY during an online match even though the match scene is shown. Code that
    // has to tell the two apart can't go by the mode alone.
    EXPECT_EQ(game->mode, Game::Mode::LOBBY);
    EXPECT_TRUE(game->is_online);
    EXPECT_EQ(game->current_scheme_id, "pro");
    EXPECT_EQ(game->current_map_theme, "cake");
    EXPECT_EQ(game->rng.seed(), 42u);
    // Stands in for another player's generator: the same seed has to give the same numbers in the
    // same order, or two machines would play different matches.
    RandomNumberGenerator peer(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game->rng.randi(), peer.randi());
    EXPECT_FALSE(game->online_match_config.empty());  // the session is kept
    EXPECT_EQ(shown_path(), "scenes/match/match");
}

TEST_F(GameTest, OnlineMatchNestedTermsWinAndNoSeedReseedsWithTheLastOne) {
    game->rng.set_seed(77);
    const std::uint32_t first = game->rng.randi();
    // A second draw moves the generator on. Without a seed in the configuration, the start goes
    // back to the beginning of seed 77, so the next draw equals the first one again.
    game->rng.randi();
    // The scheme inside "terms" takes precedence over the one at the top level, so "beginner" is
    // expected and not "pro".
    game->online_match_config = {{"scheme_id", "pro"}, {"terms", {{"scheme_id", "beginner"}}}};
    game->start_online_match();
    EXPECT_EQ(game->current_scheme_id, "beginner");
    EXPECT_EQ(game->rng.seed(), 77u);
    EXPECT_EQ(game->rng.randi(), first);
}

TEST_F(GameTest, OnlineMatchWithoutConfigurationTakesTheSettingsTerms) {
    settings->default_scheme_id = "beginner";
    game->start_online_match();
    ASSERT_TRUE(game->match_terms);
    EXPECT_EQ(game->match_terms->scheme_id, "beginner");
    EXPECT_TRUE(game->is_online);
}

TEST_F(GameTest, TrainingCampaignAndLadderEntries) {
    struct Row {
        const char* what;
        std::function<void()> start;
        Game::Mode mode;
    };
    const Row rows[] = {
        {"training", [&] { game->start_training("grenade_fuse"); }, Game::Mode::TRAINING},
        {"campaign", [&] { game->start_campaign_mission("m03"); }, Game::Mode::CAMPAIGN},
        {"ladder", [&] { game->start_deathmatch(7); }, Game::Mode::DEATHMATCH},
    };
    for (const Row& r : rows) {
        game->is_online = true;
        game->online_match_config = {{"seed", 1}};
        // Emptied for each row, so that terms found afterwards must come from this start and not
        // from the one before.
        game->match_terms.reset();
        game->rng.set_seed(99);
        // The list keeps growing over the life of the fixture. Clearing it lets each row expect
        // exactly one path.
        paths.clear();
        r.start();
        EXPECT_EQ(game->mode, r.mode) << r.what;
        EXPECT_FALSE(game->is_online) << r.what;
        EXPECT_TRUE(game->online_match_config.empty()) << r.what;
        EXPECT_TRUE(game->match_terms.has_value()) << r.what;
        EXPECT_NE(game->rng.seed(), 99u) << r.what;
        EXPECT_EQ(paths, (std::vector<std::string>{"scenes/match/match"})) << r.what;
    }
    // Checked after the loop, so this also shows that the ladder start leaves the mission id in
    // place.
    EXPECT_EQ(game->campaign_mission_id, "m03");
    EXPECT_EQ(game->deathmatch_rank, 7);
}

TEST_F(GameTest, AsyncMatchLeavesTheGeneratorAlone) {
    game->rng.set_seed(5);
    game->rng.randi();
    // Taken after one draw on purpose. Seeding again with 5 would leave the seed equal but put the
    // state back to the start, so only the state can show that the generator was not touched.
    const auto state = game->rng.state();
    // Two seeds are offered, 3 here and 1 in the online configuration, and neither may be used.
    // Both containers must be empty after the start.
    game->async_match_data = {{"config", {{"seed", 3}}}};
    game->is_online = true;
    game->online_match_config = {{"seed", 1}};
    game->start_async_match("uid-9");
    EXPECT_EQ(game->mode, Game::Mode::ASYNC);
    EXPECT_EQ(game->async_match_uid, "uid-9");
    EXPECT_TRUE(game->async_match_data.empty());
    EXPECT_TRUE(game->match_terms.has_value());
    EXPECT_FALSE(game->is_online);
    EXPECT_TRUE(game->online_match_config.empty());
    EXPECT_EQ(game->rng.seed(), 5u);
    EXPECT_EQ(game->rng.state(), state);
    EXPECT_EQ(shown_path(), "scenes/match/match");
}

TEST_F(GameTest, LobbyAndMainMenu) {
    // The lobby keeps terms that are already there, while the main menu below drops them.
    game->match_terms = MatchTermsRecord{};
    game->open_lobby();
    EXPECT_EQ(game->mode, Game::Mode::LOBBY);
    EXPECT_TRUE(game->is_online);
    EXPECT_TRUE(game->match_terms.has_value());
    EXPECT_EQ(shown_path(), "scenes/menus/lobby");

    game->async_match_uid = "u";
    game->async_match_data = {{"x", 1}};
    game->async_match_teams.push_back(TeamRecord{});
    game->online_match_config = {{"seed", 1}};
    game->open_main_menu();
    EXPECT_EQ(game->mode, Game::Mode::MENU);
    EXPECT_EQ(game->async_match_uid, "");
    EXPECT_TRUE(game->async_match_data.empty());
    EXPECT_TRUE(game->async_match_teams.empty());
    EXPECT_FALSE(game->match_terms.has_value());
    EXPECT_FALSE(game->is_online);
    EXPECT_TRUE(game->online_match_config.empty());
    EXPECT_EQ(shown_path(), "scenes/menus/main_menu");
}

TEST_F(GameTest, GoToRaisesTheSignalThenStopsEffects) {
    auto* bus = tree.root().add_child(std::make_unique<AudioBus>());
    bus->set_sfx_stream("shoot", std::make_shared<AudioStream>("s", 1000, 1, std::vector<std::int16_t>(2000, 1)));
    bus->play_sfx("shoot");
    bool playing_when_raised = false;
    // The handler runs while go_to is still executing, so it records whether the sound was playing
    // before the effects were stopped. That makes the order visible: signal first, silence second.
    game->scene_change_requested.connect(
        [&](const std::string&) { playing_when_raised = bus->voices()[0].player->is_playing(); });
    game->go_to("scenes/menus/options");
    EXPECT_TRUE(playing_when_raised);
    EXPECT_FALSE(bus->voices()[0].player->is_playing());
    EXPECT_EQ(shown_path(), "scenes/menus/options");
}

TEST_F(GameTest, RegisteredScreenIsBuiltAndPlaceholderGoesBackOnCancel) {
    Screens::register_screen("scenes/menus/account", [] { return std::make_unique<Node>("AccountScreen"); });
    game->go_to("scenes/menus/account");
    tree.step(1);
    ASSERT_NE(tree.current_scene(), nullptr);
    // The name is compared because this screen is a plain Node, for which shown_path would give an
    // empty string.
    EXPECT_EQ(tree.current_scene()->name(), "AccountScreen");
    // The registry is static and outlives the test, so the entry is removed to keep it from
    // reaching other tests.
    Screens::unregister_screen("scenes/menus/account");

    // Without the default bindings the Escape key would not be tied to "ui_cancel", and the
    // placeholder would not react to it.
    install_default_key_bindings(tree.extension<InputMap>());
    game->go_to("scenes/editors/map_editor");
    EXPECT_EQ(shown_path(), "scenes/editors/map_editor");
    tree.push_input(InputEvent::key(27, true));  // Escape: "ui_cancel"
    // This step delivers the key, and the placeholder asks for the main menu, which sets the mode
    // at once. The step inside shown_path then carries out the scene change.
    tree.step(1);
    EXPECT_EQ(game->mode, Game::Mode::MENU);
    EXPECT_EQ(shown_path(), "scenes/menus/main_menu");
}

}  // namespace
}  // namespace zorps
