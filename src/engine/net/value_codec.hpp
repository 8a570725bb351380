#pragma once

#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/net/transport_peer.hpp"

namespace zorps {

// Values on the wire, as MessagePack, keeping their types: integers stay integers, reals reals
// (also when whole), booleans, texts, lists, string-keyed records and integer-keyed maps. A JSON
// object whose keys are all whole numbers written plainly ("1", "-3", not "01" or "+1") travels
// as a map with integer keys, and comes back as such an object.
NetBytes encode_value(const nlohmann::json& value);

struct ValueLimits {
    std::size_t max_bytes = 64 * 1024;
    std::size_t max_depth = 24;
    std::size_t max_elements = 8192;  // in any one list or map
};

// Null with `why` set when the bytes are not one whole MessagePack value of the kinds above
// within the limits: binary and extension values, non-finite reals, texts that are not UTF-8,
// maps keyed by anything but texts or (all) integers, and bytes after the value are refused.
std::optional<nlohmann::json> decode_value(std::span<const std::uint8_t> bytes, std::string* why = nullptr,
                                           const ValueLimits& limits = {});

// Whether the text is a whole number as encode_value writes integer keys.
bool is_integer_key(std::string_view key);

}  // namespace zorps
