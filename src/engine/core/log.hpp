#pragma once

#include <functional>
#include <string_view>

namespace zorps {

enum class LogLevel { Info, Warning, Error };

// Where engine problems are reported. The game replaces the sink with its own log;
// until then lines go to standard error.
using LogSink = std::function<void(LogLevel level, std::string_view tag, std::string_view text)>;

void engine_log(LogLevel level, std::string_view tag, std::string_view text);

// An empty sink restores the standard-error default. Returns the sink it replaced.
LogSink set_log_sink(LogSink sink);

// "I", "W" or "E".
char log_level_letter(LogLevel level);

}  // namespace zorps
