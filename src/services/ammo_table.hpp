#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorps {

// Weapon id -> uses left: any negative count is unlimited, 0 none, n > 0 that many.
// Entries keep their insertion order (the catalogue's registration order for built tables).
struct AmmoTable {
    std::vector<std::pair<std::string, int>> entries;

    static bool is_unlimited(int count) { return count < 0; }

    bool contains(std::string_view id) const;
    // The count of `id`; `fallback` (the weapon's `default_ammo`) when the table lacks it.
    int get(std::string_view id, int fallback) const;
    // Replaces the count of `id`, or appends it.
    void set(std::string_view id, int count);
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }

    // One use: false (nothing changed) when the count is 0; a positive count loses one, an
    // unlimited one stays. A missing id starts from `fallback`.
    bool spend(std::string_view id, int fallback);

    bool operator==(const AmmoTable&) const = default;
};

void to_json(nlohmann::ordered_json& j, const AmmoTable& t);
void to_json(nlohmann::json& j, const AmmoTable& t);
// An object of id -> whole number; other values are logged and skipped.
void from_json(const nlohmann::json& j, AmmoTable& t);
void from_json(const nlohmann::ordered_json& j, AmmoTable& t);

}  // namespace zorps
