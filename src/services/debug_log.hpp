#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/scene/node.hpp"

namespace zorps {

// The one log, node "DebugLog": each line goes to standard output, to a ring of the last 400
// lines and to zorps_debug.log in the user-data folder (appended across runs); on desktop Linux
// and the dedicated server every entry is also uploaded in batches to the web service.
// Engine log lines (engine_log) come here too while the log is in a tree.
class DebugLog : public Node {
public:
    static constexpr const char* NAME = "DebugLog";
    static constexpr const char* FILE_NAME = "zorps_debug.log";
    static constexpr const char* UPLOAD_ENDPOINT = "client_log.php";
    static constexpr std::size_t MAX_LINES = 400;
    static constexpr std::size_t MAX_PENDING = 120;
    static constexpr std::size_t BATCH_MAX = 40;
    static constexpr double FLUSH_EVERY_SEC = 12.0;
    static constexpr double REQUEST_TIMEOUT_SEC = 8.0;

    struct Options {
        std::filesystem::path file;       // empty: zorps_debug.log in the user-data folder
        std::string api_base;             // empty: the configured web API base address, asked at upload
        std::optional<bool> remote;       // empty: uploads exactly on Linux outside the browser
        bool echo_stdout = true;
    };

    DebugLog();
    explicit DebugLog(Options options);
    ~DebugLog() override;

    // Logs the boot line and takes over the engine's log lines.
    void ready() override;
    void exit_tree() override;
    // Only while uploading: flushes every 12 s, or as soon as 40 entries wait.
    void process(double dt) override;

    void info(std::string_view tag, std::string_view msg) { write('I', tag, msg); }
    void warn(std::string_view tag, std::string_view msg) { write('W', tag, msg); }
    void error(std::string_view tag, std::string_view msg) { write('E', tag, msg); }
    void log(LogLevel level, std::string_view tag, std::string_view msg) { write(log_level_letter(level), tag, msg); }

    // Sends every queued entry now, unless an upload is still in flight.
    void flush_remote();

    // The last 400 lines, oldest first.
    const std::deque<std::string>& lines() const { return _lines; }
    bool remote_enabled() const { return _remote_enabled; }
    const std::string& session_id() const { return _session; }
    std::size_t pending_count() const { return _pending.size(); }
    const std::deque<nlohmann::ordered_json>& pending() const { return _pending; }
    const std::filesystem::path& file_path() const { return _file_path; }
    std::string upload_url() const;

    // "[2025-03-05 14:03:07] W/turn text", the time in UTC.
    static std::string format_line(std::time_t utc, char level, std::string_view tag, std::string_view msg);
    // The operating system's name as the platform reports it ("Linux").
    static std::string os_name();

private:
    void write(char level, std::string_view tag, std::string_view msg);
    void write_file(const std::string& line);
    // The log file for appending; null (and one notice on standard error) when it cannot be
    // opened or is not a regular file.
    std::FILE* open_log_file();

    Options _options;
    std::filesystem::path _file_path;
    std::FILE* _file = nullptr;
    bool _file_unavailable = false;  // told once; not tried again this run
    std::deque<std::string> _lines;
    std::deque<nlohmann::ordered_json> _pending;
    std::string _session;
    std::string _os;
    mutable std::string _api_base;  // resolved at the first upload
    bool _remote_enabled = false;
    double _flush_clock = 0.0;
    std::uint64_t _request = 0;  // the upload in flight, 0 when idle
    bool _in_write = false;
    bool _owns_sink = false;
    LogSink _previous_sink;
};

}  // namespace zorps
