#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/signal.hpp"
#include "sim/match/match_view.hpp"

namespace zorps {

class Button;
class Control;
class HSlider;
class Label;
class MatchController;
class PanelContainer;
class ProgressBar;
class ResultCard;
class TopBar;
class TouchControls;
class WeaponPanel;
class WindGauge;

// The interface over a running match, the screen layer "HUD" at depth 40, laid out on the
// 1280 x 720 interface canvas. It holds no match state: the match controller feeds its
// readouts through the operations below and answers its nine signals. It owns the weapon panel
// and the touch controls. Whether it takes the touch layout is decided once, when it first
// enters the tree, by the same test that shows the touch controls.
class MatchHUD : public CanvasLayer, public MatchView {
public:
    static constexpr int LAYER = 40;
    static constexpr double BANNER_FADE = 0.4;
    static constexpr int BANNER_SIZE = 34;
    static constexpr int BANNER_SIZE_LARGE = 48;
    static constexpr Color CLOCK_RED{1.0, 0.35, 0.25};
    static constexpr Color CLOCK_YELLOW{1.0, 0.95, 0.35};
    static constexpr Color RETREAT_COLOR{1.0, 0.45, 0.3};
    static constexpr double ZOOM_MIN = 0.38;
    static constexpr double ZOOM_MAX = 1.9;
    static constexpr const char* TOUCH_HELP = "MOVE / AIM \u00b7 stick \u00b7 JUMP \u00b7 FIRE \u00b7 zoom slider \u00b7 RECENTER";
    static constexpr const char* DESKTOP_HELP = "Scroll or -/= zoom \u00b7 edge / MMB / RMB pan \u00b7 move or fire recenters";

    MatchHUD();

    // Makes every match's view a HUD of its own: called once at start-up.
    static void register_view();
    // The HUD a match shows, or null.
    static MatchHUD* of(const MatchController& match);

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

    // --- readouts ---
    void update_match(const std::string& active_name, int seconds, double wind_force, const std::string& weapon_name,
                      const std::string& health_summary, bool retreat = false,
                      Color team_color = DEFAULT_TEAM_COLOR) override;
    void set_weapon_tip(const std::string& notes, const std::string& weapon_name = "") override;
    void set_map_theme_label(const std::string& text) override;
    void set_charge(double amount, bool visible = true) override;

    // --- controls, banner and cards ---
    void sync_zoom_controls(double amount) override;
    void set_strike_targeting(bool active, const std::string& weapon_name = "Air Strike") override;
    // Replaces the banner outright; it stands `seconds`, then fades over 0.4 s.
    void flash_banner(const std::string& text, double seconds = 1.6, Color color = BANNER_COLOR) override;
    void show_results(const std::string& title, const std::string& subtitle, bool victory,
                      const std::vector<std::string>& awards = {}) override;
    void show_elimination(const std::string& title, const std::string& subtitle) override;
    void hide_elimination() override;
    void bind_ammo_provider(AmmoProvider provider) override;
    void toggle_weapon_panel() override;
    void refresh_weapon_panel() override;

    // Whether the pointer at this window point rests on a control that keeps it from the map:
    // a button of any kind, a bar, a text field, the weapon panel or a control directly in it.
    bool is_pointer_over_blocking_ui(Vec2 window_point) const override;

    void enter_tree() override;
    void process(double dt) override;

    // --- what is shown ---
    bool touch_layout() const { return _touch_layout; }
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
    bool weapon_panel_open() const;
    const AmmoProvider& ammo_provider() const;
    const std::string& weapon_tip() const;
    // The active slot as shown ("RETREAT · " and the name in the retreat).
    const std::string& active_name() const;
    int seconds_left() const { return _seconds_left; }
    double wind_force() const { return _wind_force; }
    // The weapon name given, without the "Weapon: " caption.
    const std::string& weapon_text() const { return _weapon_text; }
    Color team_color() const { return _team_color; }
    const std::string& help_text() const;

    // --- the controls, for the match and its tests ---
    WeaponPanel* _weapons = nullptr;
    Control* root() const { return _root; }
    TopBar* top_bar() const { return _top_bar; }
    Label* clock_label() const { return _clock; }
    Label* active_label() const { return _active; }
    Label* weapon_label() const { return _weapon; }
    Label* map_label() const { return _map; }
    Label* health_label() const { return _health; }
    Label* help_label() const { return _help; }
    Label* tip_label() const { return _tip; }
    Label* banner_label() const { return _banner; }
    WindGauge* wind_gauge() const { return _wind; }
    Button* launcher() const { return _launcher; }
    Button* recenter_button() const { return _recenter; }
    Button* zoom_out_button() const { return _zoom_out; }
    Button* zoom_in_button() const { return _zoom_in; }
    HSlider* zoom_slider() const { return _slider; }
    Control* power_box() const { return _power_box; }
    ProgressBar* power_bar() const { return _power_bar; }
    Control* targeting_box() const { return _targeting_box; }
    Label* targeting_label() const { return _targeting_label; }
    ResultCard* result_card() const { return _card; }
    TouchControls* touch_controls() const { return _touch; }

private:
    void build();
    void apply_layout();
    void play_sfx(const char* key) const;

    bool _decided = false;
    bool _touch_layout = false;
    Control* _root = nullptr;
    TopBar* _top_bar = nullptr;
    Label* _clock = nullptr;
    Label* _active = nullptr;
    Label* _weapon = nullptr;
    Label* _map = nullptr;
    Label* _health = nullptr;
    Button* _launcher = nullptr;
    Button* _recenter = nullptr;
    Button* _zoom_out = nullptr;
    Button* _zoom_in = nullptr;
    HSlider* _slider = nullptr;
    bool _syncing = false;
    Control* _power_box = nullptr;
    ProgressBar* _power_bar = nullptr;
    WindGauge* _wind = nullptr;
    ResultCard* _card = nullptr;
    Label* _help = nullptr;
    std::string _default_help;
    Control* _targeting_box = nullptr;
    Label* _targeting_label = nullptr;
    Label* _banner = nullptr;
    Label* _tip = nullptr;
    TouchControls* _touch = nullptr;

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
    std::string _active_name;
    int _seconds_left = 0;
    double _wind_force = 0.0;
    std::string _weapon_text;
    Color _team_color = DEFAULT_TEAM_COLOR;
};

}  // namespace zorps
