#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "services/scheme_record.hpp"

namespace zorps {

class MatchController;
class ZorpActor;

// Writes the three records of an asynchronous match (the last action of a turn, the checkpoint
// after it and the terrain image as Base64 PNG) from a running match, and applies them to one.
// Everything it reads comes from the other player, so every number is checked, positions are
// kept inside the world, lists are capped and what cannot be used is skipped with a log line.
class AsyncSnapshot {
public:
    static constexpr int MAX_MINES = 64;
    static constexpr int MAX_CRATES = 64;
    static constexpr int MAX_ZORPS = 256;
    static constexpr std::size_t MAX_PAYLOAD_CHARS = 1024;

    AsyncSnapshot() = delete;

    // The nine base keys from `zorp` (their fallbacks without one) and the arguments, then every
    // key of `extra` copied over them.
    static nlohmann::json export_action(const ZorpActor* zorp, const std::string& action_type,
                                        const std::string& weapon_id, double charge,
                                        const nlohmann::json& extra = nlohmann::json::object());
    static nlohmann::json export_checkpoint(const MatchController& mc);
    // "" without a terrain image.
    static std::string export_terrain_b64(const MatchController& mc);
    // Nothing for empty text, text that is not Base64 of a PNG, or a PNG of another size.
    static void import_terrain(MatchController& mc, const std::string& terrain_b64);
    static void import_checkpoint(MatchController& mc, const nlohmann::json& state,
                                  const std::string& terrain_b64 = "");
    // Rebuilds the turn machine around `state` so that a full turn begins.
    static void restore_turn_machine(MatchController& mc, const nlohmann::json& state, const SchemeRecord& scheme);
    static ZorpActor* _find_zorp(const MatchController& mc, int team_id, const std::string& zorp_name);
};

}  // namespace zorps
