#pragma once

#include "engine/scene/node.hpp"
#include "services/scheme_record.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorps {

class Weapons;

// The catalogue of schemes: the five built-ins, then the custom ones the scheme editor inserts.
// Built-in ammo tables come from the weapon catalogue, so it must exist first.
class Schemes : public Node {
public:
    static constexpr const char* NAME = "Schemes";
    static constexpr std::string_view FALLBACK_ID = "intermediate";

    // Makes the built-ins from `weapons`; the service node is named "Schemes".
    explicit Schemes(const Weapons& weapons);

    // A deep copy; the "intermediate" scheme for an id not in the catalogue.
    SchemeRecord get_scheme(std::string_view id) const;
    std::vector<std::string> list_ids() const;
    bool has_scheme(std::string_view id) const;

    // Puts `scheme` under `id`, replacing an entry of that id in place, else appending it.
    void set_scheme(std::string_view id, SchemeRecord scheme);

    // Id -> scheme, in insertion order.
    const std::vector<std::pair<std::string, SchemeRecord>>& schemes() const { return _schemes; }

private:
    const SchemeRecord* _find(std::string_view id) const;

    std::vector<std::pair<std::string, SchemeRecord>> _schemes;
};

}  // namespace zorps
