#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorps {

// Reads larger than this are refused unless the caller asks for more.
inline constexpr std::size_t DEFAULT_MAX_FILE_BYTES = std::size_t{256} << 20;

// The whole file; nullopt when it is missing, unreadable, not a regular file or too large.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path,
                                                         std::size_t max_bytes = DEFAULT_MAX_FILE_BYTES);
std::optional<std::string> read_text_file(const std::filesystem::path& path,
                                          std::size_t max_bytes = DEFAULT_MAX_FILE_BYTES);

// Writes a temporary file beside the target, flushes it to disk and renames it over the
// target, so a reader sees the old file or the new one, never half of one. On failure the
// old file is left as it was, the temporary is removed and false returned. The parent
// folder must exist. mode is the new file's permission bits (before the umask).
bool write_file_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                       unsigned mode = 0644);
bool write_file_atomic(const std::filesystem::path& path, std::string_view data, unsigned mode = 0644);

// Runs after every write_file_atomic that succeeded, with the path written: the browser build
// copies its user-data folder into lasting storage there. Returns the hook it replaced.
using FileCommitHook = std::function<void(const std::filesystem::path& written)>;
FileCommitHook set_file_commit_hook(FileCommitHook hook);

// The temporary name write_file_atomic uses for a target (hidden, per process).
std::filesystem::path atomic_temp_path(const std::filesystem::path& path);
// Removes the temporaries that runs of this program which no longer live left in `dir`
// (".<name>.<pid>.tmp" of a process that is gone). write_file_atomic calls it once per folder
// and process, on the folder's first successful write; returns how many it removed.
int remove_stale_temporaries(const std::filesystem::path& dir);

// Appends text, creating the file when missing. For logs; not atomic.
bool append_to_file(const std::filesystem::path& path, std::string_view text);

// Names (not paths) of the regular files in a folder, sorted; with an extension such as
// ".png" only those ending in it (case-sensitive). Empty when the folder cannot be listed.
std::vector<std::string> list_files(const std::filesystem::path& dir, std::string_view extension = {});
// Names of the sub-folders, sorted.
std::vector<std::string> list_dirs(const std::filesystem::path& dir);

bool file_exists(const std::filesystem::path& path);  // a regular file
// Anything at all stands at the path (a file, folder, link, even a dangling one).
bool path_exists(const std::filesystem::path& path);
bool dir_exists(const std::filesystem::path& path);
// Creates the folder and its parents; true when it exists afterwards.
bool make_dirs(const std::filesystem::path& dir);

// Keeps a file that could not be parsed as "<name>.bad" before a fallback overwrites it. Older
// copies move down to "<name>.bad.1", ".bad.2" ... up to KEPT_BAD_COPIES in all, newest first;
// the oldest beyond that is dropped. Returns the new path, or nullopt when the rename failed.
inline constexpr int KEPT_BAD_COPIES = 5;
std::optional<std::filesystem::path> keep_bad_file(const std::filesystem::path& path);

}  // namespace zorps
