#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/json_util.hpp"

namespace zorps {

// A configuration file of sections of typed keys, stored as TOML. Sections and keys keep
// the order they were first set or read in, and are saved in that order. A value is a
// boolean, whole number, real, string, list or table (held as JSON); TOML has no null, so
// setting null erases the key and nulls inside lists and tables are left out when saved.
// Keys outside every section go in the section "".
class ConfigFile {
public:
    using Value = nlohmann::ordered_json;
    enum class Status { Ok, Missing, Unreadable, Invalid };

    // Lists and inline tables nest at most this deep, and a key or section name has at most
    // this many dotted parts; deeper text is refused as unparsable before the parser sees it.
    static constexpr int MAX_NESTING = 16;
    static constexpr int MAX_KEY_PARTS = 16;
    // A string longer than this (quotes included) is read as empty, with a warning: no setting
    // needs more, and parsing a huge one costs seconds and hundreds of megabytes.
    static constexpr std::size_t MAX_VALUE_BYTES = 4096;

    // Replace the contents with the file's / the text's. On failure (missing, unreadable or
    // unparsable, told apart by `status`) they return false and leave the contents as they were.
    bool load(const std::filesystem::path& path, Status* status = nullptr);
    bool parse(std::string_view text);
    // Atomic write of to_text(); false when it fails.
    bool save(const std::filesystem::path& path, unsigned mode = 0644) const;
    std::string to_text() const;

    void clear() { _root = Value::object(); }
    bool has_section(std::string_view section) const;
    bool has_section_key(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> section_keys(std::string_view section) const;
    void erase_section(std::string_view section);
    void erase_section_key(std::string_view section, std::string_view key);

    void set_value(std::string_view section, std::string_view key, Value value);
    std::optional<Value> find_value(std::string_view section, std::string_view key) const;

    // The value as T (bool, whole numbers, reals, std::string, std::vector<std::string>):
    // whole numbers read as reals, reals as whole numbers by truncation; a number too large for
    // T or any other type gives the fallback and a warning, a missing key the fallback quietly.
    template <typename T>
    T get_value(std::string_view section, std::string_view key, T fallback) const {
        const Value* v = lookup(section, key);
        if (v == nullptr) return fallback;
        if (auto got = json_as<T>(*v)) return std::move(*got);
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            if (v->is_number()) {
                log_out_of_range(section, key, v->dump());
                return fallback;
            }
        }
        log_wrong_type(section, key);
        return fallback;
    }
    std::string get_value(std::string_view section, std::string_view key, const char* fallback) const {
        return get_value<std::string>(section, key, std::string(fallback));
    }

private:
    const Value* lookup(std::string_view section, std::string_view key) const;
    void log_wrong_type(std::string_view section, std::string_view key) const;
    void log_out_of_range(std::string_view section, std::string_view key, const std::string& read) const;

    Value _root = Value::object();  // section name -> object of keys
};

}  // namespace zorps
