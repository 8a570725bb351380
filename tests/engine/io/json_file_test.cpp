#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/json_file.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

using testing::TempDir;

TEST(JsonFile, RoundTripKeepsOrderAndFormat) {
    TempDir dir;
    nlohmann::ordered_json side;
    side["baked_at"] = "2024-01-02T03:04:05";
    side["height"] = 900;
    side["water_line_y"] = 792.5;
    ASSERT_TRUE(write_json_file(dir / "m.json", side, 1, '\t'));
    EXPECT_EQ(read_text_file(dir / "m.json"),
              "{\n\t\"baked_at\": \"2024-01-02T03:04:05\",\n\t\"height\": 900,\n\t\"water_line_y\": 792.5\n}\n");
    JsonFileStatus st = JsonFileStatus::Invalid;
    const auto back = read_json_file_ordered(dir / "m.json", &st);
    EXPECT_EQ(st, JsonFileStatus::Ok);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, side);
    EXPECT_EQ(read_json_file(dir / "m.json")->at("height"), 900);
}

TEST(JsonFile, MissingAndInvalidAreTold) {
    TempDir dir;
    JsonFileStatus st = JsonFileStatus::Ok;
    EXPECT_FALSE(read_json_file(dir / "teams.json", &st).has_value());
    EXPECT_EQ(st, JsonFileStatus::Missing);
    write_file_atomic(dir / "teams.json", std::string_view("[{\"id\": 0,"));
    EXPECT_FALSE(read_json_file(dir / "teams.json", &st).has_value());
    EXPECT_EQ(st, JsonFileStatus::Invalid);
    EXPECT_FALSE(read_json_file(dir.path(), &st).has_value());
    EXPECT_EQ(st, JsonFileStatus::Unreadable);
}

TEST(JsonFile, FailedWriteKeepsOldFile) {
    TempDir dir;
    ASSERT_TRUE(write_json_file(dir / "a.json", nlohmann::json{{"v", 1}}));
    std::filesystem::create_directory(atomic_temp_path(dir / "a.json"));
    EXPECT_FALSE(write_json_file(dir / "a.json", nlohmann::json{{"v", 2}}));
    EXPECT_EQ(read_json_file(dir / "a.json")->at("v"), 1);
}

}  // namespace
}  // namespace zorps
