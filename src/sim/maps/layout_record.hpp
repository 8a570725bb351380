#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zorps {

// The generator parameters of one terrain layout. Every key but the two names may be absent
// (the map editor's terrain uses an empty record): the readers supply their own fallbacks.
struct LayoutRecord {
    std::string id;
    std::string display_name;
    std::optional<bool> use_bitmap;
    std::optional<double> bay_center;
    std::optional<double> bay_half;
    std::optional<double> bay_depth;
    std::optional<double> open_water_t;
    std::optional<double> wave1;
    std::optional<double> wave2;
    std::optional<double> wave3;
    std::optional<double> shelf_drop;
    std::optional<int> cave_clusters;
    std::optional<int> overhangs;
    std::optional<int> foxholes;
    std::optional<int> blobs;
    std::optional<int> floaters;
    std::optional<bool> arches;
    std::optional<double> water_line_offset;
    std::optional<std::string> island_mode;
    std::optional<bool> safe_surface;
    std::optional<std::string> family;

    bool empty() const { return *this == LayoutRecord{}; }
    bool operator==(const LayoutRecord&) const = default;
};

// Absent keys (and empty names) are left out; the plain object sorts the keys by name. Reading
// truncates integers, takes any number as a flag, quietly ignores keys of the wrong type and never
// throws.
void to_json(nlohmann::json& j, const LayoutRecord& r);
void from_json(const nlohmann::json& j, LayoutRecord& r);

// A key's value by name, for readers that take their keys as text: numbers and booleans as a
// real (true is 1), texts as text; nothing when the key is absent or of the other kind.
std::optional<double> layout_number(const LayoutRecord& r, std::string_view key);
std::optional<std::string> layout_text(const LayoutRecord& r, std::string_view key);

}  // namespace zorps
