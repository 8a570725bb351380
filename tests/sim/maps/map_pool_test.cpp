/*
 * Exercises the pool of baked maps: PNG pictures, each with an optional JSON side file, found in a
 * built-in resource folder and in a cache under the user data folder. A pick weighs the listed
 * maps by preferred layout, arena filter and recent use, then draws until one loads or its tries
 * run out; cached files that prove corrupt or implausible are deleted on the way. The pool can
 * also fill its cache itself through a delayed bake asked for by a screen. The tests run on real
 * files, so each one gets its own folders, and the global resource and user paths must be set
 * before a pool is used.
 */
#include "sim/maps/map_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/random.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "sim/maps/map_layouts.hpp"

namespace zorps {
namespace {

namespace fs = std::filesystem;

// Fresh resource and user-data folders for each test.
class MapPoolTest : public ::testing::Test {
protected:
    // Creates the maps folder but not its prebaked subfolder or the cache, so a test starts with
    // no maps and adds what it needs.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep test processes running side by side apart; the removal
        // below clears what an earlier run with the same id may have left.
        _root = fs::temp_directory_path() / ("zorps_map_pool_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(_root);
        fs::create_directories(res_dir() / "assets/maps");
        fs::create_directories(user_dir());
        set_resource_roots({res_dir()});
        set_user_data_dir(user_dir());
    }
    void TearDown() override {
        // The roots are global to the process, so they are reset before the folder they point at
        // is deleted.
        set_resource_roots({});
        fs::remove_all(_root);
    }

    fs::path res_dir() const { return _root / "res"; }
    fs::path user_dir() const { return _root / "user"; }
    fs::path builtin() const { return res_dir() / "assets/maps/prebaked"; }
    fs::path cache() const { return user_dir() / "map_cache"; }

    // A small image with enough detail that its PNG is larger than 64 bytes.
    static Image test_image(int w = 24, int h = 16) {
        // The products wrap at 256 for large sizes, which is harmless as only varied pixels are
        // needed. Rows down to h / 2 have alpha 0 and the rest 255, so in a 16-high image rows 9
        // to 15 are solid.
        Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.set_rgba8(x, y, Rgba8{static_cast<std::uint8_t>(x * 11), static_cast<std::uint8_t>(y * 13),
                                          static_cast<std::uint8_t>(x * y), static_cast<std::uint8_t>(y > h / 2 ? 255 : 0)});
        return img;
    }
    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper alone;
    // the calling test runs on, already marked as failed.
    static void write_png(const fs::path& dir, const std::string& id, const Image& img = test_image()) {
        fs::create_directories(dir);
        ASSERT_TRUE(img.save_png(dir / (id + ".png")));
    }
    static void write_text(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(write_file_atomic(path, text));
    }
    // Writes pictures without side files, so the layout of each map has to come from its file
    // name.
    void write_manifest_maps() {
        for (auto id : MapPool::BUILTIN_MANIFEST) write_png(builtin(), std::string(id));
    }

