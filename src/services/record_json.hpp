#pragma once

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zorps::record_json {

// Typed reads of one key of a JSON object (plain or ordered) for the record loaders. A missing key
// leaves `out` as it is and returns false; a value of the wrong type is logged under `tag` (naming
// `what`), leaves `out` as it is and returns false. Numbers read as whole numbers lose their
// fraction and are held to the int range.

void log_wrong_type(std::string_view tag, std::string_view what, std::string_view key, std::string_view found,
                    std::string_view wanted, std::string_view outcome = "default kept");

// A JSON number as a whole number: fraction dropped, held to the int range. False for non-numbers.
template <typename Json>
bool to_whole(const Json& value, int& out) {
    if (value.is_number_unsigned()) {
        const auto u = value.template get<std::uint64_t>();
        out = u > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(u);
        return true;
    }
    if (value.is_number_integer()) {
        const auto i = value.template get<std::int64_t>();
        out = i > INT_MAX ? INT_MAX : (i < INT_MIN ? INT_MIN : static_cast<int>(i));
        return true;
    }
    if (value.is_number_float()) {
        const double d = value.template get<double>();
        if (std::isnan(d)) return false;
        const double t = std::trunc(d);
        out = t >= static_cast<double>(INT_MAX)   ? INT_MAX
              : t <= static_cast<double>(INT_MIN) ? INT_MIN
                                                  : static_cast<int>(t);
        return true;
    }
    return false;
}

template <typename Json>
const Json* find_key(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

template <typename Json>
bool read(const Json& obj, std::string_view key, std::string& out, std::string_view tag, std::string_view what) {
    const Json* v = find_key(obj, key);
    if (!v) return false;
    if (!v->is_string()) {
        log_wrong_type(tag, what, key, v->type_name(), "text");
        return false;
    }
    out = v->template get<std::string>();
    return true;
}

template <typename Json>
bool read(const Json& obj, std::string_view key, int& out, std::string_view tag, std::string_view what) {
    const Json* v = find_key(obj, key);
    if (!v) return false;
    if (!to_whole(*v, out)) {
        log_wrong_type(tag, what, key, v->type_name(), "a whole number");
        return false;
    }
    return true;
}

template <typename Json>
bool read(const Json& obj, std::string_view key, double& out, std::string_view tag, std::string_view what) {
    const Json* v = find_key(obj, key);
    if (!v) return false;
    if (!v->is_number()) {
        log_wrong_type(tag, what, key, v->type_name(), "a number");
        return false;
    }
    out = v->template get<double>();
    return true;
}

template <typename Json>
bool read(const Json& obj, std::string_view key, bool& out, std::string_view tag, std::string_view what) {
    const Json* v = find_key(obj, key);
    if (!v) return false;
    if (!v->is_boolean()) {
        log_wrong_type(tag, what, key, v->type_name(), "true or false");
        return false;
    }
    out = v->template get<bool>();
    return true;
}

// A 64-bit whole number such as a seed: a negative one by its two's-complement bits, a real by
// its whole part while that fits.
template <typename Json>
bool read(const Json& obj, std::string_view key, std::uint64_t& out, std::string_view tag, std::string_view what) {
    const Json* v = find_key(obj, key);
    if (!v) return false;
    if (v->is_number_unsigned()) {
        out = v->template get<std::uint64_t>();
        return true;
    }
    if (v->is_number_integer()) {
        out = static_cast<std::uint64_t>(v->template get<std::int64_t>());
        return true;
    }
    if (v->is_number_float()) {
        const double d = v->template get<double>();
        if (std::isfinite(d) && std::fabs(d) < 9.2e18) {
            out = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::trunc(d)));
            return true;
        }
    }
    log_wrong_type(tag, what, key, v->type_name(), "a 64-bit whole number");
    return false;
}

