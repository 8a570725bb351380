/*
 * Checks how a LayoutRecord is read from JSON, written back and looked up by key. Reading is
 * lenient and replaces the whole record, writing leaves out unset fields, and a round trip must
 * give an equal record. The key lookups return an empty optional where a key has no value of the
 * requested kind.
 */
#include "sim/maps/layout_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/maps/map_layouts.hpp"

namespace zorps {
namespace {

// Fills two fields before reading, so a from_json() that kept old contents would fail the
// comparison even for input that sets nothing, such as {} or an array.
LayoutRecord read(const char* text) {
    LayoutRecord r;
    r.id = "stale";
    r.wave1 = 9.0;
    from_json(nlohmann::json::parse(text), r);
    return r;
}

// Gives each kind of field a value, including false, zero and negative ones, which must count as
// set and not as missing. The reals are exact in binary, so they can be compared without a
// tolerance.
LayoutRecord full_record() {
    LayoutRecord r;
    r.id = "deep_bay";
    r.display_name = "Deep Bay";
    r.use_bitmap = false;
    r.bay_center = 0.5;
    r.bay_half = 0.25;
    r.bay_depth = 2.0;
    r.open_water_t = 0.125;
    r.wave1 = -1.5;
    r.wave2 = 0.0;
    r.wave3 = 3.0;
    r.shelf_drop = 0.75;
    r.cave_clusters = 3;
    r.overhangs = 0;
    r.foxholes = -2;
    r.blobs = 4;
    r.floaters = 1;
    r.arches = true;
    r.water_line_offset = 12.5;
    r.island_mode = "twin";
    r.safe_surface = true;
    r.family = "bays";
    return r;
}

TEST(LayoutRecordJson, ReadsLenientlyAndStartsFresh) {
    LayoutRecord numbers_as_flags;
    numbers_as_flags.use_bitmap = true;
    numbers_as_flags.arches = false;
    numbers_as_flags.safe_surface = true;

    // Fractions are cut towards zero: 3.9 becomes 3 and -2.7 becomes -2. foxholes and blobs stay
    // unset because 2.5e9 and -3e9 are out of range. A whole number is accepted for a real field,
    // so 2 reads as 2.0.
    LayoutRecord whole_numbers;
    whole_numbers.cave_clusters = 3;
    whole_numbers.overhangs = -2;
    whole_numbers.floaters = 7;
    whole_numbers.bay_center = 2.0;
    whole_numbers.wave1 = -1.0;

    // The id inside the nested object must not replace the outer one; keys are looked up at the
    // top level.
    LayoutRecord named;
    named.id = "a";
    named.display_name = "A";
    named.wave2 = 0.25;

    LayoutRecord texts;
    texts.island_mode = "";
    texts.family = "caves";

    struct Case {
        const char* json;
        LayoutRecord want;
    };
    const std::vector<Case> cases = {
        {R"([1, 2])", {}},
        {R"("deep_bay")", {}},
        {R"(null)", {}},
        {R"({})", {}},
        // Wrong types are skipped without a trace; booleans are no numbers.
        {R"({"id": 5, "display_name": ["x"], "bay_center": "1.5", "bay_half": true, "cave_clusters": true,
             "blobs": false, "island_mode": 3, "family": null, "arches": "yes", "use_bitmap": null,
             "safe_surface": {}})",
         {}},
        // Any number stands for a flag: nonzero is true.
        {R"({"use_bitmap": 1, "arches": 0, "safe_surface": 0.5})", numbers_as_flags},
        // Fractions are dropped; reals past two billion either way are skipped; whole numbers read as reals.
        {R"({"cave_clusters": 3.9, "overhangs": -2.7, "foxholes": 2.5e9, "blobs": -3e9, "floaters": 7,
             "bay_center": 2, "wave1": -1})",
         whole_numbers},
        // Unknown keys are ignored, missing ones stay absent.
        {R"({"id": "a", "display_name": "A", "unknown": 1, "wave2": 0.25, "nested": {"id": "b"}})", named},
        {R"({"id": "", "island_mode": "", "family": "caves"})", texts},
    };
    for (const Case& c : cases) {
        const LayoutRecord got = read(c.json);
        // The record is compared as a whole, so the message prints it as JSON to show which field
        // differs.
        EXPECT_TRUE(got == c.want) << c.json << "\nread back as " << nlohmann::json(got).dump();
    }
}

