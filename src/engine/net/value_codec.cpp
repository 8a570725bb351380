/*
 * Turns JSON values into MessagePack bytes and back. Encoding walks the JSON tree and appends to
 * one buffer, through the packer for most kinds and directly for reals, so the order of the writes
 * is the wire format. Decoding takes two passes: the library parses the bytes into an object tree
 * under its limits, then Reader walks that tree, applies the stricter rules on texts, reals and
 * keys, and builds the JSON. Integer keys link the two directions: the encoder turns plain decimal
 * keys into integers, and Reader prints them back as text.
 */
#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/net/value_codec.hpp"

namespace zorps {

namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

// Big-endian, after its msgpack tag: the bytes of one real.
template <typename Bits>
void write_tagged(msgpack::sbuffer& out, char tag, Bits bits) {
    char bytes[1 + sizeof(Bits)];
    bytes[0] = tag;
    // The shifts take the top byte first whatever the host's byte order: 1.5 as a float has the
    // bits 0x3FC00000 and goes out as CA 3F C0 00 00.
    for (std::size_t i = 0; i < sizeof(Bits); ++i)
        bytes[1 + i] = static_cast<char>((bits >> (8 * (sizeof(Bits) - 1 - i))) & 0xFF);
    out.write(bytes, sizeof bytes);
}

// A real always stays a real (the packer's own pack_double writes whole values as integers): in
// 32 bits when they hold it exactly, else in 64. Only a value inside float's range is narrowed:
// converting one beyond it is undefined.
void pack_real(msgpack::sbuffer& out, double d) {
    if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) {
        const float f = static_cast<float>(d);
        // The round trip shows whether narrowing lost anything: 0.5 comes back equal and takes 5
        // bytes with its tag, 0.1 does not and takes 9.
        if (static_cast<double>(f) == d) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            write_tagged(out, static_cast<char>(0xCA), bits);
            return;
        }
    }
    // NaN and the infinities also end up here. They are written as they are, and decode_value
    // refuses them on the other side.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    write_tagged(out, static_cast<char>(0xCB), bits);
}

void pack_text(Packer& pk, const std::string& s) {
    pk.pack_str(static_cast<std::uint32_t>(s.size()));
    pk.pack_str_body(s.data(), static_cast<std::uint32_t>(s.size()));
}

// One text key makes the whole object travel with text keys: {"1": x, "a": y} sends "1" as a text.
// This keeps the encoder from writing the mixed maps that Reader refuses.
bool all_integer_keys(const nlohmann::json& object) {
    if (object.empty()) return false;
    for (const auto& [key, value] : object.items())
        if (!is_integer_key(key)) return false;
    return true;
}

// `pk` must write into `out` itself: reals bypass the packer, and their bytes have to land between
// the packer's own.
void pack(msgpack::sbuffer& out, Packer& pk, const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded: pk.pack_nil(); break;
        case nlohmann::json::value_t::boolean: v.get<bool>() ? pk.pack_true() : pk.pack_false(); break;
        case nlohmann::json::value_t::number_integer: pk.pack_int64(v.get<std::int64_t>()); break;
        // The packer picks the shortest integer form, so a signed 5 and an unsigned 5 give the
        // same byte and the difference is not kept.
        case nlohmann::json::value_t::number_unsigned: pk.pack_uint64(v.get<std::uint64_t>()); break;
        case nlohmann::json::value_t::number_float: pack_real(out, v.get<double>()); break;
        case nlohmann::json::value_t::string: pack_text(pk, v.get_ref<const std::string&>()); break;
        // The decoder takes no binary values, so one is sent as nil and arrives as null.
        case nlohmann::json::value_t::binary: pk.pack_nil(); break;
        case nlohmann::json::value_t::array:
            // The header announces the count, so exactly that many elements must follow. The map
            // below works the same way, with a key and a value for each entry.
            pk.pack_array(static_cast<std::uint32_t>(v.size()));
            for (const auto& e : v) pack(out, pk, e);
            break;
        case nlohmann::json::value_t::object: {
            const bool int_keys = all_integer_keys(v);
            pk.pack_map(static_cast<std::uint32_t>(v.size()));
            for (const auto& [key, value] : v.items()) {
                if (int_keys) {
                    std::int64_t k = 0;
                    // The result needs no check: all_integer_keys has already put each key through
                    // the same parse.
                    std::from_chars(key.data(), key.data() + key.size(), k);
                    pk.pack_int64(k);
                } else {
                    pack_text(pk, key);
                }
                pack(out, pk, value);
            }
            break;
        }
    }
}

