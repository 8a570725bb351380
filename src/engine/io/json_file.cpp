/*
 * Loads JSON files into nlohmann values and saves them again, for both the plain and the ordered
 * type. The public functions pick the type and parser, and two templates do the work. Reading
 * checks that the path exists, takes in the whole text and parses it; the first step that fails
 * sets the status and ends with nullopt. Writing builds the full text in memory before it touches
 * the file.
 */
#include "engine/io/json_file.hpp"

#include "engine/core/json_util.hpp"
#include "engine/core/log.hpp"
#include "engine/io/files.hpp"

namespace zorps {
namespace {

template <typename J, typename Parse>
std::optional<J> read_impl(const std::filesystem::path& path, JsonFileStatus* status, Parse parse) {
    // Callers may pass no status, so every outcome goes through this null check.
    auto set = [&](JsonFileStatus s) {
        if (status != nullptr) *status = s;
    };
    // With an error_code, exists does not throw; whenever it returns false the file counts as
    // Missing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        set(JsonFileStatus::Missing);
        return std::nullopt;
    }
    const auto text = read_text_file(path);
    if (!text) {
        engine_log(LogLevel::Warning, "json", "cannot read " + path.string());
        set(JsonFileStatus::Unreadable);
        return std::nullopt;
    }
    auto j = parse(*text);
    if (!j) {
        engine_log(LogLevel::Warning, "json", "not valid JSON: " + path.string());
        set(JsonFileStatus::Invalid);
        return std::nullopt;
    }
    set(JsonFileStatus::Ok);
    return j;
}

template <typename J>
bool write_impl(const std::filesystem::path& path, const J& j, int indent, char indent_char, unsigned mode) {
    std::string text = json_dump(j, indent, indent_char);
    // Even the shortest JSON value takes one character, so empty text means the dump failed, and
    // the file on disk is left as it was.
    if (text.empty()) return false;
    text += '\n';
    return write_file_atomic(path, text, mode);
}

}  // namespace

std::optional<nlohmann::json> read_json_file(const std::filesystem::path& path, JsonFileStatus* status) {
    return read_impl<nlohmann::json>(path, status, [](std::string_view t) { return json_parse(t); });
}

std::optional<nlohmann::ordered_json> read_json_file_ordered(const std::filesystem::path& path,
                                                             JsonFileStatus* status) {
    return read_impl<nlohmann::ordered_json>(path, status,
                                             [](std::string_view t) { return json_parse_ordered(t); });
}

bool write_json_file(const std::filesystem::path& path, const nlohmann::json& j, int indent, char indent_char,
                     unsigned mode) {
    return write_impl(path, j, indent, indent_char, mode);
}

bool write_json_file(const std::filesystem::path& path, const nlohmann::ordered_json& j, int indent,
                     char indent_char, unsigned mode) {
    return write_impl(path, j, indent, indent_char, mode);
}

}  // namespace zorps
