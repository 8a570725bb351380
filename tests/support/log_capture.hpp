/*
 * Swaps the engine's log sink for one that appends each line to a vector, and puts the earlier
 * sink back on destruction, so nested captures have to end in reverse order.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"

namespace zorps::testing {

// Captures engine log lines, as "W/tag text", for the life of the object.
class LogCapture {
public:
    LogCapture() {
        _old = set_log_sink([this](LogLevel level, std::string_view tag, std::string_view text) {
            lines.push_back(std::string(1, log_level_letter(level)) + "/" + std::string(tag) + " " + std::string(text));
        });
    }
    ~LogCapture() { set_log_sink(_old); }
    // The installed sink holds this object's address, and a copy would restore the old sink a
    // second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Counts lines, not occurrences: a line holding the text twice adds one.
    int count_containing(std::string_view s) const {
        int n = 0;
        for (const auto& l : lines)
            if (l.find(s) != std::string::npos) ++n;
        return n;
    }
    bool has(std::string_view s) const { return count_containing(s) > 0; }

    std::vector<std::string> lines;

private:
    LogSink _old;
};

}  // namespace zorps::testing
