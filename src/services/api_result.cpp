/*
 * Reads service replies and user records whatever their shape: text keys go through text_of, which
 * turns an absent key or a value that is not a string into the caller's fallback.
 */
#include "services/api_result.hpp"

#include "engine/core/json_util.hpp"

namespace zorps {

namespace {

// Static because operator[] hands out a reference, which must stay valid after the call.
const nlohmann::json& null_json() {
    static const nlohmann::json null_value;
    return null_value;
}

std::string text_of(const nlohmann::json& obj, std::string_view key, std::string_view fallback) {
    if (!obj.is_object()) return std::string(fallback);
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

}  // namespace

ApiResult ApiResult::failure(std::string error) {
    ApiResult r;
    r.data = {{"ok", false}, {"error", std::move(error)}};
    return r;
}

bool ApiResult::ok() const {
    // The lookup gives null for a missing key or for data that is not an object, so only a boolean
    // true passes; the number 1 or the text "true" counts as failure.
    const auto& v = (*this)["ok"];
    return v.is_boolean() && v.get<bool>();
}

std::string ApiResult::error_or(std::string_view fallback) const { return text_of(data, "error", fallback); }

const nlohmann::json& ApiResult::operator[](std::string_view key) const {
    if (!data.is_object()) return null_json();
    const auto it = data.find(key);
    return it == data.end() ? null_json() : *it;
}

UserRecord UserRecord::from_json(const nlohmann::json& j) {
    UserRecord u;
    // Any other value leaves raw as {}, so empty() is then true.
    if (j.is_object()) u.raw = j;
    return u;
}

std::int64_t UserRecord::id() const {
    const auto it = raw.find("id");
    if (it == raw.end()) return 0;
    return json_as<std::int64_t>(*it).value_or(0);
}

std::string UserRecord::display_name() const { return text_of(raw, "display_name", ""); }
std::string UserRecord::email() const { return text_of(raw, "email", ""); }
std::string UserRecord::role() const { return text_of(raw, "role", "user"); }

}  // namespace zorps
