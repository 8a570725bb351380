#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/net/transport_peer.hpp"

namespace zorps {

// The eight remote calls of the online game and their frames: a MessagePack list of the protocol
// version, the call's name and its argument list. A frame is taken only when every part has the
// type its call names; anything else is refused with a reason.
namespace net_calls {

inline constexpr int PROTOCOL_VERSION = 1;
inline constexpr std::size_t MAX_FRAME_BYTES = 64 * 1024;
inline constexpr std::size_t MAX_NAME_CHARS = 32;
inline constexpr std::size_t MAX_CHAT_CHARS = 240;

inline constexpr const char* HELLO = "rpc_hello";
inline constexpr const char* PEER_NAMES = "rpc_peer_names";
inline constexpr const char* CHAT = "rpc_chat";
inline constexpr const char* INTENT = "rpc_intent";
inline constexpr const char* SET_READY = "rpc_set_ready";
inline constexpr const char* MATCH_CONFIG = "rpc_match_config";
inline constexpr const char* MATCH_STARTED = "rpc_match_started";
inline constexpr const char* STATE = "rpc_state";

enum class ArgType { TEXT, BOOL, RECORD, NAME_TABLE };

struct CallSpec {
    const char* name;
    std::vector<ArgType> args;
    bool server_only;       // taken only from peer 1
    bool rate_limited;      // counted against the sender's budget
    bool for_other_clients;  // a client's copy to all is passed on by the server
};

// The spec of a call by name; null for a name not in the table.
const CallSpec* find_call(std::string_view name);

struct Call {
    std::string name;
    nlohmann::json args = nlohmann::json::array();
    const CallSpec* spec = nullptr;
};

NetBytes encode_call(const std::string& name, nlohmann::json args);
// Null with `why` set for a frame that is too large, does not decode, speaks another protocol
// version, names an unknown call or carries arguments of the wrong number or type.
std::optional<Call> decode_call(std::span<const std::uint8_t> frame, std::string* why = nullptr);

// A name or chat line as it may be shown: control characters removed, surrounding blanks
// trimmed, at most `max_chars` characters (code points).
std::string clean_text(std::string_view text, std::size_t max_chars);

}  // namespace net_calls
}  // namespace zorps
