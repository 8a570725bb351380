#include "sim/maps/layout_record.hpp"

namespace zorps {

namespace {

template <typename T>
void put(nlohmann::json& j, const char* key, const std::optional<T>& v) {
    if (v) j[key] = *v;
}

void read_real(const nlohmann::json& j, const char* key, std::optional<double>& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number()) out = it->get<double>();
}

void read_int(const nlohmann::json& j, const char* key, std::optional<int>& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return;
    if (it->is_number_integer()) {
        out = static_cast<int>(it->get<long long>());
    } else {
        const double d = it->get<double>();
        if (d > -2.0e9 && d < 2.0e9) out = static_cast<int>(d);
    }
}

void read_bool(const nlohmann::json& j, const char* key, std::optional<bool>& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_boolean()) out = it->get<bool>();
    else if (it->is_number()) out = it->get<double>() != 0.0;
}

void read_text(const nlohmann::json& j, const char* key, std::optional<std::string>& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

}  // namespace

void to_json(nlohmann::json& j, const LayoutRecord& r) {
    j = nlohmann::json::object();
    if (!r.id.empty()) j["id"] = r.id;
    if (!r.display_name.empty()) j["display_name"] = r.display_name;
    put(j, "use_bitmap", r.use_bitmap);
    put(j, "bay_center", r.bay_center);
    put(j, "bay_half", r.bay_half);
    put(j, "bay_depth", r.bay_depth);
    put(j, "open_water_t", r.open_water_t);
    put(j, "wave1", r.wave1);
    put(j, "wave2", r.wave2);
    put(j, "wave3", r.wave3);
    put(j, "shelf_drop", r.shelf_drop);
    put(j, "cave_clusters", r.cave_clusters);
    put(j, "overhangs", r.overhangs);
    put(j, "foxholes", r.foxholes);
    put(j, "blobs", r.blobs);
    put(j, "floaters", r.floaters);
    put(j, "arches", r.arches);
    put(j, "water_line_offset", r.water_line_offset);
    put(j, "island_mode", r.island_mode);
    put(j, "safe_surface", r.safe_surface);
    put(j, "family", r.family);
}

void from_json(const nlohmann::json& j, LayoutRecord& r) {
    r = LayoutRecord{};
    if (!j.is_object()) return;
    std::optional<std::string> text;
    read_text(j, "id", text);
    r.id = text.value_or("");
    text.reset();
    read_text(j, "display_name", text);
    r.display_name = text.value_or("");
    read_bool(j, "use_bitmap", r.use_bitmap);
    read_real(j, "bay_center", r.bay_center);
    read_real(j, "bay_half", r.bay_half);
    read_real(j, "bay_depth", r.bay_depth);
    read_real(j, "open_water_t", r.open_water_t);
    read_real(j, "wave1", r.wave1);
    read_real(j, "wave2", r.wave2);
    read_real(j, "wave3", r.wave3);
    read_real(j, "shelf_drop", r.shelf_drop);
    read_int(j, "cave_clusters", r.cave_clusters);
    read_int(j, "overhangs", r.overhangs);
    read_int(j, "foxholes", r.foxholes);
    read_int(j, "blobs", r.blobs);
    read_int(j, "floaters", r.floaters);
    read_bool(j, "arches", r.arches);
    read_real(j, "water_line_offset", r.water_line_offset);
    read_text(j, "island_mode", r.island_mode);
    read_bool(j, "safe_surface", r.safe_surface);
    read_text(j, "family", r.family);
}

std::optional<double> layout_number(const LayoutRecord& r, std::string_view key) {
    auto real = [](const std::optional<double>& v) { return v; };
    auto whole = [](const std::optional<int>& v) -> std::optional<double> {
        if (v) return static_cast<double>(*v);
        return std::nullopt;
    };
    auto flag = [](const std::optional<bool>& v) -> std::optional<double> {
        if (v) return *v ? 1.0 : 0.0;
        return std::nullopt;
    };
    if (key == "bay_center") return real(r.bay_center);
    if (key == "bay_half") return real(r.bay_half);
    if (key == "bay_depth") return real(r.bay_depth);
    if (key == "open_water_t") return real(r.open_water_t);
    if (key == "wave1") return real(r.wave1);
    if (key == "wave2") return real(r.wave2);
    if (key == "wave3") return real(r.wave3);
    if (key == "shelf_drop") return real(r.shelf_drop);
    if (key == "water_line_offset") return real(r.water_line_offset);
    if (key == "cave_clusters") return whole(r.cave_clusters);
    if (key == "overhangs") return whole(r.overhangs);
    if (key == "foxholes") return whole(r.foxholes);
    if (key == "blobs") return whole(r.blobs);
    if (key == "floaters") return whole(r.floaters);
    if (key == "use_bitmap") return flag(r.use_bitmap);
    if (key == "arches") return flag(r.arches);
    if (key == "safe_surface") return flag(r.safe_surface);
    return std::nullopt;
}

std::optional<std::string> layout_text(const LayoutRecord& r, std::string_view key) {
    if (key == "id") return r.id.empty() ? std::nullopt : std::optional<std::string>(r.id);
    if (key == "display_name") {
        return r.display_name.empty() ? std::nullopt : std::optional<std::string>(r.display_name);
    }
    if (key == "island_mode") return r.island_mode;
    if (key == "family") return r.family;
    return std::nullopt;
}

}  // namespace zorps