    fs::path _root;
};

TEST_F(MapPoolTest, NoMapsNoPick) {
    MapPool pool;
    EXPECT_FALSE(pool.has_any());
    RandomNumberGenerator rng(1);
    EXPECT_TRUE(pool.pick_random(rng).empty());
    EXPECT_TRUE(fs::is_directory(cache()));  // listing the cache makes it
}

// The number prefix of a manifest name is stripped to get the layout. Counting through operator[]
// makes an uncovered layout read 0, so missing and doubled layouts both fail; the 20 names match
// 21 procedural layouts less crater_bowl.
TEST_F(MapPoolTest, ManifestCoversEveryProceduralLayoutButCraterBowl) {
    std::map<std::string, int> seen;
    for (auto id : MapPool::BUILTIN_MANIFEST) ++seen[MapPool::layout_of_map_id(id)];
    for (const auto* r : MapLayouts::procedural()) EXPECT_EQ(seen[r->id], r->id == "crater_bowl" ? 0 : 1) << r->id;
}

TEST_F(MapPoolTest, WeightsForAPreferredLayout) {
    write_manifest_maps();
    MapPool pool;
    ASSERT_EQ(pool.builtin_ids().size(), 20u);
    // A preferred layout counts 12, a layout that merely matches the filter 5, anything else 1.
    // The weights do not add up: twin_shores matches both here and still gets 12.
    const auto weights = pool._pick_weights("twin_shores", "twin");
    std::map<std::string, int> w;
    for (const auto& m : weights) {
        w[m.id] = m.weight;
        EXPECT_EQ(m.source, "builtin");
    }
    EXPECT_EQ(w["baked_08_twin_shores"], 12);
    EXPECT_EQ(w["baked_16_narrow_channel"], 5);   // a twin layout
    EXPECT_EQ(w["baked_13_archipelago"], 1);
    // The weights come in the order of the ids, so index 8 is baked_08_twin_shores. Without a
    // filter, narrow_channel and the rest fall back to 1.
    EXPECT_EQ(pool._pick_weights("twin_shores", "")[8].weight, 12);
    for (const auto& m : pool._pick_weights("twin_shores", "")) {
        if (m.id != "baked_08_twin_shores") {
            EXPECT_EQ(m.weight, 1) << m.id;
        }
    }
}

TEST_F(MapPoolTest, RecentPicksWeighLessAndAreForgottenAfterSix) {
    write_manifest_maps();
    MapPool pool;
    RandomNumberGenerator rng(21);
    BakedMapEntry e;
    // The bound of 50 keeps a broken pick from looping for ever. The first draw already has 12
    // chances in 31, so the map turns up early.
    for (int i = 0; i < 50 && e.id != "baked_08_twin_shores"; ++i) e = pool.pick_random(rng, "twin_shores");
    ASSERT_EQ(e.id, "baked_08_twin_shores");
    // A recent map has its weight divided by three in whole numbers: 12 becomes 4, and 5 becomes 1
    // below.
    EXPECT_EQ(pool._pick_weights("twin_shores", "")[8].weight, 4);
    EXPECT_EQ(pool._pick_weights("", "twin")[8].weight, 1);  // 5 / 3
    // Six other picks push it out of the recent list.
    for (int i = 0; i < 200 && pool._pick_weights("twin_shores", "")[8].weight != 12; ++i) pool.pick_random(rng, "", "");
    EXPECT_EQ(pool._pick_weights("twin_shores", "")[8].weight, 12);
    EXPECT_LE(pool.recent_ids().size(), 6u);
}

TEST_F(MapPoolTest, PickFollowsTheWeights) {
    write_manifest_maps();
    MapPool pool;
    RandomNumberGenerator rng(5);
    int twin = 0;
    const int n = 600;
    for (int i = 0; i < n; ++i) {
        // Without this the picks just made would weigh less, and the share would drift from the
        // plain weights.
        pool._recent_ids.clear();
        const auto e = pool.pick_random(rng, "twin_shores");
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e.source, "builtin");
        twin += e.id == "baked_08_twin_shores";
    }
    // One map of weight 12 against nineteen of weight 1 gives 12 / 31, about 0.387. Over 600 picks
    // the standard deviation is about 0.02, so 0.07 leaves ample room.
    EXPECT_NEAR(twin / double(n), 12.0 / 31.0, 0.07);
}

TEST_F(MapPoolTest, CachedMapWithoutSideFile) {
    // As wide as tall at the least: a map's shape.
    write_png(cache(), "cache_1700000000_deep_bay", test_image(900, 900));
    MapPool pool;
    EXPECT_TRUE(pool.has_any());
    const auto weights = pool._pick_weights("deep_bay", "");
    ASSERT_EQ(weights.size(), 1u);
    // With no side file the name is the one place that mentions deep_bay. That still lifts the
    // weight from 1 to 10, short of the 12 given when a side file names the layout.
    EXPECT_EQ(weights[0].weight, 10);
    RandomNumberGenerator rng(1);
    const auto e = pool.pick_random(rng, "deep_bay");
    ASSERT_FALSE(e.empty());
    // The default water line is 0.88 of the picture height: 0.88 x 900 = 792.
    EXPECT_EQ(*e.water_line_y, 792.0);
    // The loaded entry does not take its layout from the file name, although the weighing above
    // did: without a side file it reports "prebaked".
    EXPECT_EQ(e.layout_id, "prebaked");
    EXPECT_EQ(e.id, "cache_1700000000_deep_bay");
    EXPECT_EQ(e.source, "cache");
    EXPECT_EQ(e.image->width(), 900);
}

// Order of sources for the layout used in weighing: the side file's layout_id, then the name with
// its "baked_NN_" prefix removed, then the whole name. "baked_x" lacks the number and so stays as
// it is.
TEST_F(MapPoolTest, LayoutIdOfAMap) {
    write_png(builtin(), "baked_x");
    write_png(builtin(), "baked_03_overhang_haven");
    write_png(builtin(), "odd_map");
    write_text(builtin() / "odd_map.json", R"({"layout_id": "mesa_flats"})");
    write_png(builtin(), "keyless");
    write_text(builtin() / "keyless.json", R"({"water_line_y": 3})");
    MapPool pool;
    EXPECT_EQ(pool._peek_layout_id(builtin(), "baked_x"), "baked_x");
    EXPECT_EQ(pool._peek_layout_id(builtin(), "baked_03_overhang_haven"), "overhang_haven");
    EXPECT_EQ(pool._peek_layout_id(builtin(), "odd_map"), "mesa_flats");
    EXPECT_EQ(pool._peek_layout_id(builtin(), "keyless"), "keyless");
    EXPECT_EQ(pool._entry_weight("odd_map", "mesa_flats", "", "twin"), 5);
    // An unknown layout must not be looked up through get_layout alone, whose fallback is
    // twin_shores: it would then count as a twin layout and weigh 5 instead of 1.
    EXPECT_EQ(pool._entry_weight("odd_map", "no_such_layout", "", "twin"), 1);
}

TEST_F(MapPoolTest, GivesUpAfterEightDraws) {
    // Text under a .png name is listed as a map but fails to decode, so every draw is a miss. Its
    // 200 bytes keep it from being a tiny file.
    for (int i = 0; i < 5; ++i) write_text(builtin() / ("baked_0" + std::to_string(i) + "_deep_bay.png"), std::string(200, 'x'));
    MapPool pool;
    RandomNumberGenerator rng(7);
    RandomNumberGenerator copy(rng);
    EXPECT_TRUE(pool.pick_random(rng, "deep_bay").empty());  // 5 maps weighing 12: 60 entries
    // Each try costs one randi(). Eight tries is the cap even though the weighted list has 60
    // entries.
    for (int i = 0; i < 8; ++i) copy.randi();
    EXPECT_EQ(rng.state(), copy.state());
    EXPECT_TRUE(fs::exists(builtin() / "baked_00_deep_bay.png"));  // resources are never removed
}

// Two maps of weight 1 make a list of two entries, so the tries stop at two, below the cap of
// eight.
TEST_F(MapPoolTest, FewerDrawsWhenTheListIsShort) {
    write_text(builtin() / "baked_00_deep_bay.png", std::string(200, 'x'));
    write_text(builtin() / "baked_01_mesa_flats.png", std::string(200, 'x'));
    MapPool pool;
    RandomNumberGenerator rng(7);
    RandomNumberGenerator copy(rng);
    EXPECT_TRUE(pool.pick_random(rng).empty());
    copy.randi();
    copy.randi();
    EXPECT_EQ(rng.state(), copy.state());
}

TEST_F(MapPoolTest, UndecodableCachedMapIsSkippedAndRemoved) {
    write_text(cache() / "cache_1_deep_bay.png", std::string(300, 'z'));
    write_text(cache() / "cache_1_deep_bay.json", R"({"layout_id": "deep_bay"})");
    write_png(cache(), "cache_2_mesa_flats");
    MapPool pool;
    RandomNumberGenerator rng(3);
    // The broken map weighs 12 of 13: the first pick meets it, drops it and may give up.
    const auto first = pool.pick_random(rng, "deep_bay");
    // Both outcomes are right: the draws can all hit entries of the broken map and yield nothing,
    // or one of them can reach the good map.
    if (!first.empty()) {
        EXPECT_EQ(first.id, "cache_2_mesa_flats");
    }
    // With the broken map gone, the good one is the sole candidate, so this pick must succeed
    // whatever the generator gives.
    const auto second = pool.pick_random(rng, "deep_bay");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.id, "cache_2_mesa_flats");
    EXPECT_FALSE(fs::exists(cache() / "cache_1_deep_bay.png"));
    EXPECT_FALSE(fs::exists(cache() / "cache_1_deep_bay.json"));
    EXPECT_EQ(pool.cache_ids(), (std::vector<std::string>{"cache_2_mesa_flats"}));
}

