#pragma once

#include <functional>
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/signal.hpp"

namespace zorps {

// The HUD over a match: screen-space layer "HUD", ordered 40. It shows the banner line and a
// plain top bar (active creature, clock, weapon, wind, map label), and keeps what the match
// tells it (charge, targeting, weapon tip).
class MatchHUD : public CanvasLayer {
public:
    static constexpr int LAYER = 40;
    static constexpr double BANNER_FADE = 0.4;
    static constexpr int BANNER_SIZE = 34;
    static constexpr int BANNER_SIZE_LARGE = 48;
    static constexpr Color BANNER_COLOR{1.0, 0.95, 0.35};

    using AmmoProvider = std::function<int(const std::string&)>;

    MatchHUD();

    // --- signals ---
    Signal<const std::string&> weapon_selected;
    Signal<Vec2> reticle_moved;
    Signal<> focus_zorp_pressed;
    Signal<double> zoom_requested;
    Signal<double> zoom_slider_changed;
    Signal<> cancel_strike_pressed;
    Signal<> results_continue_pressed;
    Signal<> elimination_watch_pressed;
    Signal<> elimination_leave_pressed;

    // --- operations ---
    // The one banner line; the latest call wins. Shown for `seconds`, then fades out.
    void flash_banner(const std::string& text, double seconds = 1.6, Color color = BANNER_COLOR);
    void set_charge(double amount, bool visible = true);
    void set_map_theme_label(const std::string& text);
    void set_strike_targeting(bool active, const std::string& weapon_name = "Air Strike");
    void sync_zoom_controls(double amount);
    void toggle_weapon_panel();
    // The kind of control under a screen point, for the match's pointer test. The top bar and
    // the banner take no pointer, so this HUD answers NONE everywhere.
    enum class PointerControl { NONE, BUTTON, PROGRESS_BAR, LINE_EDIT, WEAPON_PANEL, WEAPON_PANEL_ENTRY, OTHER };
    virtual PointerControl control_at(Vec2 screen) const;
    void bind_ammo_provider(AmmoProvider provider);
    void set_weapon_tip(const std::string& notes, const std::string& weapon_name = "");
    void update_match(const std::string& active_name, int seconds_left, double wind_force,
                      const std::string& weapon_text, const std::string& team_health, bool retreat = false,
                      Color team_color = colors::WHITE);

    void process(double dt) override;

    // --- what is shown ---
    const std::string& banner_text() const { return _banner_text; }
    Color banner_color() const { return _banner_color; }
    double banner_seconds() const { return _banner_seconds; }
    int banner_font_size() const { return _banner_size; }
    // Opacity of the banner now: 1 while it stands, falling to 0 over the fade.
    double banner_alpha() const;
    const std::string& map_theme_label() const { return _map_label; }
    double charge() const { return _charge; }
    bool charge_visible() const { return _charge_visible; }
    bool strike_targeting() const { return _targeting; }
    const std::string& targeting_name() const { return _targeting_name; }
    double zoom_control() const { return _zoom; }
    bool weapon_panel_open() const { return _panel_open; }
    const AmmoProvider& ammo_provider() const { return _ammo; }
    const std::string& weapon_tip() const { return _tip; }
    const std::string& active_name() const { return _active_name; }
    int seconds_left() const { return _seconds_left; }
    double wind_force() const { return _wind_force; }
    const std::string& weapon_text() const { return _weapon_text; }
    Color team_color() const { return _team_color; }

private:
    class Banner;
    class TopBar;

    Banner* _banner = nullptr;
    TopBar* _top_bar = nullptr;
    std::string _banner_text;
    Color _banner_color = BANNER_COLOR;
    double _banner_seconds = 0.0;
    double _banner_left = 0.0;
    double _banner_fade_left = 0.0;
    int _banner_size = BANNER_SIZE;
    std::string _map_label;
    double _charge = 0.0;
    bool _charge_visible = false;
    bool _targeting = false;
    std::string _targeting_name;
    double _zoom = 1.06;
    bool _panel_open = false;
    AmmoProvider _ammo;
    std::string _tip;
    std::string _active_name;
    int _seconds_left = 0;
    double _wind_force = 0.0;
    std::string _weapon_text;
    Color _team_color = colors::WHITE;
};

}  // namespace zorps
