#include "ui/hud/match_hud.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "engine/render/canvas.hpp"

namespace zorps {

namespace {

constexpr double CANVAS_W = 1280.0;
constexpr double BANNER_Y = 150.0;

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

// The banner line, centred on the 1280-wide canvas.
class MatchHUD::Banner : public Node2D {
public:
    explicit Banner(const MatchHUD& hud) : Node2D("Banner"), _hud(hud) {}
    void draw(Canvas& canvas) override {
        const double alpha = _hud.banner_alpha();
        if (alpha <= 0.0 || _hud.banner_text().empty()) return;
        TextStyle style;
        style.size = _hud.banner_font_size();
        style.color = _hud.banner_color().with_alpha(_hud.banner_color().a * alpha);
        style.shadow = true;
        style.shadow_color = Color{0.0, 0.0, 0.0, 0.8 * alpha};
        style.shadow_offset = Vec2{4.0, 4.0};
        // A rough centring: the text renderer measures nothing here.
        const double width = 0.55 * style.size * static_cast<double>(_hud.banner_text().size());
        canvas.draw_text(Vec2{std::max(0.0, (CANVAS_W - width) * 0.5), BANNER_Y}, _hud.banner_text(), style);
    }

private:
    const MatchHUD& _hud;
};

// The top bar: who plays, the clock, the weapon and the wind, with the map label under it.
class MatchHUD::TopBar : public Node2D {
public:
    explicit TopBar(const MatchHUD& hud) : Node2D("TopBar"), _hud(hud) {}
    void draw(Canvas& canvas) override {
        if (_hud.active_name().empty() && _hud.map_theme_label().empty()) return;
        canvas.draw_rect(Rect2{0.0, 0.0, CANVAS_W, 40.0}, Color{0.04, 0.05, 0.09, 0.62});
        TextStyle style;
        style.size = 20;
        style.shadow = true;
        style.shadow_color = Color{0.0, 0.0, 0.0, 0.8};
        style.shadow_offset = Vec2{2.0, 2.0};
        if (!_hud.active_name().empty()) {
            char clock[16];
            std::snprintf(clock, sizeof clock, "%02d", std::clamp(_hud.seconds_left(), 0, 99));
            style.color = _hud.team_color();
            canvas.draw_text(Vec2{16.0, 8.0}, _hud.active_name(), style);
            style.color = colors::WHITE;
            canvas.draw_text(Vec2{CANVAS_W * 0.5 - 14.0, 8.0}, clock, style);
            if (!_hud.weapon_text().empty())
                canvas.draw_text(Vec2{CANVAS_W * 0.5 + 60.0, 8.0}, "Weapon: " + _hud.weapon_text(), style);
            canvas.draw_text(Vec2{CANVAS_W - 190.0, 8.0}, wind_text(_hud.wind_force()), style);
        }
        if (!_hud.map_theme_label().empty()) {
            style.size = 15;
            style.color = Color{0.85, 0.9, 1.0, 0.85};
            canvas.draw_text(Vec2{16.0, 46.0}, _hud.map_theme_label(), style);
        }
    }

private:
    static std::string wind_text(double force) {
        const double strength = std::fabs(force);
        if (strength < 0.08) return "Wind: calm";
        char buf[48];
        std::snprintf(buf, sizeof buf, "Wind: %s %d%%", force < 0.0 ? "<" : ">",
                      static_cast<int>(std::lround(strength * 100.0)));
        return buf;
    }

    const MatchHUD& _hud;
};

MatchHUD::MatchHUD() : CanvasLayer("HUD", LAYER) {
    _top_bar = emplace_child<TopBar>(*this);
    _banner = emplace_child<Banner>(*this);
}

void MatchHUD::flash_banner(const std::string& text, double seconds, Color color) {
    _banner_text = text;
    _banner_color = color;
    _banner_seconds = seconds;
    _banner_left = std::max(0.0, seconds);
    _banner_fade_left = BANNER_FADE;
    const bool large = starts_with(text, "YOUR TURN") || starts_with(text, "CPU TURN") ||
                       starts_with(text, "THINKING") || starts_with(text, "FIRING");
    _banner_size = large ? BANNER_SIZE_LARGE : BANNER_SIZE;
    _banner->queue_redraw();
}

double MatchHUD::banner_alpha() const {
    if (_banner_text.empty()) return 0.0;
    if (_banner_left > 0.0) return 1.0;
    return std::clamp(_banner_fade_left / BANNER_FADE, 0.0, 1.0);
}

void MatchHUD::process(double dt) {
    if (_banner_text.empty()) return;
    if (_banner_left > 0.0) {
        _banner_left = std::max(0.0, _banner_left - dt);
    } else if (_banner_fade_left > 0.0) {
        _banner_fade_left = std::max(0.0, _banner_fade_left - dt);
        _banner->queue_redraw();
    }
}

void MatchHUD::set_charge(double amount, bool visible) {
    _charge = std::clamp(amount, 0.0, 1.0);
    _charge_visible = visible;
}

void MatchHUD::set_map_theme_label(const std::string& text) {
    if (_map_label == text) return;
    _map_label = text;
    _top_bar->queue_redraw();
}

void MatchHUD::set_strike_targeting(bool active, const std::string& weapon_name) {
    _targeting = active;
    _targeting_name = active ? weapon_name : std::string();
}

void MatchHUD::sync_zoom_controls(double amount) { _zoom = amount; }

MatchHUD::PointerControl MatchHUD::control_at(Vec2 /*screen*/) const { return PointerControl::NONE; }

void MatchHUD::toggle_weapon_panel() { _panel_open = !_panel_open; }

void MatchHUD::bind_ammo_provider(AmmoProvider provider) { _ammo = std::move(provider); }

void MatchHUD::set_weapon_tip(const std::string& notes, const std::string& weapon_name) {
    const std::string n = trimmed(notes);
    if (n.empty())
        _tip.clear();
    else
        _tip = weapon_name.empty() ? n : weapon_name + " \u2014 " + n;
}

void MatchHUD::update_match(const std::string& active_name, int seconds_left, double wind_force,
                            const std::string& weapon_text, const std::string& /*team_health*/, bool retreat,
                            Color team_color) {
    std::string name = retreat ? "RETREAT \u00b7 " + active_name : active_name;
    if (name == _active_name && seconds_left == _seconds_left && wind_force == _wind_force &&
        weapon_text == _weapon_text && team_color == _team_color)
        return;
    _active_name = std::move(name);
    _seconds_left = seconds_left;
    _wind_force = wind_force;
    _weapon_text = weapon_text;
    _team_color = team_color;
    _top_bar->queue_redraw();
}

}  // namespace zorps
