/*
 * Passes the computer opponent's questions and orders on to the match controller, which it holds
 * by a weak reference. Methods that need the controller fetch it afresh and test it for null,
 * because the match may end between two calls; a query then gives a neutral answer and an order
 * does nothing. The answers are read from the match at each call, so none of them goes stale here.
 */
#include "ai/match_ai_link.hpp"

#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/match/match_view.hpp"

namespace zorps {

MatchAiLink::MatchAiLink(MatchController& controller) : _mc(&controller) {}

bool MatchAiLink::alive() const { return static_cast<bool>(_mc); }

bool MatchAiLink::turn_is_active_for(const ZorpActor& zorp) const {
    const MatchController* mc = _mc.get();
    const TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
    // A null active zorp cannot equal the address of a reference, so it needs no test of its own.
    return tm != nullptr && tm->state == TurnMachine::State::ACTIVE && tm->active_zorp.get() == &zorp;
}

void MatchAiLink::begin_retreat() {
    if (MatchController* mc = _mc.get())
        if (TurnMachine* tm = mc->turn_machine()) tm->begin_retreat();
}

// Null when the match is gone or has no terrain. GroundProbes accepts that null, but RehearsedAim
// takes a reference, so test the pointer before building one.
const PixelTerrain* MatchAiLink::terrain() const {
    const MatchController* mc = _mc.get();
    return mc != nullptr ? mc->terrain() : nullptr;
}

// The match's own table comes first, then the service's. The built-in one is static so that the
// reference returned as a last resort stays valid after the match has gone.
const Weapons& MatchAiLink::weapons() const {
    static const Weapons built_in;
    const MatchController* mc = _mc.get();
    if (mc == nullptr) return built_in;
    if (const Weapons* w = mc->weapon_runtime().weapons) return *w;
    if (const Weapons* w = services::weapons(*mc)) return *w;
    return built_in;
}

double MatchAiLink::wind_force() const {
    const MatchController* mc = _mc.get();
    const WindService* wind = mc != nullptr ? mc->wind() : nullptr;
    return wind != nullptr ? wind->wind_force() : 0.0;
}

double MatchAiLink::gravity() const { return ZorpActor::GRAVITY; }

RandomSource& MatchAiLink::ai_random() {
    MatchController* mc = _mc.get();
    return mc != nullptr ? mc->gameplay_random() : _after_match;
}

std::vector<TargetChoice::Crate> MatchAiLink::crates() const {
    std::vector<TargetChoice::Crate> out;
    const MatchController* mc = _mc.get();
    if (mc == nullptr || mc->tree() == nullptr) return out;
    for (SupplyCrate* c : mc->tree()->nodes_in_group_as<SupplyCrate>("crates")) {
        // A crate queued for deletion can still be listed in the group, and must not be offered as
        // a target.
        if (c->is_queued_for_deletion()) continue;
        // Filled by position, so the order has to follow the fields of TargetChoice::Crate.
        out.push_back({c->global_position(), static_cast<int>(c->crate_type), c->allowed_team_id, c->water_line_y,
                       c->is_physically_busy()});
    }
    return out;
}

bool MatchAiLink::can_use(int team_id, std::string_view weapon_id) const {
    const MatchController* mc = _mc.get();
    return mc != nullptr && mc->weapon_runtime().can_use(team_id, weapon_id);
}

void MatchAiLink::set_aim_point(Vec2 world) {
    if (MatchController* mc = _mc.get()) mc->set_aim_reticle_world(world);
}

void MatchAiLink::arm_homing_target(Vec2 world) {
    if (MatchController* mc = _mc.get()) mc->arm_homing_target(world);
}

void MatchAiLink::select_weapon(const std::string& weapon_id) {
    MatchController* mc = _mc.get();
    if (mc == nullptr) return;
    mc->set_selected_weapon_id(weapon_id);
    mc->show_weapon_tip(weapon_id);
}

void MatchAiLink::flash_banner(const std::string& text, double seconds, Color color) {
    MatchController* mc = _mc.get();
    if (MatchView* view = mc != nullptr ? mc->view() : nullptr) view->flash_banner(text, seconds, color);
}

void MatchAiLink::focus_camera(ZorpActor& zorp, bool snap) {
    MatchController* mc = _mc.get();
    CameraFX* cam = mc != nullptr ? mc->camera() : nullptr;
    if (cam == nullptr) return;
    // Edge scrolling stays off after this call; nothing in this class turns it on again.
    cam->edge_scroll_enabled = false;
    cam->follow(&zorp, 1.14, CameraFX::FollowMode::FULL, snap);
}

void MatchAiLink::fire_ai_weapon(ZorpActor& zorp, const std::string& weapon_id, double charge) {
    if (MatchController* mc = _mc.get()) mc->fire_ai_weapon(&zorp, weapon_id, charge);
}

int MatchAiLink::turn_shots_left() const {
    const MatchController* mc = _mc.get();
    return mc != nullptr ? mc->turn_shots_left() : 0;
}

}  // namespace zorps
