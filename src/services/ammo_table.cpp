/*
 * Looks weapon counts up by a linear search over a vector, which keeps the entries in insertion
 * order. Reading JSON goes through `set`, so an id read twice would update its entry and not add a
 * second.
 */
#include "services/ammo_table.hpp"

#include "engine/core/log.hpp"
#include "services/record_json.hpp"

#include <algorithm>

namespace zorps {

namespace {

template <typename Entries>
auto find_entry(Entries& entries, std::string_view id) {
    return std::find_if(entries.begin(), entries.end(), [id](const auto& e) { return e.first == id; });
}

template <typename Json>
void read_table(const Json& j, AmmoTable& t) {
    t.entries.clear();
    if (!j.is_object()) {
        // Null counts as having no table and passes without a warning.
        if (!j.is_null()) engine_log(LogLevel::Warning, "weapons", "ammo table is not an object; left empty");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        int count = 0;
        if (!record_json::to_whole(it.value(), count)) {
            engine_log(LogLevel::Warning, "weapons", "ammo table: count of \"" + it.key() + "\" is not a number; skipped");
            continue;
        }
        t.set(it.key(), count);
    }
}

}  // namespace

bool AmmoTable::contains(std::string_view id) const { return find_entry(entries, id) != entries.end(); }

int AmmoTable::get(std::string_view id, int fallback) const {
    const auto it = find_entry(entries, id);
    return it == entries.end() ? fallback : it->second;
}

void AmmoTable::set(std::string_view id, int count) {
    const auto it = find_entry(entries, id);
    if (it == entries.end()) {
        entries.emplace_back(std::string(id), count);
    } else {
        it->second = count;
    }
}

bool AmmoTable::spend(std::string_view id, int fallback) {
    const int count = get(id, fallback);
    if (count == 0) return false;
    // A count of 3 becomes 2, while -1 succeeds with nothing written. A missing id with a fallback
    // of 2 is stored as 1, so from then on the table's own count is used.
    if (count > 0) set(id, count - 1);
    return true;
}

void to_json(nlohmann::ordered_json& j, const AmmoTable& t) {
    j = nlohmann::ordered_json::object();
    for (const auto& [id, count] : t.entries) j[id] = count;
}

void to_json(nlohmann::json& j, const AmmoTable& t) {
    nlohmann::ordered_json o;
    to_json(o, t);
    // A plain `json` object sorts its keys, so insertion order survives only in the ordered form;
    // a table read back from this one is in key order.
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, AmmoTable& t) { read_table(j, t); }
void from_json(const nlohmann::ordered_json& j, AmmoTable& t) { read_table(j, t); }

}  // namespace zorps
