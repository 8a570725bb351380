#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(SafeRelativePath, RefusesEscapes) {
    for (const char* ok : {"settings.cfg", "map_cache/cache_1_x.png", "assets/maps/prebaked/a.png",
                           "./a", "a/./b", "a..b", "..a", "a/b.."}) {
        EXPECT_TRUE(is_safe_relative_path(ok)) << ok;
    }
    for (const char* bad : {"", "/etc/passwd", "..", "../x", "a/../../b", "a/..", "a\\..\\b",
                            "maps/../../../etc"}) {
        EXPECT_FALSE(is_safe_relative_path(bad)) << bad;
    }
    EXPECT_FALSE(is_safe_relative_path(std::string_view("a\0b", 3)));
}

TEST(UserData, OverrideOrder) {
    UserDataSources s;
    s.home = "/home/p";
    EXPECT_EQ(choose_user_data_dir(s), fs::path("/home/p/.local/share/zorps"));
    s.xdg_data_home = "relative/not/allowed";
    EXPECT_EQ(choose_user_data_dir(s), fs::path("/home/p/.local/share/zorps"));
    s.xdg_data_home = "/xdg";
    EXPECT_EQ(choose_user_data_dir(s), fs::path("/xdg/zorps"));
    s.env_user_dir = "";
    EXPECT_EQ(choose_user_data_dir(s), fs::path("/xdg/zorps"));
    s.env_user_dir = "/env/dir";
    EXPECT_EQ(choose_user_data_dir(s), fs::path("/env/dir"));
    s.command_line = "/cli/dir";
    EXPECT_EQ(choose_user_data_dir(s), fs::path("/cli/dir"));
    EXPECT_FALSE(choose_user_data_dir(UserDataSources{}).empty());
    // A relative override is made absolute.
    UserDataSources rel;
    rel.command_line = "here";
    EXPECT_TRUE(choose_user_data_dir(rel).is_absolute());
}

TEST(UserData, CommandLineFlag) {
    const char* a1[] = {"zorps", "--user-data", "/a"};
    EXPECT_EQ(user_data_arg(3, a1), "/a");
    const char* a2[] = {"zorps", "--user-data=/b", "--port", "9"};
    EXPECT_EQ(user_data_arg(4, a2), "/b");
    const char* a3[] = {"zorps", "--user-data=/b", "--user-data", "/c"};
    EXPECT_EQ(user_data_arg(4, a3), "/c");
    const char* a4[] = {"zorps", "--user-data"};
    EXPECT_FALSE(user_data_arg(2, a4).has_value());
    const char* a5[] = {"zorps", "--user-datax=/d"};
    EXPECT_FALSE(user_data_arg(2, a5).has_value());
}

TEST(UserData, InitReadsFlagThenEnvironmentAndCreatesOnUse) {
    TempDir dir;
    const fs::path from_env = dir / "env";
    const fs::path from_cli = dir / "cli" / "nested";
    ::setenv("ZORPS_USER_DIR", from_env.c_str(), 1);

    const char* none[] = {"zorps"};
    init_user_data(1, none);
    EXPECT_FALSE(fs::exists(from_env));  // created on first use, not before
    EXPECT_EQ(user_data_dir(), from_env);
    EXPECT_TRUE(fs::is_directory(from_env));

    const std::string flag = "--user-data=" + from_cli.string();
    const char* with_flag[] = {"zorps", flag.c_str()};
    init_user_data(2, with_flag);
    EXPECT_EQ(user_data_dir(), from_cli);
    EXPECT_TRUE(fs::is_directory(from_cli));

    EXPECT_EQ(user_data_path("map_cache/x.png"), from_cli / "map_cache/x.png");
    EXPECT_FALSE(user_data_path("../escape.cfg").has_value());
    EXPECT_FALSE(user_data_path("/etc/passwd").has_value());
    ::unsetenv("ZORPS_USER_DIR");
}

TEST(Resources, FirstRootThatHasThePathWins) {
    TempDir dir;
    const fs::path a = dir / "a", b = dir / "b";
    make_dirs(a / "assets/maps");
    make_dirs(b / "assets/maps/prebaked");
    write_file_atomic(b / "assets/maps/x.png", std::string_view("b"));
    write_file_atomic(a / "assets/maps/x.png", std::string_view("a"));
    write_file_atomic(b / "assets/maps/only_b.png", std::string_view("b"));
    write_file_atomic(dir / "secret.txt", std::string_view("s"));

    set_resource_roots({a, b});
    EXPECT_EQ(resolve_resource("assets/maps/x.png"), a / "assets/maps/x.png");
    EXPECT_EQ(resolve_resource("assets/maps/only_b.png"), b / "assets/maps/only_b.png");
    EXPECT_EQ(resolve_resource("assets/maps/prebaked"), b / "assets/maps/prebaked");
    EXPECT_FALSE(resolve_resource("assets/maps/none.png").has_value());
    EXPECT_FALSE(resolve_resource("../secret.txt").has_value());
    EXPECT_FALSE(resolve_resource((dir / "secret.txt").string()).has_value());
    EXPECT_FALSE(resource_exists(""));

    set_resource_roots({});
    EXPECT_EQ(resource_roots(), default_resource_roots());
}

TEST(Resources, DefaultRootsStartBesideTheBinaryAndEndAtTheSourceTree) {
    const auto roots = default_resource_roots();
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots.front(), executable_dir().lexically_normal());
    EXPECT_EQ(roots.back(), fs::path(ZORPS_SOURCE_DIR).lexically_normal());
}

}  // namespace
}  // namespace zorps
