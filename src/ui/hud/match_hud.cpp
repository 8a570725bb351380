/*
 * Builds the match HUD and keeps it current. The constructor creates the fixed controls,
 * enter_tree() adds once what needs a tree or a match, and apply_layout() places the controls
 * again whenever the visible area changes. State flows in through update_match() and the setters,
 * which write it to labels, bars and boxes; the player's choices flow out as signals, which
 * register_view() connects to the match. The weapon panel, targeting box, banner and card share
 * the screen, so showing one may hide another. process() only ages the banner.
 */
#include "ui/hud/match_hud.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "engine/core/strings.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"
#include "ui/hud/hud_theme.hpp"
#include "ui/hud/local_player_input.hpp"
#include "ui/hud/name_plates.hpp"
#include "ui/hud/result_card.hpp"
#include "ui/hud/touch_controls.hpp"
#include "ui/hud/top_bar.hpp"
#include "ui/hud/touch_platform.hpp"
#include "ui/hud/wind_gauge.hpp"
#include "ui/zorps_theme.hpp"
#include "weapons/weapon_panel.hpp"

namespace zorps {

namespace {

constexpr double BAR_Y = 8.0;
constexpr double BAR_H = 64.0;
// 8 + 64 + 8 = 80, the first row under the bar, with the gap above the bar repeated.
constexpr double UNDER_BAR = BAR_Y + BAR_H + 8.0;
// build() repeats this size, and the widths 880 and 670 below, as plain numbers. Changing only one
// side would leave the box or banner off centre, or the tip away from the wind gauge.
constexpr Vec2 TARGETING_SIZE{440.0, 86.0};
constexpr double BANNER_W = 880.0;
constexpr double TIP_W = 670.0;
constexpr Color TIP_COLOR{0.75, 1.0, 0.7, 1.0};
constexpr Vec2 POWER_SIZE{440.0, 42.0};

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string lower(std::string s) {
    // std::tolower is undefined for a negative char other than EOF, and UTF-8 bytes can be
    // negative where char is signed; hence the cast, here and in upper().
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

Label* label(Control& parent, const char* name, int size, double min_w = 0.0) {
    auto* l = parent.emplace_child<Label>("", name);
    l->add_theme_font_size_override("font_size", size);
    l->set_vertical_alignment(VAlign::CENTER);
    if (min_w > 0.0) l->set_custom_minimum_size({min_w, 0.0});
    return l;
}

// The text doubles as the node's name. With no focus mode, keyboard and pad focus does not rest on
// these buttons, unlike the launcher, which takes it.
Button* pointer_button(Control& parent, const char* text, Vec2 size) {
    auto* b = parent.emplace_child<Button>(text, text);
    b->set_focus_mode(FocusMode::NONE);
    b->set_size(size);
    b->set_custom_minimum_size(size);
    return b;
}

}  // namespace

// Builds before the node is in a tree, so nothing in build() may rely on tree(); the first layout
// uses the fallback canvas in apply_layout().
MatchHUD::MatchHUD() : CanvasLayer("HUD", LAYER) { build(); }

// Creation order matters: siblings made later lie above earlier ones, and the z indices lift the
// touch controls (10) and the card (20) over the rest. The pointers kept in members refer to nodes
// the tree holds, and handle() ties each connection to this HUD.
void MatchHUD::build() {
    _root = emplace_child<Control>("Root");
    // The root covers the whole view, so it must ignore the mouse; otherwise a click on the bare
    // map would land on it.
    _root->set_mouse_filter(MouseFilter::IGNORE);
    _root->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    _root->set_theme(HudTheme::make());

    // Top bar: clock, active creature, weapon, map and team health, left to right.
    _top_bar = _root->emplace_child<TopBar>();
    _top_bar->add_theme_stylebox_override("panel", HudTheme::plate({0.35, 0.7, 0.4, 0.6}, 14.0, {0.02, 0.05, 0.03, 0.78}));
    _clock = _top_bar->clock();
    _active = _top_bar->active();
    _weapon = _top_bar->weapon();
    _map = _top_bar->map();
    _health = _top_bar->health();

    _launcher = _root->emplace_child<Button>("WEAPONS", "Weapons");
    _launcher->set_focus_mode(FocusMode::ALL);
    _launcher->add_theme_font_size_override("font_size", 22);
    _launcher->set_tooltip_text("Open weapon panel \u2014 current: ");
    _launcher->pressed.connect(handle(), [this] { toggle_weapon_panel(); });

    _recenter = pointer_button(*_root, "RECENTER", {140.0, 52.0});
    _recenter->pressed.connect(handle(), [this] {
        play_sfx("ui_click");
        focus_zorp_pressed.emit();
    });
    _zoom_out = pointer_button(*_root, "\u2212", {66.0, 48.0});
    _zoom_out->add_theme_font_size_override("font_size", 26);
    _zoom_out->set_tooltip_text("Zoom out (\u2212 / keyboard -)");
    _zoom_out->pressed.connect(handle(), [this] {
        play_sfx("ui_click");
        zoom_requested.emit(-1.0);
    });
    _zoom_in = pointer_button(*_root, "+", {66.0, 48.0});
    _zoom_in->add_theme_font_size_override("font_size", 26);
    _zoom_in->set_tooltip_text("Zoom in (+ / keyboard =)");
    _zoom_in->pressed.connect(handle(), [this] {
        play_sfx("ui_click");
        zoom_requested.emit(1.0);
    });

    // POWER: a caption over an amber bar, shown only while a shot charges. The box is a fixed
    // 440 x 42 whatever the font, and the pointer on any part of it rests on the interface.
    auto* power = _root->emplace_child<Panel>("Power");
    power->set_mouse_filter(MouseFilter::PASS);
    power->add_theme_stylebox_override("panel", HudTheme::plate({0.9, 0.7, 0.25, 0.7}, 8.0));
    power->set_custom_minimum_size(POWER_SIZE);
    power->set_size(POWER_SIZE);
    auto* caption = label(*power, "Caption", 12);
    caption->set_text("POWER");
    caption->set_horizontal_alignment(HAlign::CENTER);
    caption->set_position({0.0, 3.0});
    caption->set_size({POWER_SIZE.x, 16.0});
    _power_bar = power->emplace_child<ProgressBar>("Bar");
    _power_bar->set_mouse_filter(MouseFilter::PASS);
    _power_bar->set_show_percentage(false);
    _power_bar->set_min(0.0);
    _power_bar->set_max(1.0);
    _power_bar->set_step(0.0);
    _power_bar->set_custom_minimum_size({400.0, 16.0});
    // (440 - 400) / 2 = 20 across and 42 - 16 - 6 = 20 down, which clears the caption ending at 3
    // + 16 = 19.
    _power_bar->set_position({(POWER_SIZE.x - 400.0) * 0.5, POWER_SIZE.y - 16.0 - 6.0});
    _power_bar->set_size({400.0, 16.0});
    _power_box = power;
    power->hide();

    _wind = _root->emplace_child<WindGauge>();
    _wind->set_size(WindGauge::SIZE);

    _card = _root->emplace_child<ResultCard>();
    _card->set_z_index(20);
    _card->continue_button()->pressed.connect(handle(), [this] {
        play_sfx("ui_click");
        results_continue_pressed.emit();
    });
    _card->watch_button()->pressed.connect(handle(), [this] {
        play_sfx("ui_click");
        elimination_watch_pressed.emit();
    });
    _card->leave_button()->pressed.connect(handle(), [this] {
        play_sfx("ui_click");
        elimination_leave_pressed.emit();
    });

    _help = label(*_root, "Help", 13);
    _help->add_theme_color_override("font_color", colors::WHITE.with_alpha(0.75));

    // Targeting: what to do while a point on the map is picked, with a way back.
    auto* box = _root->emplace_child<PanelContainer>("Targeting");
    box->add_theme_stylebox_override("panel", HudTheme::plate(HudTheme::AMBER, 10.0));
    box->set_custom_minimum_size({440.0, 86.0});
    auto* col = box->emplace_child<VBoxContainer>("Column");
    col->add_theme_constant_override("separation", 6.0);
    _targeting_label = label(*col, "Label", 15);
    _targeting_label->set_horizontal_alignment(HAlign::CENTER);
    auto* buttons = col->emplace_child<HBoxContainer>("Buttons");
    buttons->set_alignment(BoxContainer::Alignment::CENTER);
    buttons->add_theme_constant_override("separation", 12.0);
    auto* t_recenter = pointer_button(*buttons, "RECENTER", {140.0, 34.0});
    t_recenter->add_theme_font_size_override("font_size", 15);
    t_recenter->pressed.connect(handle(), [this] { focus_zorp_pressed.emit(); });
    auto* t_cancel = pointer_button(*buttons, "CANCEL", {110.0, 34.0});
    t_cancel->add_theme_font_size_override("font_size", 15);
    t_cancel->pressed.connect(handle(), [this] { cancel_strike_pressed.emit(); });
    _targeting_box = box;
    box->hide();

    _banner = label(*_root, "Banner", BANNER_SIZE);
    _banner->set_horizontal_alignment(HAlign::CENTER);
    _banner->set_custom_minimum_size({880.0, 0.0});
    _banner->set_size({880.0, 0.0});
    _banner->add_theme_color_override("font_shadow_color", {0.0, 0.0, 0.0, 0.85});
    _banner->add_theme_constant_override("shadow_offset_x", 4.0);
    _banner->add_theme_constant_override("shadow_offset_y", 4.0);
    _banner->hide();

    _tip = label(*_root, "Tip", 15);
    _tip->add_theme_color_override("font_color", TIP_COLOR);
    _tip->set_horizontal_alignment(HAlign::RIGHT);
    _tip->set_custom_minimum_size({670.0, 0.0});
    _tip->set_size({670.0, 0.0});

    _weapons = _root->emplace_child<WeaponPanel>();
    _weapons->hide();
    _weapons->weapon_selected.connect(handle(), [this](const std::string& id) {
        // Hidden before the signal goes out, so handlers find the panel already closed.
        _weapons->hide();
        play_sfx("ui_whoosh");
        weapon_selected.emit(id);
    });

    _touch = _root->emplace_child<TouchControls>();
    _touch->set_z_index(10);
    _touch->reticle_stick.connect(handle(), [this](Vec2 v) { reticle_moved.emit(v); });

    apply_layout();
}

void MatchHUD::enter_tree() {
    CanvasLayer::enter_tree();
    // Entering the tree a second time must not add a second input node, set of name plates, slider
    // or connection.
    if (_decided) return;
    _decided = true;
    GuiSystem::of(*tree()).visible_area_changed.connect(handle(), [this] { apply_layout(); });
    // The HUD of a match brings this machine's player: its keys, pad and touch steer the teams
    // the match lets it steer.
    if (auto* match = dynamic_cast<MatchController*>(parent())) {
        emplace_child<LocalPlayerInput>()->setup(match);
        emplace_child<NamePlates>(match);
        // A shot spends stock: an open panel shows what is left.
        match->events.shot_fired.connect(handle(), [this](ZorpActor*, const std::string&, double) {
            if (weapon_panel_open()) _weapons->refresh_ammo();
        });
    }
    // Asked here rather than in build() because detection needs the tree. Only the touch layout
    // gets a slider, so _slider stays null elsewhere and its users test it.
    _touch_layout = TouchPlatform::detect(tree());
    if (_touch_layout) {
        _slider = _root->emplace_child<HSlider>("ZoomSlider");
        _slider->set_focus_mode(FocusMode::NONE);
        _slider->set_min(ZOOM_MIN);
        _slider->set_max(ZOOM_MAX);
        _slider->set_step(0.02);
        // Set without a signal, so the starting value does not ask the match for a zoom.
        _slider->set_value_no_signal(1.06);
        _slider->set_tooltip_text("Zoom \u2014 drag left to see farther");
        _slider->value_changed.connect(handle(), [this](double v) {
            if (!_syncing) zoom_slider_changed.emit(v);
        });
        // Keep the slider under the panel and the card, in the order of the controls above it.
        _root->move_child(_slider, static_cast<std::size_t>(_zoom_in->index_in_parent() + 1));
    }
    apply_layout();
}

// Computes the positions afresh from the visible area, so it can be repeated after any change.
// Outside a tree it assumes a 1280 x 720 canvas.
void MatchHUD::apply_layout() {
    // The canvas's places, kept to the edges of the area the window shows: on a window of
    // another shape than the canvas the bar stays at the top and the bottom row at the bottom.
    const Rect2 v = is_inside_tree() ? GuiSystem::of(*tree()).visible_rect() : Rect2{{0.0, 0.0}, {1280.0, 720.0}};
    const double left = v.position.x, top = v.position.y, right = v.end().x, bottom = v.end().y;
    const double mid = v.center().x;
    const auto at_top = [&](double x, double y) { return Vec2{left + x, top + y}; };
    // y is given on the 720-high canvas and keeps its distance from the bottom: 690 means 30 above
    // it, which is 690 on a 720-high area and 870 when the bottom is at 900.
    const auto at_bottom = [&](double x, double y) { return Vec2{left + x, bottom - (720.0 - y)}; };

    _top_bar->set_position(at_top(10.0, BAR_Y));
    _top_bar->set_width(v.size.x - 20.0);
    _wind->set_position({right - 10.0 - WindGauge::SIZE.x, top + UNDER_BAR});
    _tip->set_position({right - 10.0 - WindGauge::SIZE.x - 12.0 - TIP_W, top + UNDER_BAR + 2.0});
    _weapons->set_position(at_top(16.0, UNDER_BAR));
    _power_box->set_position({mid - POWER_SIZE.x * 0.5, bottom - POWER_SIZE.y - 56.0});

    const bool t = _touch_layout;
    // The touch layout's button row and slider take the band under the bar: the targeting box
    // and the banner sit below them there.
    _targeting_box->set_position({mid - TARGETING_SIZE.x * 0.5, top + (t ? 212.0 : UNDER_BAR)});
    // On touch the slider ends at 110 + 56 + 36 = 202, the box runs from 212 to 212 + 86 = 298,
    // and the banner starts there. On desktop the box ends at 80 + 86 = 166, just above the banner
    // at 170.
    _banner->set_position({mid - BANNER_W * 0.5, top + (t ? 298.0 : 170.0)});
    _default_help = t ? TOUCH_HELP : DESKTOP_HELP;
    // While targeting is on, the help line belongs to it; set_strike_targeting() puts
    // _default_help back when it ends.
    if (!_targeting) _help->set_text(_default_help);
    _help->set_position(t ? at_top(16.0, 78.0) : at_bottom(16.0, 690.0));
    _launcher->set_position(t ? at_top(16.0, 110.0) : at_bottom(16.0, 520.0));
    const Vec2 launcher_size = t ? Vec2{150.0, 64.0} : Vec2{140.0, 72.0};
    _launcher->set_custom_minimum_size(launcher_size);
    _launcher->set_size(launcher_size);
    const Vec2 recenter_at = t ? at_top(176.0, 110.0) : at_bottom(16.0, 440.0);
    const Vec2 recenter_size = t ? Vec2{140.0, 48.0} : Vec2{140.0, 52.0};
    _recenter->set_position(recenter_at);
    _recenter->set_custom_minimum_size(recenter_size);
    _recenter->set_size(recenter_size);
    // The zoom buttons follow RECENTER, 8 units apart: with left at 0 the desktop places are 16 +
    // 140 + 8 = 164 and 164 + 74 = 238, where 74 is a 66-wide button and a gap of 8.
    const double zoom_x = recenter_at.x + recenter_size.x + 8.0;
    _zoom_out->set_position({zoom_x, recenter_at.y});
    _zoom_in->set_position({zoom_x + 74.0, recenter_at.y});
    if (_slider) {
        _slider->set_position({recenter_at.x, recenter_at.y + 56.0});
        _slider->set_custom_minimum_size({220.0, 36.0});
        _slider->set_size({220.0, 36.0});
    }
}

void MatchHUD::play_sfx(const char* key) const {
    if (AudioBus* audio = services::audio_bus(*this)) audio->play_sfx(key);
}

// --- readouts ----------------------------------------------------------------------------------

void MatchHUD::update_match(const std::string& active_name, int seconds, double wind_force,
                            const std::string& weapon_name, const std::string& health_summary, bool retreat,
                            Color team_color) {
    // Pads to two digits, 7 becoming 07. Sixteen bytes hold any 32-bit int: at most 11 characters
    // and the terminator.
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d", seconds);
    _top_bar->set_clock(clock);
    // Red in the last five seconds, and for the whole retreat whatever the time.
    _clock->add_theme_color_override("font_color", seconds <= 5 || retreat ? CLOCK_RED : CLOCK_YELLOW);

    _active_name = retreat ? "RETREAT \u00b7 " + active_name : active_name;
    _top_bar->set_active(_active_name);
    // Moves each channel a quarter of the way to white, so a dark team colour is easier to read on
    // the dark plate: 0.2 becomes 0.2 + 0.8 * 0.25 = 0.4, and 1 stays 1. Alpha is set to 1
    // whatever the team's is.
    const Color light{team_color.r + (1.0 - team_color.r) * 0.25, team_color.g + (1.0 - team_color.g) * 0.25,
                      team_color.b + (1.0 - team_color.b) * 0.25, 1.0};
    _active->add_theme_color_override("font_color", retreat ? RETREAT_COLOR : light);

    _top_bar->set_weapon("Weapon: " + weapon_name);
    _launcher->set_tooltip_text("Open weapon panel \u2014 current: " + weapon_name);
    _top_bar->set_health(health_summary);
    _wind->set_wind(wind_force);

    _seconds_left = seconds;
    _wind_force = wind_force;
    _weapon_text = weapon_name;
    _team_color = team_color;
}

void MatchHUD::set_weapon_tip(const std::string& notes, const std::string& weapon_name) {
    // Notes of nothing but blanks clear the tip, even when a weapon name is given.
    const std::string n = trim_whitespace(notes);
    if (n.empty()) _tip->set_text("");
    else _tip->set_text(weapon_name.empty() ? n : weapon_name + " \u2014 " + n);
}

void MatchHUD::set_map_theme_label(const std::string& text) {
    _map_label = text;
    _top_bar->set_map(text);
}

void MatchHUD::set_charge(double amount, bool visible) {
    // The finite test comes first because std::clamp lets NaN through. Infinity gives 0 as well,
    // not a full bar.
    _charge = std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0;
    _charge_visible = visible;
    _power_bar->set_value(_charge);
    _power_box->set_visible(visible);
}

// --- controls, banner, cards -------------------------------------------------------------------

void MatchHUD::sync_zoom_controls(double amount) {
    if (_slider == nullptr) return;
    // Setting the value raises value_changed; the flag keeps that from going back to the match as
    // a new zoom request. The clamp holds the slider at its end when the amount lies outside its
    // range.
    _syncing = true;
    _slider->set_value(std::clamp(amount, ZOOM_MIN, ZOOM_MAX));
    _syncing = false;
}

// Switches box, tip and help line together. The box and help text follow the weapon's name:
// lower-cased, it is searched for "homing", then "earthquake", and a name with neither gets the
// strike wording, so renaming a weapon can change its instructions.
void MatchHUD::set_strike_targeting(bool active, const std::string& weapon_name) {
    _targeting = active;
    _targeting_name = active ? weapon_name : std::string();
    _targeting_box->set_visible(active);
    // The box names the weapon where the tip line runs.
    _tip->set_visible(!active);
    if (!active) {
        _help->set_text(_default_help);
        return;
    }
    const std::string kind = lower(weapon_name);
    const std::string name = upper(weapon_name);
    if (kind.find("homing") != std::string::npos) {
        _targeting_label->set_text(name + " \u2014 pan, click to lock target");
        _help->set_text("HOMING \u00b7 click target \u00b7 then aim & hold FIRE \u00b7 click again to move mark \u00b7 Esc / CANCEL");
    } else if (kind.find("earthquake") != std::string::npos) {
        _targeting_label->set_text(name + " \u2014 pan to scout, click / FIRE to shake");
        _help->set_text("EARTHQUAKE \u00b7 pan freely \u00b7 check your zorps \u00b7 click / FIRE to commit \u00b7 Esc / CANCEL");
    } else {
        _targeting_label->set_text(name + " \u2014 pan camera, click / FIRE to drop");
        _help->set_text("STRIKE \u00b7 pan freely (edge / MMB) \u00b7 click map to drop \u00b7 Esc / CANCEL abort \u00b7 RECENTER");
    }
}

// Replaces any banner still showing; there is no queue. The text holds for the given seconds and
// then fades over BANNER_FADE, both counted down in process().
void MatchHUD::flash_banner(const std::string& text, double seconds, Color color) {
    _banner_text = text;
    _banner_color = color;
    _banner_seconds = seconds;
    // A negative or non-finite time gives no hold, so the fade starts with the next process().
    _banner_left = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    _banner_fade_left = BANNER_FADE;
    const bool large = starts_with(text, "YOUR TURN") || starts_with(text, "CPU TURN") ||
                       starts_with(text, "THINKING") || starts_with(text, "FIRING");
    _banner_size = large ? BANNER_SIZE_LARGE : BANNER_SIZE;
    _banner->set_text(text);
    _banner->add_theme_font_size_override("font_size", _banner_size);
    _banner->add_theme_color_override("font_color", color);
    // Undoes the transparency that an earlier banner's fade left behind.
    _banner->set_modulate(colors::WHITE);
    // The card is read, not looked through: a banner behind it would ghost through its title.
    _banner->set_visible(!_card->visible());
}

// 1 during the hold, then the share of the fade that is left: half of BANNER_FADE gives 0.5.
double MatchHUD::banner_alpha() const {
    if (_banner_text.empty() || !_banner->visible()) return 0.0;
    if (_banner_left > 0.0) return 1.0;
    return std::clamp(_banner_fade_left / BANNER_FADE, 0.0, 1.0);
}

void MatchHUD::process(double dt) {
    if (!_banner->visible()) return;
    if (_banner_left > 0.0) {
        // The step that uses up the hold does not start the fade: with 0.1 s left and a dt of 0.5
        // the hold goes to 0, and the fade begins in full on the next call.
        _banner_left = std::max(0.0, _banner_left - dt);
        return;
    }
    _banner_fade_left = std::max(0.0, _banner_fade_left - dt);
    if (_banner_fade_left <= 0.0) {
        _banner->hide();
        return;
    }
    _banner->set_modulate(colors::WHITE.with_alpha(_banner_fade_left / BANNER_FADE));
}

void MatchHUD::show_results(const std::string& title, const std::string& subtitle, bool victory,
                            const std::vector<std::string>& awards) {
    // The match is over: nothing of the turn stays up over the map or beside the card.
    for (Control* c : {static_cast<Control*>(_weapons), _targeting_box, _power_box, static_cast<Control*>(_banner)})
        c->hide();
    _card->show_results(title, subtitle, victory, awards);
}

// The same card serves the results. Unlike there, the targeting and power boxes are left alone.
void MatchHUD::show_elimination(const std::string& title, const std::string& subtitle) {
    _weapons->hide();
    _banner->hide();
    _card->show_elimination(title, subtitle);
}

void MatchHUD::hide_elimination() { _card->hide_card(); }

void MatchHUD::bind_ammo_provider(AmmoProvider provider) { _weapons->set_ammo_provider(std::move(provider)); }

// The panel is shown before its first button takes the focus, and its stock is refreshed at each
// opening because refresh_weapon_panel() does nothing while it is closed. Closing is also the path
// the cancel key takes from LocalPlayerInput.
void MatchHUD::toggle_weapon_panel() {
    if (_weapons->visible()) {
        _weapons->hide();
        return;
    }
    _weapons->show();
    _weapons->refresh_ammo();
    play_sfx("ui_whoosh");
    ZorpsTheme::focus_first_button(*_weapons);
}

bool MatchHUD::weapon_panel_open() const { return _weapons->visible(); }

void MatchHUD::refresh_weapon_panel() {
    if (weapon_panel_open()) _weapons->refresh_ammo();
}

void MatchHUD::register_view() {
    // Only stores the maker; the HUD is created when the maker is called. It becomes a child of
    // the controller, which is what enter_tree() looks for when it sets up the local player's
    // input.
    MadeFace<MatchView>::set_maker([](MatchController& mc) -> MatchView* {
        MatchHUD* hud = mc.emplace_child<MatchHUD>();
        // The controls steer the match through its view face; the connections end with it.
        MatchViewHost* m = &mc;
        hud->weapon_selected.connect(mc.handle(), [m](const std::string& id) { m->select_weapon(id); });
        hud->reticle_moved.connect(mc.handle(), [m](Vec2 d) { m->move_aim(d); });
        hud->focus_zorp_pressed.connect(mc.handle(), [m] { m->focus_active_creature(); });
        hud->cancel_strike_pressed.connect(mc.handle(), [m] { m->cancel_mark(); });
        hud->zoom_requested.connect(mc.handle(), [m](double steps) { m->zoom_by_steps(steps); });
        hud->zoom_slider_changed.connect(mc.handle(), [m](double amount) { m->zoom_to(amount); });
        hud->results_continue_pressed.connect(mc.handle(), [m] { m->continue_after_results(); });
        hud->elimination_watch_pressed.connect(mc.handle(), [m] { m->watch_after_elimination(); });
        hud->elimination_leave_pressed.connect(mc.handle(), [m] { m->leave_after_elimination(); });
        return hud;
    });
}

// Null when the match has no view or a view of another type, so callers test the result.
MatchHUD* MatchHUD::of(const MatchController& match) { return dynamic_cast<MatchHUD*>(match.view()); }

const MatchHUD::AmmoProvider& MatchHUD::ammo_provider() const { return _weapons->ammo_provider(); }

const std::string& MatchHUD::weapon_tip() const { return _tip->text(); }

const std::string& MatchHUD::active_name() const { return _active_name; }

const std::string& MatchHUD::help_text() const { return _help->text(); }

// Decides whether a press belongs to the interface or to the map. Buttons, progress bars and line
// edits block, as does the weapon panel; a plain label does not, and neither does a point with no
// control under it.
bool MatchHUD::is_pointer_over_blocking_ui(Vec2 window_point) const {
    if (tree() == nullptr) return false;
    const Control* c = GuiSystem::of(*tree()).control_at(window_point);
    if (c == nullptr) return false;
    if (dynamic_cast<const Button*>(c) || dynamic_cast<const ProgressBar*>(c) || dynamic_cast<const LineEdit*>(c))
        return true;
    // The POWER box is its bar's: the caption and rim around the bar count as the bar.
    if (c == _power_box) return true;
    // Looks one level up only: a direct child of the weapon panel blocks, while a deeper one
    // blocks only if it is one of the types above.
    return dynamic_cast<const WeaponPanel*>(c) || dynamic_cast<const WeaponPanel*>(c->parent());
}

}  // namespace zorps
