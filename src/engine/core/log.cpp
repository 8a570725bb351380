/*
 * Sends each message to the installed sink, or to standard error when there is none, when the sink
 * throws, or when the sink itself logs.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <string>
#include <utility>

namespace zorps {
namespace {

LogSink& sink() {
    // Built on first use, so logging already works during static initialisation of other files.
    static LogSink s;
    return s;
}

void write_stderr(LogLevel level, std::string_view tag, std::string_view text) {
    std::string line;
    line.reserve(tag.size() + text.size() + 4);
    line += log_level_letter(level);
    line += '/';
    line += tag;
    line += ' ';
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

char log_level_letter(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return 'I';
        case LogLevel::Warning: return 'W';
        case LogLevel::Error: return 'E';
    }
    return 'E';
}

void engine_log(LogLevel level, std::string_view tag, std::string_view text) {
    // A sink that logs from inside itself must not loop forever.
    static thread_local int depth = 0;
    // depth is per thread: a nested call goes to standard error while other threads still reach
    // the sink.
    if (sink() && depth == 0) {
        ++depth;
        try {
            sink()(level, tag, text);
        } catch (...) {
            write_stderr(level, tag, text);
        }
        // Reached even after a throw, since the catch swallows it; otherwise this thread would
        // bypass the sink from then on.
        --depth;
        return;
    }
    write_stderr(level, tag, text);
}

LogSink set_log_sink(LogSink s) {
    return std::exchange(sink(), std::move(s));
}

}  // namespace zorps
