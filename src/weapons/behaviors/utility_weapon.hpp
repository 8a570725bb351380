#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

class ZorpTool;

// The weapons that give the firer a tool instead of a shot: each id makes its tool and hands it
// to the match, which sets it up; the girder starts the match's placement preview instead, and
// the warp teleports. The tool then keeps the turn going until it ends it.
class UtilityWeapon : public WeaponBehavior {
public:
    using ToolFactory = std::unique_ptr<ZorpTool> (*)();
    struct ToolRow {
        std::string_view weapon_id;
        ToolFactory make;
    };
    // Weapon id -> the tool it attaches. "scaffold" and "mitosis_warp" are handled before it.
    static const std::vector<ToolRow> TOOL_SCRIPTS;

    explicit UtilityWeapon(WeaponRecord record) : weapon(std::move(record)) {}

    bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) override;
    std::string_view behavior_name() const override { return "UtilityWeapon"; }

    // A new tool for the weapon id, null for an id without one.
    static std::unique_ptr<ZorpTool> make_tool(std::string_view weapon_id);

    WeaponRecord weapon;
};

}  // namespace zorps
