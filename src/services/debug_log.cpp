#include "services/debug_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <cstdio>

#include "engine/core/random.hpp"
#include "engine/http/http_client.hpp"
#include "engine/io/paths.hpp"
#include "engine/page/page_scripts.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/services.hpp"

namespace zorps {

namespace {

// Milliseconds since the program started (first use of the log module, in practice start-up).
const auto kProgramStart = std::chrono::steady_clock::now();

std::int64_t program_msec() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kProgramStart)
        .count();
}

std::string make_session_id() {
    const double unix_seconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f-%d", unix_seconds, default_random().randi_range(0, 99998));
    return buf;
}

}  // namespace

DebugLog::DebugLog() : DebugLog(Options{}) {}

DebugLog::DebugLog(Options options) : Node(NAME), _options(std::move(options)) {
    _file_path = _options.file.empty() ? user_data_dir() / FILE_NAME : _options.file;
    _session = make_session_id();
    _os = os_name();
    _remote_enabled = _options.remote.value_or(_os == "Linux");
}

DebugLog::~DebugLog() {
    if (_owns_sink) set_log_sink(std::move(_previous_sink));
    if (_file) std::fclose(_file);
}

void DebugLog::ready() {
    // The web build neither queues nor uploads, whatever the platform's name.
    if (!_options.remote.has_value() && tree()->extension<PageHost>().page().is_web()) {
        _remote_enabled = false;
        _pending.clear();
    }
    if (!_owns_sink) {
        NodeRef<DebugLog> self(this);
        _previous_sink = set_log_sink([self](LogLevel level, std::string_view tag, std::string_view text) {
            if (DebugLog* log = self.get()) {
                log->log(level, tag, text);
            } else {
                std::fprintf(stderr, "%c/%.*s %.*s\n", log_level_letter(level), static_cast<int>(tag.size()), tag.data(),
                             static_cast<int>(text.size()), text.data());
            }
        });
        _owns_sink = true;
    }
    info("boot", std::string("Zorps ") + Game::VERSION + " session=" + _session +
                     " remote=" + (_remote_enabled ? "true" : "false") + " os=" + _os);
}

void DebugLog::exit_tree() {
    if (_owns_sink) {
        set_log_sink(std::move(_previous_sink));
        _previous_sink = nullptr;
        _owns_sink = false;
    }
}

std::string DebugLog::os_name() {
    struct utsname u {};
    if (uname(&u) == 0 && u.sysname[0] != '\0') return u.sysname;
    return "Unknown";
}

std::string DebugLog::format_line(std::time_t utc, char level, std::string_view tag, std::string_view msg) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    // Wide enough for any int fields, so the compiler can prove no truncation.
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string line;
    line.reserve(32 + tag.size() + msg.size());
    line += '[';
    line += stamp;
    line += "] ";
    line += level;
    line += '/';
    line += tag;
    line += ' ';
    line += msg;
    return line;
}

void DebugLog::write(char level, std::string_view tag, std::string_view msg) {
    // A line logged while writing one (a failing write that reports itself) goes to stderr only.
    if (_in_write) {
        std::fprintf(stderr, "%c/%.*s %.*s\n", level, static_cast<int>(tag.size()), tag.data(),
                     static_cast<int>(msg.size()), msg.data());
        return;
    }
    _in_write = true;
    const std::string line = format_line(std::time(nullptr), level, tag, msg);
    if (_options.echo_stdout) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    _lines.push_back(line);
    while (_lines.size() > MAX_LINES) _lines.pop_front();
    write_file(line);
    if (_remote_enabled) {
        nlohmann::ordered_json entry;
        entry["t"] = program_msec();
        entry["level"] = std::string(1, level);
        entry["tag"] = std::string(tag);
        entry["msg"] = std::string(msg);
        _pending.push_back(std::move(entry));
        while (_pending.size() > MAX_PENDING) _pending.pop_front();
    }
    _in_write = false;
}

void DebugLog::write_file(const std::string& line) {
    // Opened once for appending and kept open: earlier runs' lines are never lost, and a busy
    // log does not reopen the file per line.
    if (!_file) {
        if (_file_unavailable) return;
        _file = open_log_file();
        if (!_file) return;
    }
    std::fwrite(line.data(), 1, line.size(), _file);
    std::fputc('\n', _file);
    std::fflush(_file);
}

std::FILE* DebugLog::open_log_file() {
    std::error_code ec;
    if (_file_path.has_parent_path()) std::filesystem::create_directories(_file_path.parent_path(), ec);
    // Without blocking: a FIFO or a device in the log's place must not hang the game, and only
    // a regular file is kept as the log.
    const int fd = ::open(_file_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    std::string why;
    if (fd < 0) {
        why = std::strerror(errno);
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0) why = std::strerror(errno);
        else if (!S_ISREG(st.st_mode)) why = "not a regular file";
    }
    std::FILE* file = nullptr;
    if (why.empty()) {
        // Plain blocking writes from here on, as any regular file takes them.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file = ::fdopen(fd, "ab");
        if (!file) why = std::strerror(errno);
    }
    if (!file) {
        if (fd >= 0) ::close(fd);
        _file_unavailable = true;
        std::fprintf(stderr, "zorps: the log file %s is unavailable (%s); lines go to standard output only\n",
                     _file_path.c_str(), why.c_str());
        return nullptr;
    }
    return file;
}

void DebugLog::process(double dt) {
    if (!_remote_enabled) return;
    _flush_clock += dt;
    if (_flush_clock >= FLUSH_EVERY_SEC || _pending.size() >= BATCH_MAX) {
        _flush_clock = 0.0;
        flush_remote();
    }
}

std::string DebugLog::upload_url() const {
    // The log starts before Settings, so the configured address is asked for only when needed.
    if (_api_base.empty()) _api_base = _options.api_base;
    if (_api_base.empty()) {
        SceneTree* t = tree();
        if (t == nullptr) return services::join_api_url(services::DEFAULT_API_BASE, UPLOAD_ENDPOINT);
        _api_base = services::api_base(*t);
    }
    return services::join_api_url(_api_base, UPLOAD_ENDPOINT);
}

void DebugLog::flush_remote() {
    SceneTree* t = tree();
    if (_pending.empty() || !t) return;
    HttpClient& client = t->extension<HttpClient>();
    if (_request != 0 && client.is_pending(_request)) return;
    _request = 0;

    std::deque<nlohmann::ordered_json> batch;
    batch.swap(_pending);
    nlohmann::ordered_json body;
    body["session"] = _session;
    body["version"] = Game::VERSION;
    body["os"] = _os;
    const Game* game = services::game(*t);
    body["mode"] = game ? static_cast<int>(game->mode) : 0;
    body["entries"] = nlohmann::ordered_json::array();
    for (const auto& e : batch) body["entries"].push_back(e);

    HttpRequest request;
    request.method = "POST";
    request.url = upload_url();
    request.headers = {{"Content-Type", "application/json"}};
    // Replacement characters instead of a throw for text that is not UTF-8.
    request.body = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    request.timeout_sec = REQUEST_TIMEOUT_SEC;
    // The answer is not read: whatever becomes of the upload, the batch is not sent again.
    _request = client.start(std::move(request), nullptr);
    if (_request != 0) return;

    for (auto& e : batch) _pending.push_back(std::move(e));
    while (_pending.size() > MAX_PENDING) _pending.pop_front();
}

}  // namespace zorps
