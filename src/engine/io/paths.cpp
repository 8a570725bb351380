/*
 * Decides where the program keeps its user data and where it finds its resources, and turns
 * relative paths into full ones under those folders. Both halves hold their choice in a
 * function-local static that is filled on first use unless a setter came earlier. A relative path
 * has to pass is_safe_relative_path before it is joined to a folder. The user-data side gives one
 * path whether or not the file exists, while the resource side tries its roots in order and gives
 * only a path that exists.
 */
#include "engine/io/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"

namespace zorps {
namespace fs = std::filesystem;

namespace {

struct UserDataState {
    // chosen and created are separate because picking a folder does not touch the disk; the folder
    // is made when user_data_dir is next called.
    bool chosen = false;
    bool created = false;
    fs::path dir;
};

UserDataState& user_state() {
    static UserDataState s;
    return s;
}

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

std::optional<std::string> home_dir() {
    if (auto h = env("HOME"); h && !h->empty()) return h;
    // The account database stands in when HOME is unset or empty. The text is copied because
    // getpwuid may reuse its storage on a later call.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return std::string(pw->pw_dir);
    return std::nullopt;
}

fs::path absolute_or_same(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    // When the current folder cannot be determined the path is kept as given, so the result can
    // still be relative.
    return ec ? p : a.lexically_normal();
}

UserDataSources environment_sources() {
    UserDataSources s;
    s.env_user_dir = env("ZORPS_USER_DIR");
    s.xdg_data_home = env("XDG_DATA_HOME");
    s.home = home_dir();
    return s;
}

struct ResourceState {
    bool set = false;
    std::vector<fs::path> roots;
};

ResourceState& resource_state() {
    static ResourceState s;
    return s;
}

// The build passes the source tree's root in; __FILE__ may be relative under a compiler cache.
fs::path source_tree_root() {
#ifdef ZORPS_SOURCE_ROOT
    const fs::path root(ZORPS_SOURCE_ROOT);
    // A relative root would depend on the current folder, so it becomes an empty path, which
    // default_resource_roots drops.
    return root.is_absolute() ? root : fs::path{};
#else
    return {};
#endif
}

}  // namespace

bool is_safe_relative_path(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    // System calls end a path at the first NUL, so the path opened would differ from the one
    // checked here.
    if (relative.find('\0') != std::string_view::npos) return false;
    if (relative.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Whole components are compared: "a..b/c" passes, while "a/../b" yields "a", then "..", and is
    // refused. With a trailing slash start equals the size, and the last component is simply
    // empty.
    while (start <= relative.size()) {
        const std::size_t slash = relative.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? relative.size() : slash;
        if (relative.substr(start, end - start) == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

fs::path choose_user_data_dir(const UserDataSources& s) {
    auto given = [](const std::optional<std::string>& v) { return v && !v->empty(); };
    if (given(s.command_line)) return absolute_or_same(*s.command_line);
    if (given(s.env_user_dir)) return absolute_or_same(*s.env_user_dir);
    // A relative XDG_DATA_HOME is passed over, not resolved: with "data" there and a home of
    // "/home/u" the result is "/home/u/.local/share/zorps".
    if (given(s.xdg_data_home) && fs::path(*s.xdg_data_home).is_absolute())
        return fs::path(*s.xdg_data_home) / "zorps";
    if (given(s.home)) return fs::path(*s.home) / ".local" / "share" / "zorps";
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    return (ec ? fs::path("/tmp") : tmp) / "zorps";
}

std::optional<std::string> user_data_arg(int argc, const char* const* argv) {
    std::optional<std::string> found;
    constexpr std::string_view flag = "--user-data";
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        const std::string_view a(argv[i]);
        if (a == flag) {
            if (i + 1 < argc && argv[i + 1] != nullptr) {
                // Stepping i consumes the folder, so it is not examined as an option itself.
                found = std::string(argv[++i]);
            } else {
                engine_log(LogLevel::Warning, "paths", "--user-data needs a folder; ignored");
            }
        } else if (a.size() > flag.size() && a.substr(0, flag.size()) == flag && a[flag.size()] == '=') {
            // The value after '=' may be empty; choose_user_data_dir then moves on to the next
            // source.
            found = std::string(a.substr(flag.size() + 1));
        }
    }
    return found;
}

void init_user_data(int argc, const char* const* argv) {
    UserDataSources s = environment_sources();
    s.command_line = user_data_arg(argc, argv);
    set_user_data_dir(choose_user_data_dir(s));
}

void set_user_data_dir(const fs::path& dir) {
    auto& st = user_state();
    st.dir = absolute_or_same(dir);
    st.chosen = true;
    // A new folder has not been made yet, even if the previous one was.
    st.created = false;
}

fs::path user_data_dir() {
    auto& st = user_state();
    if (!st.chosen) set_user_data_dir(choose_user_data_dir(environment_sources()));
    // While make_dirs keeps failing, created stays false and each call tries again.
    if (!st.created) {
        // Failure is logged by make_dirs; writes into the folder will then fail and say so.
        st.created = make_dirs(st.dir);
    }
    return st.dir;
}

std::optional<fs::path> user_data_path(std::string_view relative) {
    if (!is_safe_relative_path(relative)) {
        engine_log(LogLevel::Warning, "paths", "refused user-data path \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    return user_data_dir() / fs::path(relative);
}

fs::path executable_dir() {
    std::error_code ec;
    // On Linux this link names the running binary, whatever the current folder or argv[0].
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path();
}

std::vector<fs::path> default_resource_roots() {
    std::vector<fs::path> roots;
    auto add = [&](const fs::path& p) {
        if (p.empty()) return;
        // Normalizing first lets two spellings of one folder compare equal, so it is searched
        // once, at its earliest place.
        const fs::path n = p.lexically_normal();
        for (const auto& r : roots)
            if (r == n) return;
        roots.push_back(n);
    };
    const fs::path exe = executable_dir();
    if (!exe.empty()) {
        add(exe);
        // A binary in /opt/z/bin gives /opt/z/bin, /opt/z and /opt/z/share/zorps, in that order.
        add(exe.parent_path());
        add(exe.parent_path() / "share" / "zorps");
    }
    add(source_tree_root());
    return roots;
}

const std::vector<fs::path>& resource_roots() {
    auto& st = resource_state();
    if (!st.set) {
        st.roots = default_resource_roots();
        st.set = true;
    }
    return st.roots;
}

void set_resource_roots(std::vector<fs::path> roots) {
    auto& st = resource_state();
    if (roots.empty()) {
        // Clearing the flag makes the next resource_roots call work out the defaults again.
        st.set = false;
        st.roots.clear();
        return;
    }
    st.roots = std::move(roots);
    st.set = true;
}

std::optional<fs::path> resolve_resource(std::string_view relative) {
    if (!is_safe_relative_path(relative)) {
        // An empty path is a normal "no picture" and not worth a line.
        if (!relative.empty())
            engine_log(LogLevel::Warning, "paths", "refused resource path \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    // An earlier root hides a file of the same relative name under a later one.
    for (const auto& root : resource_roots()) {
        fs::path candidate = root / fs::path(relative);
        std::error_code ec;
        if (fs::exists(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

bool resource_exists(std::string_view relative) {
    return resolve_resource(relative).has_value();
}

}  // namespace zorps
