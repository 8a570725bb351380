/*
 * Reads, writes, lists and sets aside files through std::filesystem and POSIX calls, and reports
 * failure through return values, often with a log line. The two readers share read_impl and the
 * two listers share list_impl. write_file_atomic fills the name given by atomic_temp_path, renames
 * it over the target, then syncs the folder, sweeps it and runs the commit hook. temporary_owner
 * parses that same name format, so the two must change together. The state kept between calls is
 * the set of swept folders and the hook.
 */
#include "engine/io/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/core/log.hpp"

namespace zorps {
namespace fs = std::filesystem;

namespace {

// err is an errno value; 0 means there is no system reason to add, so the text ends at the path.
void log_failure(std::string_view what, const fs::path& path, int err) {
    std::string text(what);
    text += " ";
    text += path.string();
    if (err != 0) {
        text += ": ";
        text += std::strerror(err);
    }
    engine_log(LogLevel::Warning, "file", text);
}

// write() may take only part of the data, so the loop moves on by what was accepted until nothing
// is left. A signal that interrupts it is retried. On false, errno still holds the cause for the
// caller to read. Empty data succeeds without a call.
bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Flushing the folder makes the rename itself last through a power cut, as fsync on the file
// covers just its contents. Failures are ignored, since the new file is already in place by then.
// An empty dir is the parent of a bare name such as "a.toml", hence ".".
void sync_dir(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The process id of a temporary name ".<name>.<pid>.tmp"; 0 when the name is not one.
pid_t temporary_owner(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    // The shortest name that fits is ".a.7.tmp": two dots, one character of name, one digit and
    // the suffix.
    if (name.size() < 1 + 1 + 1 + 1 + suffix.size() || name.front() != '.' || !name.ends_with(suffix)) return 0;
    name.remove_suffix(suffix.size());
    // The name itself may hold dots, so the last one marks the id: ".save.toml.4242.tmp" loses its
    // suffix, the last dot is at 10 and the digits are "4242". A dot at 0 or 1 would leave the
    // name part empty.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < 2) return 0;
    const std::string_view digits = name.substr(dot + 1);
    long long pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // The digits must be used up entirely, so "12x" is refused. Zero and negative ids must not get
    // through, because kill() takes them as process groups; the upper bound keeps the cast from
    // changing the number.
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0 || pid > INT32_MAX) return 0;
    return static_cast<pid_t>(pid);
}

// Signal 0 delivers nothing and just checks for the process. Only ESRCH counts as gone: EPERM
// means it lives under another user, and its temporary may still be in use.
bool process_is_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Each folder is swept of stale temporaries on its first write of the run only, so a tool that
// writes thousands of files into one folder does not list it every time.
void sweep_once(const fs::path& dir) {
    static std::mutex mutex;
    static std::set<fs::path> swept;
    {
        const std::lock_guard lock(mutex);
        // The folder is marked before it is swept, and the lock is released first, so a second
        // thread writing there goes on without waiting for the listing.
        if (!swept.insert(dir.empty() ? fs::path(".") : dir).second) return;
    }
    remove_stale_temporaries(dir);
}

template <typename Out>
std::optional<Out> read_impl(const fs::path& path, std::size_t max_bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    // Checked before the buffer is sized, so the limit also bounds the memory used.
    if (size > max_bytes) {
        log_failure("too large to read:", path, 0);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_failure("cannot open", path, errno);
        return std::nullopt;
    }
    Out out;
    out.resize(static_cast<std::size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    // A file that shrank after file_size was taken gives fewer bytes than expected and is refused,
    // not returned with a tail of zeros. An empty file skips the read and comes back as an empty
    // result, distinct from nullopt.
    if (static_cast<std::uint64_t>(in.gcount()) != size && size > 0) {
        log_failure("short read of", path, 0);
        return std::nullopt;
    }
    return out;
}

template <typename Pred>
std::vector<std::string> list_impl(const fs::path& dir, Pred keep) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        if (keep(*it)) names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so sorting gives callers the same order on each run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_file_bytes(const fs::path& path, std::size_t max_bytes) {
    // Catches what read_impl may throw, such as a failed allocation for a large file, so callers
    // have just nullopt to handle.
    try {
        return read_impl<std::vector<std::uint8_t>>(path, max_bytes);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> read_text_file(const fs::path& path, std::size_t max_bytes) {
    try {
        return read_impl<std::string>(path, max_bytes);
    } catch (...) {
        return std::nullopt;
    }
}

// The name stays in the target's folder, because rename() cannot cross file systems. For
// "cfg/a.toml" in process 77 it is "cfg/.a.toml.77.tmp".
fs::path atomic_temp_path(const fs::path& path) {
    // Built by appends: GCC 12 at -O3 misreads a chain of string + as an overlapping copy.
    std::string name(1, '.');
    name.append(path.filename().string());
    name.push_back('.');
    name.append(std::to_string(::getpid()));
    name.append(".tmp");
    fs::path tmp = path;
    tmp.replace_filename(name);
    return tmp;
}

namespace {
// A function-local static is built on first use, so a hook can be set even while other statics are
// being initialised.
FileCommitHook& commit_hook() {
    static FileCommitHook hook;
    return hook;
}
}  // namespace

bool write_file_atomic(const fs::path& path, std::span<const std::uint8_t> data, unsigned mode) {
    // A path such as "dir/" has no file name to build the temporary from.
    if (path.empty() || !path.has_filename()) return false;
    const fs::path tmp = atomic_temp_path(path);
    // O_EXCL after clearing a stale temporary: never write through a link someone left there.
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        log_failure("cannot create", tmp, errno);
        return false;
    }
    bool ok = write_all(fd, data.data(), data.size());
    // errno is saved at once, since the close() below may overwrite it.
    int err = ok ? 0 : errno;
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file with missing contents.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // Closes whatever happened before, but its error counts only when nothing failed earlier, so
    // the log shows the first cause.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        log_failure("cannot write", path, err);
        ::unlink(tmp.c_str());
        return false;
    }
    sync_dir(path.parent_path());
    // Reached only after a successful rename, so a failed write does not use up the folder's one
    // sweep.
    sweep_once(path.parent_path());
    if (commit_hook()) commit_hook()(path);
    return true;
}

FileCommitHook set_file_commit_hook(FileCommitHook hook) {
    FileCommitHook old = std::move(commit_hook());
    commit_hook() = std::move(hook);
    return old;
}

int remove_stale_temporaries(const fs::path& dir) {
    int removed = 0;
    const pid_t self = ::getpid();
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    if (ec) return 0;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const pid_t owner = temporary_owner(it->path().filename().native());
        // Files with this process's own id are skipped, as another thread may be in the middle of
        // writing one.
        if (owner == 0 || owner == self || !process_is_gone(owner)) continue;
        // Never a folder; a link is removed itself, not followed.
        std::error_code type_ec;
        if (it->is_directory(type_ec) && !it->is_symlink(type_ec)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed > 0) {
        engine_log(LogLevel::Info, "file",
                   "removed " + std::to_string(removed) + " temporary files left by earlier runs in " + dir.string());
    }
    return removed;
}

bool write_file_atomic(const fs::path& path, std::string_view data, unsigned mode) {
    return write_file_atomic(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
        mode);
}

bool append_to_file(const fs::path& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = write_all(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // close() stands first so that the descriptor is released even when the write failed.
    return ::close(fd) == 0 && ok;
}

std::vector<std::string> list_files(const fs::path& dir, std::string_view extension) {
    try {
        return list_impl(dir, [&](const fs::directory_entry& e) {
            std::error_code ec;
            if (!e.is_regular_file(ec)) return false;
            if (extension.empty()) return true;
            const std::string name = e.path().filename().string();
            // Strictly longer, so a file named just ".png" does not match the extension ".png".
            return name.size() > extension.size() &&
                   name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
        });
    } catch (...) {
        return {};
    }
}

std::vector<std::string> list_dirs(const fs::path& dir) {
    try {
        return list_impl(dir, [](const fs::directory_entry& e) {
            std::error_code ec;
            return e.is_directory(ec);
        });
    } catch (...) {
        return {};
    }
}

bool file_exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool dir_exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool make_dirs(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder's presence decides, not the error from creating it, so one that already exists,
    // or that another process made meanwhile, counts as success.
    if (fs::is_directory(dir, ec)) return true;
    log_failure("cannot create folder", dir, 0);
    return false;
}

bool path_exists(const fs::path& path) {
    std::error_code ec;
    // symlink_status looks at the link itself, which is why a dangling one counts.
    return fs::exists(fs::symlink_status(path, ec));
}

std::optional<fs::path> keep_bad_file(const fs::path& path) {
    fs::path bad = path;
    bad += ".bad";
    // Checked before the older copies shift, so a missing file does not cost the oldest of them.
    if (!path_exists(path)) {
        log_failure("cannot keep unreadable file", path, ENOENT);
        return std::nullopt;
    }
    auto copy = [&bad](int n) {
        fs::path p = bad;
        if (n > 0) p += "." + std::to_string(n);
        return p;
    };
    // Older copies move down one place, the oldest past the limit going.
    ::unlink(copy(KEPT_BAD_COPIES - 1).c_str());
    // Goes from the oldest to the newest so that each target place is already free. With five
    // copies, ".bad.4" was removed above, then ".bad.3" becomes ".bad.4", and so on until ".bad"
    // becomes ".bad.1".
    for (int n = KEPT_BAD_COPIES - 2; n >= 0; --n) {
        if (path_exists(copy(n))) ::rename(copy(n).c_str(), copy(n + 1).c_str());
    }
    if (::rename(path.c_str(), bad.c_str()) != 0) {
        log_failure("cannot keep unreadable file", path, errno);
        return std::nullopt;
    }
    engine_log(LogLevel::Warning, "file", "kept unreadable " + path.string() + " as " + bad.filename().string());
    return bad;
}

}  // namespace zorps
