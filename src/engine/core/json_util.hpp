#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/log.hpp"

namespace zorps {

// Parses JSON text without throwing: nullopt on any syntax error.
std::optional<nlohmann::json> json_parse(std::string_view text);
std::optional<nlohmann::ordered_json> json_parse_ordered(std::string_view text);

// Dumps without throwing: invalid UTF-8 in strings becomes U+FFFD instead of an exception.
// indent < 0 gives one line.
std::string json_dump(const nlohmann::json& j, int indent = -1, char indent_char = ' ');
std::string json_dump(const nlohmann::ordered_json& j, int indent = -1, char indent_char = ' ');

namespace json_detail {

void log_wrong_type(std::string_view key, std::string_view wanted, std::string_view found);

// Integers accept whole and real numbers (reals truncated toward zero) that fit the type.
template <typename T, typename J>
std::optional<T> to_integer(const J& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.template get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.template get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max()) return std::nullopt;
        } else {
            if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return std::nullopt;
        }
        return static_cast<T>(i);
    }
    if (v.is_number_float()) {
        const double d = std::trunc(v.template get<double>());
        // The upper test is exclusive: max() + 1 is a power of two and exact as a double.
        if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
            d >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0)
            return std::nullopt;
        return static_cast<T>(d);
    }
    return std::nullopt;
}

template <typename T, typename J>
std::optional<T> convert(const J& v) {
    if constexpr (std::is_same_v<T, J>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.is_boolean()) return v.template get<bool>();
        return std::nullopt;
    } else if constexpr (std::is_integral_v<T>) {
        return to_integer<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (v.is_number()) return static_cast<T>(v.template get<double>());
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string()) return v.template get<std::string>();
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        if (!v.is_array()) return std::nullopt;
        std::vector<std::string> out;
        for (const auto& e : v) {
            if (!e.is_string()) return std::nullopt;
            out.push_back(e.template get<std::string>());
        }
        return out;
    } else {
        static_assert(sizeof(T) == 0, "json_get: unsupported type");
    }
}

template <typename T>
constexpr std::string_view type_name() {
    if constexpr (std::is_same_v<T, bool>) return "boolean";
    else if constexpr (std::is_integral_v<T>) return "whole number";
    else if constexpr (std::is_floating_point_v<T>) return "number";
    else if constexpr (std::is_same_v<T, std::string>) return "string";
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) return "list of strings";
    else return "value";
}

}  // namespace json_detail

// Converts a JSON value to T (bool, whole numbers, reals, std::string, std::vector<std::string>,
// or the JSON type itself); nullopt when it is of another type or out of range.
template <typename T, typename J>
std::optional<T> json_as(const J& v) {
    return json_detail::convert<T>(v);
}

// j[key] as T. A missing key (or j not an object) gives the fallback quietly; a value of the
// wrong type gives the fallback and a warning.
template <typename T, typename J>
T json_get(const J& j, std::string_view key, T fallback) {
    if (!j.is_object()) return fallback;
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (auto v = json_detail::convert<T>(*it)) return std::move(*v);
    if (!it->is_null()) json_detail::log_wrong_type(key, json_detail::type_name<T>(), it->type_name());
    return fallback;
}

// String literals as fallbacks read as std::string.
template <typename J>
std::string json_get(const J& j, std::string_view key, const char* fallback) {
    return json_get<std::string>(j, key, std::string(fallback));
}

}  // namespace zorps
