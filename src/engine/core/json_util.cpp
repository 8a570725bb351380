/*
 * Wraps nlohmann parsing and dumping so that failures come back as nullopt or an empty string
 * instead of exceptions, with one template each for the sorted and the ordered JSON type. It also
 * words the warning that json_get logs before falling back.
 */
#include "engine/core/json_util.hpp"

namespace zorps {
namespace {

template <typename J>
std::optional<J> parse_impl(std::string_view text) {
    try {
        J j = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        // With exceptions off, a syntax error gives a discarded value. That differs from the valid
        // text null, which returns an optional holding a JSON null.
        if (j.is_discarded()) return std::nullopt;
        return j;
    } catch (...) {
        // Allocation failure is all that is left; treat it as unreadable input.
        return std::nullopt;
    }
}

template <typename J>
std::string dump_impl(const J& j, int indent, char indent_char) {
    try {
        return j.dump(indent, indent_char, false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        // Even an empty JSON string dumps as two quotes, so an empty result always means failure.
        return {};
    }
}

}  // namespace

std::optional<nlohmann::json> json_parse(std::string_view text) {
    return parse_impl<nlohmann::json>(text);
}

std::optional<nlohmann::ordered_json> json_parse_ordered(std::string_view text) {
    return parse_impl<nlohmann::ordered_json>(text);
}

std::string json_dump(const nlohmann::json& j, int indent, char indent_char) {
    return dump_impl(j, indent, indent_char);
}

std::string json_dump(const nlohmann::ordered_json& j, int indent, char indent_char) {
    return dump_impl(j, indent, indent_char);
}

namespace json_detail {

// For a text value under "w" read as int, the line is: key "w" holds a string, expected a whole
// number; using the default.
void log_wrong_type(std::string_view key, std::string_view wanted, std::string_view found) {
    std::string text = "key \"";
    text += key;
    text += "\" holds a ";
    text += found;
    text += ", expected a ";
    text += wanted;
    text += "; using the default";
    engine_log(LogLevel::Warning, "json", text);
}

}  // namespace json_detail
}  // namespace zorps
