// A frame of the online game as its decoders take it: the MessagePack value reader, then the
// remote call reader with its argument check. What either takes must come back unchanged when the
// game's own encoder writes it again, and a call it takes must have its arguments' types.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/net/value_codec.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/net_calls.hpp"

namespace {

using namespace zorps;

bool has_type(const nlohmann::json& v, net_calls::ArgType type) {
    switch (type) {
        case net_calls::ArgType::TEXT: return v.is_string();
        case net_calls::ArgType::BOOL: return v.is_boolean();
        case net_calls::ArgType::RECORD:
        case net_calls::ArgType::NAME_TABLE: return v.is_object();
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch_dir();
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto value = decode_value(bytes)) {
        // Written again, a value may take other widths than it was read in.
        ValueLimits roomy;
        roomy.max_bytes = 16 * bytes.size() + 64;
        const auto again = decode_value(encode_value(*value), nullptr, roomy);
        if (!again || *again != *value) __builtin_trap();
    }
    if (const auto call = net_calls::decode_call(bytes)) {
        if (call->spec == nullptr || call->spec != net_calls::find_call(call->name)) __builtin_trap();
        if (!call->args.is_array() || call->args.size() != call->spec->args.size()) __builtin_trap();
        for (std::size_t i = 0; i < call->args.size(); ++i)
            if (!has_type(call->args[i], call->spec->args[i])) __builtin_trap();
        const NetBytes written = net_calls::encode_call(call->name, call->args);
        if (written.size() <= net_calls::MAX_FRAME_BYTES) {
            const auto again = net_calls::decode_call(written);
            if (!again || again->name != call->name || again->args != call->args) __builtin_trap();
        }
    }
    return 0;
}
