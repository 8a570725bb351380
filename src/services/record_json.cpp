/*
 * Joins the parts of a type mismatch into one warning, for example: scheme record: key "health"
 * holds string, expected a whole number; default kept.
 */
#include "services/record_json.hpp"

#include "engine/core/log.hpp"

namespace zorps::record_json {

void log_wrong_type(std::string_view tag, std::string_view what, std::string_view key, std::string_view found,
                    std::string_view wanted, std::string_view outcome) {
    std::string text(what);
    text += ": key \"";
    text += key;
    text += "\" holds ";
    text += found;
    text += ", expected ";
    text += wanted;
    text += "; ";
    text += outcome;
    engine_log(LogLevel::Warning, tag, text);
}

}  // namespace zorps::record_json
