/*
 * Converts lobby rooms between JSON and RoomRecord. Reading is lenient: a missing or mistyped key
 * keeps the member's default, and the whole object is also kept in raw, which has_id() consults.
 * Publishing writes a fixed set of keys and leaves out id, address and raw.
 */
#include "services/room_record.hpp"

#include <cmath>
#include <limits>

namespace zorps {

namespace {

std::string text_or(const nlohmann::json& j, const char* key, const std::string& fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

int int_or(const nlohmann::json& j, const char* key, int fallback) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    const double d = it->get<double>();
    // Checked before the cast, which is undefined for a double outside the int range. Such a value
    // gives the fallback and is not clamped; 3.9 reads as 3.
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(d);
}

}  // namespace

RoomRecord RoomRecord::from_json(const nlohmann::json& j) {
    RoomRecord r;
    if (!j.is_object()) return r;
    r.raw = j;
    r.name = text_or(j, "name", r.name);
    r.host = text_or(j, "host", r.host);
    r.address = text_or(j, "address", r.address);
    r.scheme = text_or(j, "scheme", r.scheme);
    r.port = int_or(j, "port", r.port);
    r.players = int_or(j, "players", r.players);
    r.max_players = int_or(j, "max_players", r.max_players);
    if (const auto it = j.find("relay"); it != j.end() && it->is_boolean()) r.relay = it->get<bool>();
    // Strings are copied directly because dump() would add quotes: both 7 and "7" give the id 7.
    if (const auto it = j.find("id"); it != j.end() && !it->is_null() && !it->is_structured())
        r.id = it->is_string() ? it->get<std::string>() : it->dump();
    return r;
}

nlohmann::ordered_json RoomRecord::to_publish_json() const {
    nlohmann::ordered_json j;
    j["name"] = name;
    j["host"] = host;
    j["port"] = port;
    j["scheme"] = scheme;
    j["players"] = players;
    j["max_players"] = max_players;
    j["relay"] = relay;
    return j;
}

}  // namespace zorps