// Only a picture that was read and proved corrupt is dropped: one that merely cannot be read
// (here too large to read, as a sparse file) is skipped and left where it is, with its side file.
TEST_F(MapPoolTest, UnreadableCachedMapIsSkippedButKept) {
    write_png(cache(), "cache_1_deep_bay");
    // Growing a valid PNG to one byte over the read limit leaves its header intact, so size is the
    // sole reason it cannot be read.
    fs::resize_file(cache() / "cache_1_deep_bay.png", DEFAULT_MAX_FILE_BYTES + 1);
    write_text(cache() / "cache_1_deep_bay.json", R"({"layout_id": "deep_bay"})");
    MapPool pool;
    RandomNumberGenerator rng(3);
    EXPECT_TRUE(pool.pick_random(rng, "deep_bay").empty());
    EXPECT_TRUE(fs::exists(cache() / "cache_1_deep_bay.png"));
    EXPECT_TRUE(fs::exists(cache() / "cache_1_deep_bay.json"));
    EXPECT_EQ(pool.cache_ids(), (std::vector<std::string>{"cache_1_deep_bay"}));
}

// Every .png of the folder is a map, whatever characters its name holds, and loads by that name.
TEST_F(MapPoolTest, EveryPngOfTheFolderIsListedAndLoads) {
    // The literal is split after \xbc because a hex escape takes in every hex digit that follows,
    // and the "be" of "ber" would be read as part of it. "x.y.z" checks that just the final .png
    // is cut off and later put back.
    const std::vector<std::string> names = {"my map (2)", "\xc3\xbc" "ber karte", "a;b&c", ".hidden", "x.y.z"};
    for (const std::string& n : names) write_png(cache(), n);
    write_text(cache() / "notes.txt", "not a map");
    // A directory whose name ends in .png must not be listed.
    fs::create_directories(cache() / "folder.png");
    MapPool pool;
    std::vector<std::string> expected = names;
    // Sorted by bytes, the order in which cache_ids() answers; the name starting with a non-ASCII
    // letter comes last.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pool.cache_ids(), expected);
    for (const std::string& n : names) {
        const auto e = pool._load_entry(cache(), n, "cache");
        ASSERT_TRUE(e.has_value()) << n;
        EXPECT_EQ(e->id, n);
        EXPECT_EQ(e->image->width(), 24) << n;
    }
    // A name that is no single file name of the folder is not looked up at all.
    write_png(user_dir(), "outside");
    for (const std::string bad : {"../outside", "..", ".", "", "sub/x"}) {
        EXPECT_FALSE(pool._load_entry(cache(), bad, "cache").has_value()) << bad;
    }
    // Refusing a name must not delete the file it points to, unlike a cached picture that proves
    // corrupt.
    EXPECT_TRUE(fs::exists(user_dir() / "outside.png"));
}