bool valid_utf8(const char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(p[i]);
        // The lead byte's high bits give the length: 0xC3 is 110 00011, so two bytes. Zero marks a
        // byte that cannot start a character, such as a stray continuation byte, and the next line
        // also catches a character cut off by the end.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        // The lead byte gives its low bits and each continuation byte six more: C3 A9 starts as
        // 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
        std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(p[i + k]);
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

struct Reader {
    const ValueLimits& limits;
    std::string why;

    // Gives false in every case, so a failing step can record its reason and leave in one
    // statement. The first reason is kept.
    bool fail(std::string text) {
        if (why.empty()) why = std::move(text);
        return false;
    }

    bool text(const msgpack::object& o, std::string& out) {
        if (!valid_utf8(o.via.str.ptr, o.via.str.size)) return fail("a text is not UTF-8");
        out.assign(o.via.str.ptr, o.via.str.size);
        return true;
    }

    bool read(const msgpack::object& o, nlohmann::json& out, std::size_t depth) {
        // The outermost value has depth 0, so with a limit of 24 a number inside 24 nested lists
        // is read and one inside 25 is refused.
        if (depth > limits.max_depth) return fail("nested too deep");
        switch (o.type) {
            case msgpack::type::NIL: out = nullptr; return true;
            case msgpack::type::BOOLEAN: out = o.via.boolean; return true;
            case msgpack::type::POSITIVE_INTEGER:
                // Whatever fits is stored as signed, so small numbers have one JSON type whichever
                // sign type was sent. From 9223372036854775808 up the value stays unsigned.
                if (o.via.u64 <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    out = static_cast<std::int64_t>(o.via.u64);
                else
                    out = o.via.u64;
                return true;
            case msgpack::type::NEGATIVE_INTEGER: out = o.via.i64; return true;
            case msgpack::type::FLOAT32:
            case msgpack::type::FLOAT64:
                // The library widens 32-bit reals into f64 as well, so one check and one
                // assignment serve both.
                if (!std::isfinite(o.via.f64)) return fail("a real is not finite");
                out = o.via.f64;
                return true;
            case msgpack::type::STR: {
                std::string s;
                if (!text(o, s)) return false;
                out = std::move(s);
                return true;
            }
            case msgpack::type::ARRAY: {
                if (o.via.array.size > limits.max_elements) return fail("a list is too long");
                // Set before the loop so that a list of no elements comes back as [] and not as
                // null. The map below does the same.
                out = nlohmann::json::array();
                for (std::uint32_t i = 0; i < o.via.array.size; ++i) {
                    nlohmann::json e;
                    if (!read(o.via.array.ptr[i], e, depth + 1)) return false;
                    out.push_back(std::move(e));
                }
                return true;
            }
            case msgpack::type::MAP: {
                if (o.via.map.size > limits.max_elements) return fail("a map is too long");
                out = nlohmann::json::object();
                int keyed_by_text = -1;  // unknown until the first key
                for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
                    const msgpack::object_kv& kv = o.via.map.ptr[i];
                    std::string key;
                    bool is_text = false;
                    if (kv.key.type == msgpack::type::STR) {
                        if (!text(kv.key, key)) return false;
                        is_text = true;
                    } else if (kv.key.type == msgpack::type::POSITIVE_INTEGER) {
                        key = std::to_string(kv.key.via.u64);
                    } else if (kv.key.type == msgpack::type::NEGATIVE_INTEGER) {
                        key = std::to_string(kv.key.via.i64);
                    } else {
                        return fail("a map key is neither a text nor an integer");
                    }
                    // The first key passes because the kind is still -1. Without this rule the
                    // integer 1 and the text "1" would both claim the JSON key "1".
                    if (keyed_by_text >= 0 && keyed_by_text != static_cast<int>(is_text))
                        return fail("a map mixes text and integer keys");
                    keyed_by_text = is_text ? 1 : 0;
                    // Must come before the assignment below, which would silently replace the
                    // earlier value.
                    if (out.contains(key)) return fail("a map repeats a key");
                    nlohmann::json value;
                    if (!read(kv.val, value, depth + 1)) return false;
                    out[key] = std::move(value);
                }
                return true;
            }
            case msgpack::type::BIN:
            case msgpack::type::EXT: return fail("binary and extension values are not taken");
        }
        return fail("unknown value kind");
    }
};

}  // namespace

// Accepts only the spelling that printing the number gives back, so a key survives the trip
// unchanged: "01" would return as "1".
bool is_integer_key(std::string_view key) {
    if (key.empty() || key.size() > 19) return false;
    std::size_t i = key[0] == '-' ? 1 : 0;
    if (i == key.size()) return false;
    if (key[i] == '0' && key.size() > i + 1) return false;
    // The leading zero test lets this one through, since nothing follows its zero.
    if (key == "-0") return false;
    for (; i < key.size(); ++i)
        if (key[i] < '0' || key[i] > '9') return false;
    // Digits alone do not prove that the number fits: "9999999999999999999" passes the loop but
    // exceeds 64 signed bits, and from_chars reports it.
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
    return ec == std::errc() && end == key.data() + key.size();
}

NetBytes encode_value(const nlohmann::json& value) {
    msgpack::sbuffer buffer;
    Packer pk(&buffer);
    pack(buffer, pk, value);
    const auto* data = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return NetBytes(data, data + buffer.size());
}

std::optional<nlohmann::json> decode_value(std::span<const std::uint8_t> bytes, std::string* why,
                                           const ValueLimits& limits) {
    auto refuse = [why](std::string text) -> std::optional<nlohmann::json> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    if (bytes.empty()) return refuse("empty");
    if (bytes.size() > limits.max_bytes) return refuse("over the size cap");
    const auto n = static_cast<std::uint32_t>(limits.max_elements);
    const auto len = static_cast<std::uint32_t>(limits.max_bytes);
    // In order: list length, map length, text bytes, binary bytes, extension bytes, depth.
    // Breaking one makes unpack throw, before Reader recurses into anything.
    const msgpack::unpack_limit limit(n, n, len, 1, 1, static_cast<std::uint32_t>(limits.max_depth + 1));
    // Owns the memory of the parsed objects, so it is declared outside the try block and must
    // outlive the read below.
    msgpack::object_handle handle;
    std::size_t offset = 0;
    try {
        handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset, nullptr, nullptr,
                                 limit);
    } catch (const std::exception& e) {
        return refuse(std::string("not MessagePack: ") + e.what());
    }
    // The parser stops after the first whole value: for the bytes 01 02 the offset is 1 and the
    // size 2.
    if (offset != bytes.size()) return refuse("bytes after the value");
    Reader reader{limits, {}};
    nlohmann::json out;
    if (!reader.read(handle.get(), out, 0)) return refuse(reader.why);
    return out;
}

}  // namespace zorps