// A list of texts; elements that are not texts are skipped (and logged).
template <typename Json>
bool read(const Json& obj, std::string_view key, std::vector<std::string>& out, std::string_view tag,
          std::string_view what) {
    const Json* v = find_key(obj, key);
    if (!v) return false;
    if (!v->is_array()) {
        log_wrong_type(tag, what, key, v->type_name(), "a list");
        return false;
    }
    std::vector<std::string> items;
    for (const auto& e : *v) {
        if (e.is_string()) {
            items.push_back(e.template get<std::string>());
        } else {
            log_wrong_type(tag, what, key, e.type_name(), "text in the list", "element skipped");
        }
    }
    out = std::move(items);
    return true;
}

// A list of records; elements that are not objects are skipped (and logged).
template <typename Json, typename T>
    requires(!std::is_same_v<T, std::string>)
bool read(const Json& obj, std::string_view key, std::vector<T>& out, std::string_view tag, std::string_view what) {
    const Json* v = find_key(obj, key);
    if (!v) return false;
    if (!v->is_array()) {
        log_wrong_type(tag, what, key, v->type_name(), "a list");
        return false;
    }
    std::vector<T> items;
    for (const auto& e : *v) {
        if (e.is_object()) {
            items.push_back(e.template get<T>());
        } else {
            log_wrong_type(tag, what, key, e.type_name(), "an object in the list", "element skipped");
        }
    }
    out = std::move(items);
    return true;
}

// An object of records keyed by name; an entry that is not an object is skipped (and logged).
template <typename Json, typename T>
bool read(const Json& obj, std::string_view key, std::map<std::string, T>& out, std::string_view tag,
          std::string_view what) {
    const Json* v = find_key(obj, key);
    if (!v) return false;
    if (!v->is_object()) {
        log_wrong_type(tag, what, key, v->type_name(), "an object");
        return false;
    }
    std::map<std::string, T> items;
    for (auto kv = v->begin(); kv != v->end(); ++kv) {
        if (!kv.value().is_object()) {
            log_wrong_type(tag, what, std::string(key) + "." + kv.key(), kv.value().type_name(), "an object",
                           "entry skipped");
            continue;
        }
        items[kv.key()] = kv.value().template get<T>();
    }
    out = std::move(items);
    return true;
}

// A record whose keys are listed once, as fields(record, visit) calling visit(key, member) in
// file order, is written and read by the two walkers below, so the order and names cannot drift
// apart between saving and loading.

template <typename T>
inline constexpr bool is_optional_v = false;
template <typename T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

// Optional members are written only when set; anything else goes through its own to_json.
// A record lists each key once, so keys are appended without the ordered object's search.
inline void write_field(nlohmann::ordered_json& j, std::string_view key, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (is_optional_v<T>) {
        if (value) write_field(j, key, *value);
    } else {
        j.get_ref<nlohmann::ordered_json::object_t&>().emplace_back(std::string(key), nlohmann::ordered_json(value));
    }
}

// A missing or unreadable key leaves `out` as it is and returns false.
template <typename Json, typename T>
bool read_field(const Json& j, std::string_view key, T& out, std::string_view tag, std::string_view what) {
    if constexpr (is_optional_v<T>) {
        typename T::value_type v{};
        if (!read_field(j, key, v, tag, what)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (requires { read(j, key, out, tag, what); }) {
        return read(j, key, out, tag, what);
    } else {
        const Json* v = find_key(j, key);
        if (!v) return false;
        from_json(*v, out);
        return true;
    }
}

template <typename Record, typename Fields>
nlohmann::ordered_json write_fields(const Record& r, Fields fields) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    fields(r, [&j](std::string_view key, const auto& value) { write_field(j, key, value); });
    return j;
}

// Reads every key present over the record as it is.
template <typename Json, typename Record, typename Fields>
void read_fields_over(const Json& j, Record& r, Fields fields, std::string_view tag, std::string_view what) {
    if (!j.is_object()) return;
    fields(r, [&](std::string_view key, auto& member) { read_field(j, key, member, tag, what); });
}

// Starts from a default record; a value that is not an object leaves it so.
template <typename Json, typename Record, typename Fields>
void read_fields(const Json& j, Record& r, Fields fields, std::string_view tag, std::string_view what) {
    r = Record{};
    read_fields_over(j, r, fields, tag, what);
}

}  // namespace zorps::record_json