TEST_F(MapPoolTest, SideFileValuesAreCheckedAndTheIdComesFromTheName) {
    struct Case {
        const char* json;
        double water;
        const char* layout;
    };
    // The image is 24 x 16: default water 0.88 x 16.
    const double fallback = 0.88 * 16;
    const Case cases[] = {
        {R"({"water_line_y": 12.5, "layout_id": "deep_bay", "id": "something_else"})", 12.5, "deep_bay"},
        {R"({"layout_id": "deep_bay"})", fallback, "deep_bay"},
        {R"({"water_line_y": "low", "layout_id": 7})", fallback, "prebaked"},
        {R"([1, 2, 3])", fallback, "prebaked"},
        {R"({not json)", fallback, "prebaked"},
    };
    // Each field is checked on its own: a wrong type, a non-object or broken JSON costs just the
    // value concerned and the map still loads. The "id" in the first case is ignored in favour of
    // the file name.
    for (const Case& c : cases) {
        fs::remove_all(cache());
        write_png(cache(), "cache_9_map");
        write_text(cache() / "cache_9_map.json", c.json);
        MapPool pool;
        RandomNumberGenerator rng(1);
        const auto e = pool.pick_random(rng);
        ASSERT_FALSE(e.empty()) << c.json;
        EXPECT_EQ(*e.water_line_y, c.water) << c.json;
        EXPECT_EQ(e.layout_id, c.layout) << c.json;
        EXPECT_EQ(e.id, "cache_9_map") << c.json;
    }
}

