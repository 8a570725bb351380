#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace zorps {

// A room of the lobby endpoint's list: what a host publishes, and what a listing returns with the
// service's own "id" and, optionally, "address". Missing keys read as the defaults below.
struct RoomRecord {
    std::string name = "Open culture";
    std::string host;
    int port = 7777;
    std::string scheme = "intermediate";
    int players = 0;
    int max_players = 6;
    bool relay = false;
    std::string id;       // any JSON scalar kept as text; empty when absent
    std::string address;  // where to connect when "host" is empty
    nlohmann::json raw = nlohmann::json::object();  // the record as it came, unknown keys included

    // A record as the service sent it; anything but an object gives the defaults.
    static RoomRecord from_json(const nlohmann::json& j);
    // The published form: "name", "host", "port", "scheme", "players", "max_players", "relay", in
    // that order.
    nlohmann::ordered_json to_publish_json() const;
    bool has_id() const { return raw.is_object() && raw.contains("id"); }
};

}  // namespace zorps
