/*
 * Checks that MatchConfigRecord survives a trip through JSON and that reading is lenient: a value
 * of the wrong type leaves that field at its default and doesn't reject the whole configuration.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "services/match_config_record.hpp"
#include "tests/support/log_capture.hpp"

namespace zorps {
namespace {

MatchConfigRecord read(const nlohmann::json& j) { return j.get<MatchConfigRecord>(); }

TEST(MatchConfigRecord, ReadsEveryKeyOfAHostsConfiguration) {
    const MatchConfigRecord c = read({{"seed", 1767225600},
                                      {"scheme_id", "intermediate"},
                                      {"map_theme", "classic"},
                                      {"layout_id", "twin_shores"},
                                      {"weather", "rain"},
                                      {"teams", {{{"id", 1}, {"name", "Host"}, {"zorp_names", {"a", "b"}}}, 7,
                                                 {{"id", 2}, {"name", "Guest"}}}},
                                      {"peer_teams", {{"3", 1}}}});
    EXPECT_EQ(c.seed, std::optional<std::uint64_t>(1767225600u));
    EXPECT_EQ(c.scheme_id, std::optional<std::string>("intermediate"));
    EXPECT_EQ(c.map_theme, std::optional<std::string>("classic"));
    EXPECT_EQ(c.layout_id, "twin_shores");
    EXPECT_EQ(c.weather, "rain");
    ASSERT_EQ(c.teams.size(), 2u) << "a team that is not an object is skipped";
    EXPECT_EQ(c.teams[0].name, "Host");
    EXPECT_EQ(c.teams[0].zorp_names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c.teams[1].id, 2);

    // Writing uses the ordered JSON type and reading the plain one, so the value is converted
    // before it is read back.
    nlohmann::ordered_json written;
    to_json(written, c);
    EXPECT_EQ(read(nlohmann::json(written)), c) << "what is written reads back the same";
}

TEST(MatchConfigRecord, ASeedIsReadByItsBitsAndABadOneLeavesNone) {
    struct Row {
        nlohmann::json value;
        std::optional<std::uint64_t> seed;
    };
    // A negative integer keeps its bits, so -1 becomes the largest 64-bit value. Fractions are cut
    // toward zero: 12.9 gives 12, and -2.5 gives -2 and then its bits. 1e19 would fit an unsigned
    // 64-bit number but is above the signed limit of about 9.22e18, and as a floating-point value
    // it is refused, while UINT64_MAX as an integer is accepted. Text is not parsed.
    const Row rows[] = {
        {42, 42u},
        {-1, UINT64_MAX},
        {nlohmann::json(UINT64_MAX), UINT64_MAX},
        {12.9, 12u},
        {-2.5, static_cast<std::uint64_t>(-2)},
        {1e19, std::nullopt},
        {"42", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(read({{"seed", r.value}}).seed, r.seed) << r.value.dump();
}

TEST(MatchConfigRecord, KeysOfTheWrongTypeKeepTheirDefaultsAndAreLogged) {
    // Must exist before the read, because the messages are produced while the fields are being
    // read.
    testing::LogCapture log;
    const MatchConfigRecord c = read({{"map_theme", 3}, {"layout_id", false}, {"weather", nlohmann::json::array({1})}, {"teams", "all"}});
    EXPECT_EQ(c, MatchConfigRecord{});
    EXPECT_TRUE(log.has("map_theme"));
    EXPECT_TRUE(log.has("teams"));
    EXPECT_EQ(read(nlohmann::json::array({1, 2})), MatchConfigRecord{}) << "not an object: the defaults";
}

}  // namespace
}  // namespace zorps