// A cached map whose picture or water line no layout would bake is dropped, files and all, and
// the match generates its terrain instead.
TEST_F(MapPoolTest, ImplausibleCachedMapsAreDroppedAndNothingIsPicked) {
    struct Case {
        const char* what;
        Image image;
        const char* side;
    };
    // Each row breaks one rule. The water line must lie between half the height and the full
    // height, 8 to 16 for the default image. The last three have water inside their own band, such
    // as 280 within 150 to 300, so it is the shape that rules them out.
    const Case cases[] = {
        {"water at the top", test_image(), R"({"water_line_y": 0})"},
        {"water above the middle", test_image(), R"({"water_line_y": 7.9})"},
        {"water below the picture", test_image(), R"({"water_line_y": 5000})"},
        {"water above the world", test_image(), R"({"water_line_y": -3})"},
        {"a picture 1 x 300", test_image(1, 300), R"({"water_line_y": 280})"},
        {"a picture taller than wide", test_image(16, 24), R"({"water_line_y": 20})"},
        {"a picture 400 x 20", test_image(400, 20), R"({"water_line_y": 18})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cache());
        write_png(cache(), "cache_9_map", c.image);
        write_text(cache() / "cache_9_map.json", c.side);
        MapPool pool;
        RandomNumberGenerator rng(1);
        EXPECT_TRUE(pool.pick_random(rng).empty());
        EXPECT_FALSE(fs::exists(cache() / "cache_9_map.png"));
        EXPECT_FALSE(fs::exists(cache() / "cache_9_map.json"));
    }
    // The edges of the band still serve.
    for (const char* side : {R"({"water_line_y": 8})", R"({"water_line_y": 16})"}) {
        fs::remove_all(cache());
        write_png(cache(), "cache_9_map");
        write_text(cache() / "cache_9_map.json", side);
        // A new pool for each side file, so no list or recent pick carries over from the round
        // before.
        MapPool pool;
        RandomNumberGenerator rng(1);
        EXPECT_FALSE(pool.pick_random(rng).empty()) << side;
    }
}

TEST_F(MapPoolTest, SaveBakedWritesAPairAtomically) {
    const Image img = test_image(30, 20);
    // The nested folders do not exist yet; saving has to create them.
    ASSERT_TRUE(MapPool::save_baked(img, 17.5, "rift_valley", cache() / "deep" / "er", "cache_5_rift_valley"));
    const fs::path dir = cache() / "deep" / "er";
    const auto text = read_text_file(dir / "cache_5_rift_valley.json");
    ASSERT_TRUE(text);
    const auto j = nlohmann::json::parse(*text);
    EXPECT_EQ(j["id"], "cache_5_rift_valley");
    EXPECT_EQ(j["layout_id"], "rift_valley");
    EXPECT_EQ(j["water_line_y"], 17.5);
    EXPECT_EQ(j["width"], 30);
    EXPECT_EQ(j["height"], 20);
    const std::string stamp = j["baked_at"];
    // Nineteen characters fit a date and time such as 2000-01-31T12:30:00, with the dash at index
    // 4, the T at 10 and the first colon at 13.
    ASSERT_EQ(stamp.size(), 19u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[13], ':');
    // Alphabetical keys, one a line, indented by one tab.
    EXPECT_EQ(text->find("{\n\t\"baked_at\""), 0u);
    EXPECT_LT(text->find("\"height\""), text->find("\"id\""));
    EXPECT_LT(text->find("\"water_line_y\""), text->find("\"width\""));
    const auto back = Image::load_png(dir / "cache_5_rift_valley.png");
    ASSERT_TRUE(back);
    // Compares the whole picture, including the upper rows whose alpha is 0, so the PNG round trip
    // must be exact.
    EXPECT_EQ(*back, img);
    // Nothing but the two files: no temporary left behind.
    EXPECT_EQ(list_files(dir).size(), 2u);
}

TEST_F(MapPoolTest, SaveBakedRefusals) {
    EXPECT_FALSE(MapPool::save_baked(Image(), 1.0, "x", cache(), "cache_1_x"));
    EXPECT_FALSE(MapPool::save_baked(test_image(), 1.0, "x", cache(), ""));
    // Joined to the cache folder, this id would land in the user folder, which is where the last
    // check looks.
    EXPECT_FALSE(MapPool::save_baked(test_image(), 1.0, "x", cache(), "../escape"));
    EXPECT_FALSE(fs::exists(user_dir() / "escape.png"));
}

TEST_F(MapPoolTest, BuiltinIdsAreRemembered) {
    // One pool serves the whole test on purpose, since the remembered list belongs to it.
    MapPool pool;
    EXPECT_TRUE(pool.builtin_ids().empty());
    write_png(builtin(), "baked_08_twin_shores");
    EXPECT_EQ(pool.builtin_ids().size(), 1u);  // an empty answer is looked for again
    write_png(builtin(), "baked_09_deep_bay");
    EXPECT_EQ(pool.builtin_ids().size(), 1u);  // a found list is kept
}

// The same layout, seed and size must give the same pixels and water line. The water line may lie
// lower than the default but not above it: 0.88 x 300 = 264.
TEST_F(MapPoolTest, BakeMapIsReproducible) {
    const auto a = MapPool::bake_map("bridge_gap", 99, 900, 300);
    const auto b = MapPool::bake_map("bridge_gap", 99, 900, 300);
    ASSERT_EQ(a.image.width(), 900);
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(a.water_line_y, b.water_line_y);
    EXPECT_GE(a.water_line_y, 0.88 * 300);
}

// A headless tree with the services the bake touches.
struct BakeTree {
    SceneTree tree;
    Game* game = nullptr;
    MapPool* pool = nullptr;
    Node* menu = nullptr;
    BakeTree() {
        game = tree.root().add_child(std::make_unique<Game>());
        pool = tree.root().add_child(std::make_unique<MapPool>());
        menu = tree.root().add_child(std::make_unique<Node>("MainMenu"));
    }
};

TEST_F(MapPoolTest, BackgroundBakeAddsOneMapAndLeavesGameRngAlone) {
    BakeTree t;
    t.game->rng.set_seed(1234);
    // Taken before the request, so any draw by the bake from the game's generator, at the request
    // or later, shows up in the comparison at the end.
    const auto before = t.game->rng.state();
    t.pool->request_idle_refill(t.menu);
    EXPECT_TRUE(t.pool->bake_pending());
    t.pool->request_idle_refill(t.menu);  // pending: nothing more
    // The bake is delayed: nothing is written after two seconds and one map is there after three.
    // The exact delay is not pinned, just that it falls between these steps.
    t.tree.step_seconds(2.0);
    EXPECT_TRUE(t.pool->cache_ids().empty());
    t.tree.step_seconds(1.0);
    EXPECT_FALSE(t.pool->bake_pending());
    const auto ids = t.pool->cache_ids();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0].rfind("cache_", 0), 0u);
    EXPECT_EQ(t.game->rng.state(), before);
    RandomNumberGenerator rng(1);
    const auto e = t.pool->pick_random(rng);
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.image->width(), MapPool::BAKE_W);
    EXPECT_EQ(e.image->height(), MapPool::BAKE_H);
    // Checks the form cache_<middle>_<layout>. For cache_1700000000_deep_bay the search from index
    // 6 finds the underscore at 16, so ten characters are taken as the middle and the rest must be
    // the layout that was loaded with the map.
    EXPECT_EQ(ids[0], "cache_" + ids[0].substr(6, ids[0].find('_', 6) - 6) + "_" + e.layout_id);
    EXPECT_GE(*e.water_line_y, 792.0);
}

