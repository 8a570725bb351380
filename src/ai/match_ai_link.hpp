#pragma once

#include "ai/ai_match_host.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class MatchController;

// The computer opponent's way into a match: each question of AiMatchHost answered from the
// match controller's public operations. Holds the controller weakly, so a match that ends
// mid-turn only makes alive() false.
class MatchAiLink final : public AiMatchHost {
public:
    explicit MatchAiLink(MatchController& controller);

    bool alive() const override;
    bool turn_is_active_for(const ZorpActor& zorp) const override;
    void begin_retreat() override;
    const PixelTerrain* terrain() const override;
    const Weapons& weapons() const override;
    double wind_force() const override;
    double gravity() const override;
    RandomSource& ai_random() override;
    std::vector<TargetChoice::Crate> crates() const override;
    bool can_use(int team_id, std::string_view weapon_id) const override;
    void set_aim_point(Vec2 world) override;
    void arm_homing_target(Vec2 world) override;
    void select_weapon(const std::string& weapon_id) override;
    void flash_banner(const std::string& text, double seconds, Color color) override;
    void focus_camera(ZorpActor& zorp, bool snap) override;
    void fire_ai_weapon(ZorpActor& zorp, const std::string& weapon_id, double charge) override;
    int turn_shots_left() const override;

private:
    NodeRef<MatchController> _mc;
    // Answers ai_random() once the match is gone, when no draw can matter any more.
    RandomNumberGenerator _after_match;
};

}  // namespace zorps
