/*
 * Turns a weapon id into a tool through one table and hands the result to the host with the firer
 * and the record. The warp and the girder are dealt with first, because neither has a row there.
 * An id without a row makes fire() report false.
 */
#include "weapons/behaviors/utility_weapon.hpp"

#include <algorithm>

#include "sim/tools/cytokine_jet.hpp"
#include "sim/tools/elastic_pilus.hpp"
#include "sim/tools/enzyme_torch.hpp"
#include "sim/tools/flamethrower_tool.hpp"
#include "sim/tools/pilus_rope.hpp"
#include "sim/tools/ribosome_drill.hpp"
#include "sim/tools/sporechute.hpp"
#include "weapons/weapon_host.hpp"

namespace zorps {

namespace {
// Gives the table one function signature for all tools: std::make_unique itself returns a pointer
// to the exact type, which does not match ToolFactory.
template <typename T>
std::unique_ptr<ZorpTool> make() {
    return std::make_unique<T>();
}
}  // namespace

const std::vector<UtilityWeapon::ToolRow> UtilityWeapon::TOOL_SCRIPTS = {
    {"pilus_rope", &make<PilusRope>},       {"elastic_pilus", &make<ElasticPilus>},
    {"sporechute", &make<Sporechute>},      {"cytokine_jet", &make<CytokineJet>},
    {"enzyme_torch", &make<EnzymeTorch>},   {"ribosome_drill", &make<RibosomeDrill>},
    {"flamethrower", &make<FlamethrowerTool>},
};

std::unique_ptr<ZorpTool> UtilityWeapon::make_tool(std::string_view weapon_id) {
    const auto it = std::find_if(TOOL_SCRIPTS.begin(), TOOL_SCRIPTS.end(),
                                 [&](const ToolRow& r) { return r.weapon_id == weapon_id; });
    return it == TOOL_SCRIPTS.end() ? nullptr : it->make();
}

bool UtilityWeapon::fire(ZorpActor& zorp, double /*power*/, Vec2 /*aim_dir*/, WeaponHost& match_controller) {
    // The host's answer is passed on, so a refused teleport counts as not fired.
    if (weapon.id == "mitosis_warp") return match_controller.perform_teleport(zorp);
    if (weapon.id == "scaffold") {
        // Selecting the girder normally attached its preview already; firing it again changes nothing.
        if (match_controller.active_tool() == nullptr) match_controller.begin_girder_placement();
        return true;
    }
    std::unique_ptr<ZorpTool> tool = make_tool(weapon.id);
    if (!tool) return false;
    // The host owns the tool from here on.
    match_controller.activate_tool(std::move(tool), zorp, weapon);
    return true;
}

}  // namespace zorps
