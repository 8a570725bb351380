#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace zorps {

// What every web service call yields: the service's JSON object exactly as received, or one the
// client made for a failure ({"ok": false, "error": ...}). "ok" true is success; anything else,
// an absent "ok" included, is failure.
struct ApiResult {
    nlohmann::json data = nlohmann::json::object();

    static ApiResult failure(std::string error);

    bool ok() const;
    // "error" when it is text, else the fallback.
    std::string error_or(std::string_view fallback) const;
    // The key's value; null when absent.
    const nlohmann::json& operator[](std::string_view key) const;
    bool has(std::string_view key) const { return data.is_object() && data.contains(key); }
};

// The signed-in user as the service returns it: kept whole in `raw`, with the keys the game reads.
struct UserRecord {
    nlohmann::json raw = nlohmann::json::object();

    // {} when the value is not an object.
    static UserRecord from_json(const nlohmann::json& j);
    bool empty() const { return raw.empty(); }
    std::int64_t id() const;               // 0 when absent
    std::string display_name() const;      // "" when absent
    std::string email() const;             // "" when absent
    std::string role() const;              // "user" when absent
    bool operator==(const UserRecord& o) const { return raw == o.raw; }
};

}  // namespace zorps
