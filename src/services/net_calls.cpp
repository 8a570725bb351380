/*
 * Turns remote calls into byte frames and back, checking incoming ones against a fixed table of
 * call specs. Decoding runs from cheap to specific: frame size, MessagePack decoding, the
 * three-part list, protocol version, call name, then argument count and types. The first check to
 * fail ends the work and supplies the reason. The server_only, rate_limited and for_other_clients
 * flags are not acted on here; they reach the caller through the spec attached to the decoded
 * call.
 */
#include "services/net_calls.hpp"

#include <array>
#include <utility>

#include "engine/net/value_codec.hpp"

namespace zorps::net_calls {

namespace {

const std::array<CallSpec, 8>& table() {
    static const std::array<CallSpec, 8> calls{{
        {HELLO, {ArgType::TEXT}, false, true, false},
        {PEER_NAMES, {ArgType::NAME_TABLE}, true, false, false},
        {CHAT, {ArgType::TEXT, ArgType::TEXT}, false, true, true},
        {INTENT, {ArgType::RECORD}, false, false, false},
        {SET_READY, {ArgType::BOOL}, false, true, false},
        {MATCH_CONFIG, {ArgType::RECORD}, true, false, false},
        {MATCH_STARTED, {}, true, false, false},
        {STATE, {ArgType::RECORD}, true, false, false},
    }};
    return calls;
}

bool has_type(const nlohmann::json& v, ArgType type) {
    switch (type) {
        case ArgType::TEXT: return v.is_string();
        case ArgType::BOOL: return v.is_boolean();
        case ArgType::RECORD: return v.is_object();
        case ArgType::NAME_TABLE:
            if (!v.is_object()) return false;
            // One bad entry rejects the whole table, while an empty table passes. The integer test
            // is on text because JSON object keys are strings.
            for (const auto& [key, name] : v.items())
                if (!is_integer_key(key) || !name.is_string()) return false;
            return true;
    }
    return false;
}

// The length of the UTF-8 sequence starting with `c` (input is already valid UTF-8).
std::size_t sequence_length(unsigned char c) { return c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4; }

}  // namespace

const CallSpec* find_call(std::string_view name) {
    // The returned pointer refers to the static table, so it stays valid after the call and can be
    // kept in Call::spec.
    for (const CallSpec& c : table())
        if (name == c.name) return &c;
    return nullptr;
}

NetBytes encode_call(const std::string& name, nlohmann::json args) {
    // Nothing is checked against the table here: args must already be a list matching the spec, an
    // empty one for MATCH_STARTED, or decode_call refuses the frame.
    return encode_value(nlohmann::json::array({PROTOCOL_VERSION, name, std::move(args)}));
}

std::optional<Call> decode_call(std::span<const std::uint8_t> frame, std::string* why) {
    auto refuse = [why](std::string text) -> std::optional<Call> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    if (frame.size() > MAX_FRAME_BYTES) return refuse("frame of " + std::to_string(frame.size()) + " bytes is over the cap");
    std::string reason;
    ValueLimits limits;
    limits.max_bytes = MAX_FRAME_BYTES;
    std::optional<nlohmann::json> value = decode_value(frame, &reason, limits);
    if (!value) return refuse("frame does not decode (" + reason + ")");
    if (!value->is_array() || value->size() != 3) return refuse("frame is not [version, call, arguments]");
    const nlohmann::json& version = (*value)[0];
    // The type is tested first because get would convert a real: a version sent as 1.0 is refused,
    // not read as 1.
    if (!version.is_number_integer() || version.get<std::int64_t>() != PROTOCOL_VERSION)
        return refuse("frame speaks protocol " + version.dump() + ", this game speaks " + std::to_string(PROTOCOL_VERSION));
    if (!(*value)[1].is_string()) return refuse("frame names no call");
    Call call;
    call.name = (*value)[1].get<std::string>();
    call.spec = find_call(call.name);
    // The name is still arbitrary text from the frame here, so it is cleaned and cut to 40
    // characters before entering the message. Later messages use it as is, since it then equals a
    // table name.
    if (call.spec == nullptr) return refuse("unknown call " + clean_text(call.name, 40));
    const nlohmann::json& args = (*value)[2];
    if (!args.is_array() || args.size() != call.spec->args.size())
        return refuse(call.name + " has the wrong number of arguments");
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!has_type(args[i], call.spec->args[i])) return refuse(call.name + " argument " + std::to_string(i + 1) + " has the wrong type");
    call.args = args;
    return call;
}

std::string clean_text(std::string_view text, std::size_t max_chars) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Capping the length at the bytes left keeps a cut-off last sequence inside the text, and
        // means len == 2 guarantees that text[i + 1] exists below.
        const std::size_t len = std::min(sequence_length(c), text.size() - i);
        // Covers the ASCII controls, DEL and the two-byte controls U+0080 to U+009F, encoded as C2
        // 80 to C2 9F.
        const bool control = c < 0x20 || c == 0x7F ||
                             (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
        if (!control) kept.append(text.substr(i, len));
        i += len;
    }
    // Trimming follows the removal so that blanks behind a control character go too: a newline, a
    // blank and "hi" give "hi". Only the space character counts as a blank.
    const std::size_t first = kept.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = kept.find_last_not_of(' ');
    kept = kept.substr(first, last - first + 1);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < kept.size(); i += sequence_length(static_cast<unsigned char>(kept[i]))) {
        // Here i is at the start of a character, so the cut never splits a sequence. It can expose
        // a blank, hence the second trim: "ab cd" with max_chars 3 becomes "ab ", then "ab".
        if (chars == max_chars) {
            kept.resize(i);
            const std::size_t end = kept.find_last_not_of(' ');
            kept.resize(end == std::string::npos ? 0 : end + 1);
            break;
        }
        ++chars;
    }
    return kept;
}

}  // namespace zorps::net_calls
