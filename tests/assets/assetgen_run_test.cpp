// Runs the resource maker itself: the same inputs give the same bytes, the chirp fallback
// covers every voice line, and a bad command line is refused.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/assets/asset_files.hpp"

extern char** environ;

namespace zorps::test {
namespace {

const std::filesystem::path TOOL = std::filesystem::path(ZORPS_BUILD_DIR) / "tools/assetgen/zorps-assetgen";

// Runs the tool and returns its exit code, or -1 when it could not be started, could not be waited
// for or was ended by a signal.
int run_tool(std::vector<std::string> args) {
    args.insert(args.begin(), TOOL.string());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn; posix_spawn needs the closing null.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, TOOL.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A wait interrupted by a signal is simply tried again; giving up would leave the child
    // unreaped.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScratchDir {
public:
    // Clears what an earlier process with the same id may have left, but does not create the
    // folder. That is up to the tool, so a refused run can be seen to write nothing.
    explicit ScratchDir(const std::string& name)
        : _path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(_path);
    }
    ~ScratchDir() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Maps each regular file's path relative to root to its bytes, so two output folders can be
// compared by key. A root that does not exist gives an empty map.
std::map<std::string, std::vector<std::uint8_t>> tree(const std::filesystem::path& root) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    if (!std::filesystem::exists(root)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[std::filesystem::relative(e.path(), root).string()] = read_bytes(e.path());
    return files;
}

TEST(AssetgenRun, TwoRunsWriteTheSameBytes) {
    ASSERT_TRUE(std::filesystem::exists(TOOL)) << TOOL;
    ScratchDir a("zorps-assets-a"), b("zorps-assets-b");
    ASSERT_EQ(run_tool({"--out", a.path().string()}), 0);
    // The second run also passes a job count, so the bytes may not depend on that option either.
    ASSERT_EQ(run_tool({"--out", b.path().string(), "--jobs", "3"}), 0);
    const auto ta = tree(a.path());
    const auto tb = tree(b.path());
    ASSERT_GT(ta.size(), 150u);
    // Equal counts plus finding each path of the first run in the second prove that both hold the
    // same set of files.
    ASSERT_EQ(ta.size(), tb.size());
    for (const auto& [rel, bytes] : ta) {
        const auto it = tb.find(rel);
        ASSERT_NE(it, tb.end()) << rel;
        EXPECT_TRUE(bytes == it->second) << rel << " differs between runs";
    }
    // No scratch files are left behind.
    for (const auto& [rel, bytes] : ta) EXPECT_EQ(rel.find(".tmp"), std::string::npos) << rel;
}

TEST(AssetgenRun, WithoutSpeechEveryVoiceLineIsChirped) {
    ScratchDir d("zorps-assets-chirp");
    ASSERT_EQ(run_tool({"--out", d.path().string(), "--only", "voices", "--no-speech"}), 0);
    const auto files = tree(d.path());
    EXPECT_EQ(files.size(), 58u);
    for (const auto& [rel, bytes] : files) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(rel.rfind("assets/audio/sfx/voice/voice_", 0), 0u) << rel;
        const auto s = load_sound(d.path() / rel);
        ASSERT_TRUE(s.has_value()) << rel;
        EXPECT_GT(s->seconds(), 0.1) << rel;
        EXPECT_LT(s->seconds(), 2.5) << rel;
    }
}

TEST(AssetgenRun, OnlyTheAskedStepsRun) {
    ScratchDir d("zorps-assets-only");
    ASSERT_EQ(run_tool({"--out", d.path().string(), "--only", "crates,explosion"}), 0);
    const auto files = tree(d.path());
    // Three crate pictures and ten explosion frames, the same ones the picture tests load.
    EXPECT_EQ(files.size(), 13u);
    for (const auto& [rel, bytes] : files) EXPECT_EQ(rel.rfind("assets/artpack/", 0), 0u) << rel;
}

TEST(AssetgenRun, BadCommandLinesAreRefusedAndWriteNothing) {
    ScratchDir d("zorps-assets-bad");
    EXPECT_NE(run_tool({"--out", d.path().string(), "--only", "teapots"}), 0);
    // A valid step but no output folder.
    EXPECT_NE(run_tool({"--only", "crates"}), 0);
    // The option is there but its value is missing.
    EXPECT_NE(run_tool({"--out"}), 0);
    EXPECT_NE(run_tool({"--out", d.path().string(), "--frobnicate"}), 0);
    EXPECT_TRUE(tree(d.path()).empty());
}

}  // namespace
}  // namespace zorps::test
