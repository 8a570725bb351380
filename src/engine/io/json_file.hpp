#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace zorps {

enum class JsonFileStatus { Ok, Missing, Unreadable, Invalid };

// Reads and parses a JSON file. A missing file is quiet; an unreadable or unparsable one is
// logged. Callers about to overwrite an Invalid file keep it first (keep_bad_file).
std::optional<nlohmann::json> read_json_file(const std::filesystem::path& path,
                                             JsonFileStatus* status = nullptr);
std::optional<nlohmann::ordered_json> read_json_file_ordered(const std::filesystem::path& path,
                                                             JsonFileStatus* status = nullptr);

// Writes atomically; indent < 0 gives one line. Ends with a line break.
bool write_json_file(const std::filesystem::path& path, const nlohmann::json& j, int indent = 2,
                     char indent_char = ' ', unsigned mode = 0644);
bool write_json_file(const std::filesystem::path& path, const nlohmann::ordered_json& j, int indent = 2,
                     char indent_char = ' ', unsigned mode = 0644);

}  // namespace zorps