TEST_F(MapPoolTest, BakeIsDroppedWhenTheAskingScreenGoes) {
    BakeTree t;
    t.pool->request_idle_refill(t.menu);
    // One second in, the bake is still waiting; the three seconds after the menu is freed carry
    // the clock past the moment it would have run.
    t.tree.step_seconds(1.0);
    t.menu->queue_free();
    t.tree.step_seconds(3.0);
    EXPECT_FALSE(t.pool->bake_pending());
    EXPECT_TRUE(t.pool->cache_ids().empty());
}

TEST_F(MapPoolTest, NoBakeWithBuiltinMapsOrAFullCache) {
    {
        // A single built-in map is enough to make a background bake unnecessary. The block ends
        // this tree before the second case.
        write_png(builtin(), "baked_08_twin_shores");
        BakeTree t;
        t.pool->request_idle_refill(t.menu);
        EXPECT_FALSE(t.pool->bake_pending());
    }
    // Leaves the full cache as the one reason to refuse. The second case also needs a new pool,
    // because a pool keeps a built-in list once it has found one.
    fs::remove_all(builtin());
    for (int i = 0; i < MapPool::TARGET_CACHE; ++i) write_png(cache(), "cache_" + std::to_string(i) + "_map");
    BakeTree t;
    t.pool->request_idle_refill(t.menu);
    EXPECT_FALSE(t.pool->bake_pending());
}

}  // namespace
}  // namespace zorps
