#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"

namespace zorps {

// What the rules core asks of whatever shows a match to its players (the HUD): the readouts,
// the banner, the targeting box, the charge bar, the weapon panel and the cards of elimination
// and results. The view is made by a maker its own layer registers (MadeFace<MatchView>::set_maker)
// and steers the match through the match's public operations; the core never learns what it is.
// Every operation only shows: none may change the match.
class MatchView {
public:
    static constexpr Color BANNER_COLOR{1.0, 0.95, 0.35};
    static constexpr Color DEFAULT_TEAM_COLOR{0.85, 1.0, 0.75};
    // The ammo left of a weapon for the active team, as the weapon panel shows it.
    using AmmoProvider = std::function<int(const std::string&)>;

    virtual ~MatchView() = default;

    virtual void update_match(const std::string& active_name, int seconds, double wind_force,
                              const std::string& weapon_name, const std::string& health_summary, bool retreat = false,
                              Color team_color = DEFAULT_TEAM_COLOR) = 0;
    virtual void set_weapon_tip(const std::string& notes, const std::string& weapon_name = "") = 0;
    virtual void set_map_theme_label(const std::string& text) = 0;
    virtual void set_charge(double amount, bool visible = true) = 0;
    virtual void sync_zoom_controls(double amount) = 0;
    virtual void set_strike_targeting(bool active, const std::string& weapon_name = "Air Strike") = 0;
    // Replaces the banner outright; it stands `seconds`, then fades.
    virtual void flash_banner(const std::string& text, double seconds = 1.6, Color color = BANNER_COLOR) = 0;
    virtual void show_results(const std::string& title, const std::string& subtitle, bool victory,
                              const std::vector<std::string>& awards = {}) = 0;
    virtual void show_elimination(const std::string& title, const std::string& subtitle) = 0;
    virtual void hide_elimination() = 0;
    virtual void bind_ammo_provider(AmmoProvider provider) = 0;
    virtual void toggle_weapon_panel() = 0;
    // Shows the ammo anew when the weapon panel is open.
    virtual void refresh_weapon_panel() = 0;
    // Whether the pointer at this window point rests on a control that keeps it from the map.
    virtual bool is_pointer_over_blocking_ui(Vec2 window_point) const = 0;
};

}  // namespace zorps
