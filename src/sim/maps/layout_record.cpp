/*
 * Converts layout records to and from JSON and looks up single values by key name. One list,
 * fields, pairs the keys with their members, and writing, reading and lookup all walk it with
 * their own visitor, so a member added there reaches all of them. Overloads of read_value,
 * as_number and as_text then choose the conversion by the member's type.
 */
#include "sim/maps/layout_record.hpp"

#include <type_traits>

#include "services/record_json.hpp"

namespace zorps {

namespace {

// Every key of a layout, in field order.
template <typename Record, typename Visit>
void fields(Record& r, Visit&& visit) {
    visit("id", r.id);
    visit("display_name", r.display_name);
    visit("use_bitmap", r.use_bitmap);
    visit("bay_center", r.bay_center);
    visit("bay_half", r.bay_half);
    visit("bay_depth", r.bay_depth);
    visit("open_water_t", r.open_water_t);
    visit("wave1", r.wave1);
    visit("wave2", r.wave2);
    visit("wave3", r.wave3);
    visit("shelf_drop", r.shelf_drop);
    visit("cave_clusters", r.cave_clusters);
    visit("overhangs", r.overhangs);
    visit("foxholes", r.foxholes);
    visit("blobs", r.blobs);
    visit("floaters", r.floaters);
    visit("arches", r.arches);
    visit("water_line_offset", r.water_line_offset);
    visit("island_mode", r.island_mode);
    visit("safe_surface", r.safe_surface);
    visit("family", r.family);
}

// The decay strips the reference and const from a visited member's type, so the test works for
// const and mutable records alike.
template <typename T>
constexpr bool is_text = std::is_same_v<std::decay_t<T>, std::string>;

// The two names count as absent when empty, like the optional keys when unset.
template <typename Record, typename Visit>
void set_fields(Record& r, Visit&& visit) {
    fields(r, [&visit](std::string_view key, auto& member) {
        if constexpr (is_text<decltype(member)>) {
            if (!member.empty()) visit(key, member);
        } else {
            visit(key, member);
        }
    });
}

// Layouts come from hand-tuned rows and the editor, so reading is forgiving and quiet: a key of
// the wrong type is passed over, any number stands for a flag.
void read_value(const nlohmann::json& v, std::string& out) {
    if (v.is_string()) out = v.get<std::string>();
}

// An empty string still sets the member here; set_fields drops just the two plain names when
// empty.
void read_value(const nlohmann::json& v, std::optional<std::string>& out) {
    if (v.is_string()) out = v.get<std::string>();
}

void read_value(const nlohmann::json& v, std::optional<double>& out) {
    if (v.is_number()) out = v.get<double>();
}

void read_value(const nlohmann::json& v, std::optional<int>& out) {
    if (v.is_number_integer()) {
        out = static_cast<int>(v.get<long long>());
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // Tested before the cast, because converting a double outside the range of int is
        // undefined. 2.9 becomes 2, -2.9 becomes -2, and 3.0e9 leaves the member as it was.
        if (d > -2.0e9 && d < 2.0e9) out = static_cast<int>(d);
    }
}

void read_value(const nlohmann::json& v, std::optional<bool>& out) {
    if (v.is_boolean()) out = v.get<bool>();
    else if (v.is_number()) out = v.get<double>() != 0.0;
}

std::optional<double> as_number(const std::optional<double>& v) { return v; }
std::optional<double> as_number(const std::optional<int>& v) {
    if (v) return static_cast<double>(*v);
    return std::nullopt;
}
std::optional<double> as_number(const std::optional<bool>& v) {
    if (v) return *v ? 1.0 : 0.0;
    return std::nullopt;
}
// Catches the text members. The visitor is compiled for every member type, so each needs a match;
// the plain overloads above win wherever they fit.
std::optional<double> as_number(const auto&) { return std::nullopt; }

std::optional<std::string> as_text(const std::string& v) { return v; }
std::optional<std::string> as_text(const std::optional<std::string>& v) { return v; }
std::optional<std::string> as_text(const auto&) { return std::nullopt; }

}  // namespace

void to_json(nlohmann::json& j, const LayoutRecord& r) {
    j = nlohmann::json(record_json::write_fields(r, [](auto& rec, auto&& visit) { set_fields(rec, visit); }));
}

void from_json(const nlohmann::json& j, LayoutRecord& r) {
    // Cleared first, so a key missing from j ends up unset instead of keeping an old value, and a
    // j that is not an object gives an empty record.
    r = LayoutRecord{};
    if (!j.is_object()) return;
    fields(r, [&j](std::string_view key, auto& member) {
        if (const nlohmann::json* v = record_json::find_key(j, key)) read_value(*v, member);
    });
}

std::optional<double> layout_number(const LayoutRecord& r, std::string_view key) {
    std::optional<double> out;
    set_fields(r, [&](std::string_view k, const auto& member) {
        // An unknown key matches no member and leaves the result empty.
        if (k == key) out = as_number(member);
    });
    return out;
}

std::optional<std::string> layout_text(const LayoutRecord& r, std::string_view key) {
    std::optional<std::string> out;
    set_fields(r, [&](std::string_view k, const auto& member) {
        if (k == key) out = as_text(member);
    });
    return out;
}

}  // namespace zorps