TEST(LayoutRecordJson, WritesSetKeysOnlyInSortedOrder) {
    // This record has no id, so the key is left out, while use_bitmap is written although it is
    // false.
    LayoutRecord unnamed;
    unnamed.display_name = "Nameless";
    unnamed.use_bitmap = false;
    unnamed.wave1 = 2.0;

    LayoutRecord nameless_texts;
    nameless_texts.id = "x";
    nameless_texts.island_mode = "";

    struct Case {
        LayoutRecord record;
        const char* want;
    };
    // nlohmann::json keeps object keys sorted by default, so the text does not depend on the order
    // of the fields. Reals keep their decimal point when written, 2.0, while whole-number fields
    // do not, 4.
    const std::vector<Case> cases = {
        {{}, "{}"},
        {unnamed, R"({"display_name":"Nameless","use_bitmap":false,"wave1":2.0})"},
        {nameless_texts, R"({"id":"x","island_mode":""})"},
        {full_record(),
         R"({"arches":true,"bay_center":0.5,"bay_depth":2.0,"bay_half":0.25,"blobs":4,"cave_clusters":3,)"
         R"("display_name":"Deep Bay","family":"bays","floaters":1,"foxholes":-2,"id":"deep_bay",)"
         R"("island_mode":"twin","open_water_t":0.125,"overhangs":0,"safe_surface":true,"shelf_drop":0.75,)"
         R"("use_bitmap":false,"water_line_offset":12.5,"wave1":-1.5,"wave2":0.0,"wave3":3.0})"},
    };
    for (const Case& c : cases) {
        nlohmann::json j;
        to_json(j, c.record);
        EXPECT_EQ(j.dump(), c.want);
    }
}

TEST(LayoutRecordJson, EveryCatalogueRowSurvivesARoundTrip) {
    std::vector<LayoutRecord> rows = MapLayouts::all();
    // The full record is added so that fields which the catalogue rows may leave unset also make
    // the trip.
    rows.push_back(full_record());
    for (const LayoutRecord& r : rows) {
        LayoutRecord back;
        from_json(nlohmann::json(r), back);
        EXPECT_TRUE(back == r) << r.id;
    }
}

TEST(LayoutRecordKeys, NumbersAndTextsByName) {
    // layout_number() turns whole numbers and flags into reals: foxholes gives -2.0, arches 1.0
    // and use_bitmap 0.0. Text keys, unknown keys and unset fields give nullopt, so a stored zero
    // stays distinct from no value.
    const LayoutRecord r = full_record();
    struct NumberCase {
        const char* key;
        std::optional<double> want;
    };
    const std::vector<NumberCase> numbers = {
        {"bay_depth", 2.0},   {"water_line_offset", 12.5}, {"foxholes", -2.0}, {"overhangs", 0.0},
        {"arches", 1.0},      {"use_bitmap", 0.0},         {"id", std::nullopt}, {"island_mode", std::nullopt},
        {"nope", std::nullopt},
    };
    for (const NumberCase& c : numbers) EXPECT_EQ(layout_number(r, c.key), c.want) << c.key;
    EXPECT_EQ(layout_number(LayoutRecord{}, "wave1"), std::nullopt);

    struct TextCase {
        const char* key;
        std::optional<std::string> want;
    };
    // layout_text() does not convert: a number or flag key gives nullopt even when the field is
    // set.
    const std::vector<TextCase> texts = {
        {"id", "deep_bay"}, {"display_name", "Deep Bay"}, {"island_mode", "twin"},
        {"family", "bays"}, {"wave1", std::nullopt},      {"arches", std::nullopt},
    };
    for (const TextCase& c : texts) EXPECT_EQ(layout_text(r, c.key), c.want) << c.key;
    // An unnamed record has no id or name to give.
    EXPECT_EQ(layout_text(LayoutRecord{}, "id"), std::nullopt);
    EXPECT_EQ(layout_text(LayoutRecord{}, "display_name"), std::nullopt);
}

}  // namespace
}  // namespace zorps
