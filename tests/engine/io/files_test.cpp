/*
 * Checks the file helpers against a real temporary folder: atomic writes, size-limited reads,
 * folder listings, appending, and setting broken files aside under numbered names. An atomic write
 * fills a temporary beside the target and then renames it over the target, so a failed write
 * leaves the old content in place. The tests provoke failures by putting folders, links or
 * leftovers where the helpers want to write, then look at what is on disk. atomic_temp_path gives
 * them the temporary's name, so they do not depend on its pattern except where stale leftovers are
 * tested.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "engine/io/files.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(AtomicWrite, WritesAndReplaces) {
    TempDir dir;
    const fs::path f = dir / "settings.cfg";
    ASSERT_TRUE(write_file_atomic(f, std::string_view("one")));
    EXPECT_EQ(read_text_file(f), "one");
    ASSERT_TRUE(write_file_atomic(f, std::string_view("two, longer")));
    EXPECT_EQ(read_text_file(f), "two, longer");
    ASSERT_TRUE(write_file_atomic(f, std::string_view("")));
    EXPECT_EQ(read_text_file(f), "");
    // No temporary is left behind.
    EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"settings.cfg"}));
}

TEST(AtomicWrite, FailureLeavesTheOldFileIntact) {
    TempDir dir;
    const fs::path f = dir / "teams.json";
    ASSERT_TRUE(write_file_atomic(f, std::string_view("old")));

    // A folder squatting on the temporary's name makes the write fail before the rename.
    fs::create_directory(atomic_temp_path(f));
    // The temporary cannot be opened as a file here, so the target is never touched.
    EXPECT_FALSE(write_file_atomic(f, std::string_view("new")));
    EXPECT_EQ(read_text_file(f), "old");
    EXPECT_TRUE(fs::is_directory(atomic_temp_path(f)));  // not removed by us
    fs::remove(atomic_temp_path(f));

    // A target that is a folder cannot be renamed over; its temporary is cleaned up.
    const fs::path d = dir / "maps";
    fs::create_directory(d);
    // This time the temporary can be written and the rename is what fails, so the writer has its
    // own file to remove. Above, the obstacle was not its own and had to stay.
    EXPECT_FALSE(write_file_atomic(d, std::string_view("x")));
    EXPECT_TRUE(fs::is_directory(d));
    EXPECT_FALSE(fs::exists(atomic_temp_path(d)));

    // A parent that is a regular file.
    EXPECT_FALSE(write_file_atomic(f / "inner.json", std::string_view("x")));
    EXPECT_EQ(read_text_file(f), "old");
}

TEST(AtomicWrite, StaleTemporaryFileIsReplacedNotFollowed) {
    TempDir dir;
    const fs::path f = dir / "a.txt";
    const fs::path victim = dir / "victim.txt";
    ASSERT_TRUE(write_file_atomic(victim, std::string_view("keep")));
    // Had the writer opened the temporary's name through this link, the data would have landed in
    // victim.txt.
    fs::create_symlink(victim, atomic_temp_path(f));
    ASSERT_TRUE(write_file_atomic(f, std::string_view("data")));
    EXPECT_EQ(read_text_file(f), "data");
    EXPECT_EQ(read_text_file(victim), "keep");
}

TEST(AtomicWrite, ModeIsApplied) {
    TempDir dir;
    const fs::path f = dir / "zorps_auth.cfg";
    ASSERT_TRUE(write_file_atomic(f, std::string_view("token"), 0600));
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ReadFile, MissingTooLargeAndFolders) {
    TempDir dir;
    EXPECT_FALSE(read_file_bytes(dir / "nope").has_value());
    EXPECT_FALSE(read_file_bytes(dir.path()).has_value());
    const fs::path f = dir / "blob.bin";
    // Zero bytes in the middle and at the end show that the length comes from the file and not
    // from a terminator.
    const std::uint8_t bytes[] = {0, 1, 2, 255, 0};
    ASSERT_TRUE(write_file_atomic(f, bytes));
    EXPECT_EQ(read_file_bytes(f), (std::vector<std::uint8_t>{0, 1, 2, 255, 0}));
    // The file has 5 bytes and the limit is 4: the read yields nothing at all, not the first 4
    // bytes.
    EXPECT_FALSE(read_file_bytes(f, 4).has_value());
}

TEST(ListFiles, FiltersByExtensionAndSorts) {
    TempDir dir;
    // The filter is case-sensitive, so x.PNG is left out, and a bare .png is a hidden file's name
    // without an extension. Unfiltered, all five files are listed, while the folder sub.png shows
    // up only in list_dirs.
    for (const char* n : {"b.png", "a.png", "a.json", "x.PNG", ".png"}) write_file_atomic(dir / n, std::string_view("x"));
    fs::create_directory(dir / "sub.png");
    EXPECT_EQ(list_files(dir.path(), ".png"), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(list_files(dir.path()).size(), 5u);
    EXPECT_EQ(list_dirs(dir.path()), (std::vector<std::string>{"sub.png"}));
    EXPECT_TRUE(list_files(dir / "missing").empty());
}

TEST(Files, AppendMakeDirsAndKeepBad) {
    TempDir dir;
    const fs::path log = dir / "zorps_debug.log";
    EXPECT_TRUE(append_to_file(log, "one\n"));
    EXPECT_TRUE(append_to_file(log, "two\n"));
    EXPECT_EQ(read_text_file(log), "one\ntwo\n");

    EXPECT_TRUE(make_dirs(dir / "map_cache" / "deep"));
    EXPECT_TRUE(dir_exists(dir / "map_cache" / "deep"));
    // The path exists but is a folder, and file_exists is true for files only.
    EXPECT_FALSE(file_exists(dir / "map_cache"));
    EXPECT_TRUE(file_exists(log));
    // A regular file stands where a parent folder would be needed.
    EXPECT_FALSE(make_dirs(log / "sub"));

    const fs::path teams = dir / "teams.json";
    write_file_atomic(teams, std::string_view("{broken"));
    // An earlier copy already holds the .bad name. It has to move to .bad.1 first, or the rename
    // of the new one would overwrite it.
    write_file_atomic(dir / "teams.json.bad", std::string_view("older"));
    const auto bad = keep_bad_file(teams);
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(*bad, dir / "teams.json.bad");
    EXPECT_FALSE(fs::exists(teams));
    EXPECT_EQ(read_text_file(*bad), "{broken");
    EXPECT_EQ(read_text_file(dir / "teams.json.bad.1"), "older");  // the earlier copy moved down
    EXPECT_FALSE(keep_bad_file(dir / "missing.json").has_value());
}

// Bad copies are numbered newest first and kept up to a few; the oldest beyond that goes.
TEST(Files, KeepBadFileKeepsNumberedCopiesNewestFirst) {
    TempDir dir;
    const fs::path f = dir / "teams.json";
    // Two rounds more than are kept, so the oldest two copies must drop out. If 3 were kept,
    // rounds 0 to 4 would leave 4 in .bad, 3 in .bad.1 and 2 in .bad.2.
    const int rounds = KEPT_BAD_COPIES + 2;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(write_file_atomic(f, "bad " + std::to_string(i)));
        ASSERT_TRUE(keep_bad_file(f).has_value());
    }
    EXPECT_EQ(read_text_file(dir / "teams.json.bad"), "bad " + std::to_string(rounds - 1));
    for (int n = 1; n < KEPT_BAD_COPIES; ++n) {
        EXPECT_EQ(read_text_file(dir / ("teams.json.bad." + std::to_string(n))), "bad " + std::to_string(rounds - 1 - n));
    }
    // The limit counts the unnumbered .bad as well, so the highest number in use is one below it.
    EXPECT_FALSE(fs::exists(dir / ("teams.json.bad." + std::to_string(KEPT_BAD_COPIES))));
    EXPECT_FALSE(fs::exists(f));
}

// Temporaries of runs that died mid-write are removed on the folder's next write; those of a
// live process (this one, or another still running) and every other file stay.
TEST(AtomicWrite, StaleTemporariesOfDeadRunsAreCleanedOnTheFoldersNextWrite) {
    TempDir dir;
    // No process ever has an id above the kernel's limit (at most 2^22).
    const std::vector<std::string> stale = {".teams.json.999999999.tmp", ".settings.cfg.888888888.tmp",
                                            ".x.png.777777777.tmp"};
    // Each name fails one condition for removal: the process is alive, the leading dot is absent,
    // the process id is absent or not all digits, or the name is no temporary at all.
    const std::vector<std::string> kept = {".teams.json." + std::to_string(::getpid()) + ".tmp",
                                           ".teams.json.1.tmp",  // process 1 is always alive
                                           "teams.json.999999999.tmp", ".teams.json.tmp", ".teams.json.12ab.tmp",
                                           "notes.txt"};
    for (const auto& n : stale) std::ofstream(dir / n) << "junk";
    for (const auto& n : kept) std::ofstream(dir / n) << "keep";
    // The name matches and the process is dead, but it is a folder: it is neither removed nor
    // counted in the 3 below.
    fs::create_directory(dir / ".maps.666666666.tmp");
    EXPECT_EQ(remove_stale_temporaries(dir.path()), 3);
    for (const auto& n : stale) EXPECT_FALSE(fs::exists(dir / n)) << n;
    for (const auto& n : kept) EXPECT_TRUE(fs::exists(dir / n)) << n;
    EXPECT_TRUE(fs::is_directory(dir / ".maps.666666666.tmp"));

    // A fresh folder: its first write sweeps it.
    TempDir other;
    for (const auto& n : stale) std::ofstream(other / n) << "junk";
    // No explicit cleanup call here: the write itself must trigger the sweep, and its own new file
    // must survive it.
    ASSERT_TRUE(write_file_atomic(other / "teams.json", std::string_view("[]")));
    for (const auto& n : stale) EXPECT_FALSE(fs::exists(other / n)) << n;
    EXPECT_EQ(read_text_file(other / "teams.json"), "[]");
}

}  // namespace
}  // namespace zorps
