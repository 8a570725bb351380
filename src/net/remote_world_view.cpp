/*
 * Keeps the latest snapshot's objects as plain positions and paints them. `show` empties the three
 * lists, refills them through one shared reader and asks for a redraw; `draw` only reads them, so
 * a picture lasts until the next `show`. Mines are painted first, then crates, then shells, which
 * therefore end up on top.
 */
#include "net/remote_world_view.hpp"

#include <cmath>
#include <numbers>

#include "engine/render/canvas.hpp"
#include "net/online_wire.hpp"

namespace zorps {

namespace {

bool position_of(const nlohmann::json& e, Vec2& out) {
    if (!e.is_object()) return false;
    // NaN as the fallback makes a missing coordinate fail the finite test below, where 0 would
    // pass for a real place.
    const double nan = std::nan("");
    out = {online_wire::number_or(e, "x", nan), online_wire::number_or(e, "y", nan)};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

template <typename Fn>
void each_entry(const nlohmann::json& snap, const char* key, Fn&& fn) {
    const auto list = snap.find(key);
    if (list == snap.end() || !list->is_array()) return;
    std::size_t taken = 0;
    for (const nlohmann::json& e : *list) {
        if (taken >= RemoteWorldView::MAX_ITEMS) break;
        Vec2 at;
        // A skipped entry does not use up the limit: 10 bad ones followed by 64 good ones still
        // yield all 64.
        if (!position_of(e, at)) continue;
        fn(e, at);
        ++taken;
    }
}

}  // namespace

RemoteWorldView::RemoteWorldView() {
    set_name(NAME);
    set_z_index(SupplyCrate::DRAW_LAYER);
}

void RemoteWorldView::show(const nlohmann::json& snap) {
    _shots.clear();
    _mines.clear();
    _crates.clear();
    if (snap.is_object()) {
        each_entry(snap, "projectiles", [&](const nlohmann::json& e, Vec2 at) {
            const auto kind = e.find("kind");
            const bool bomblet = kind != e.end() && kind->is_string() && kind->get_ref<const std::string&>() == "bomblet";
            _shots.push_back({at, bomblet});
        });
        each_entry(snap, "mines", [&](const nlohmann::json&, Vec2 at) { _mines.push_back(at); });
        each_entry(snap, "crates", [&](const nlohmann::json& e, Vec2 at) {
            const auto kind = e.find("kind");
            int type = kind != e.end() && kind->is_number_integer() ? kind->get<int>() : 0;
            // The cast below checks nothing, so a number outside 0..2 falls back to 0 first.
            if (type < 0 || type > 2) type = 0;
            _crates.push_back({at, static_cast<CrateType>(type)});
        });
    }
    queue_redraw();
}

void RemoteWorldView::draw(Canvas& canvas) {
    for (const Vec2 at : _mines) {
        for (int i = 0; i < 6; ++i) {
            const double a = i * std::numbers::pi / 3.0;
            const Vec2 dir{std::cos(a), std::sin(a)};
            canvas.draw_line(at + dir * 6.0, at + dir * 11.0, Color{0.25, 0.25, 0.28}, 2.0);
        }
        // Painted after the spikes, the disc of radius 7.5 covers their inner ends, which start at
        // 6.
        canvas.draw_circle(at, 7.5, Color{0.55, 0.12, 0.12});
    }
    for (const Crate& c : _crates) {
        const Rect2 box{c.at.x - 11.0, c.at.y - 9.0, 22.0, 18.0};
        canvas.draw_rect(box, SupplyCrate::box_color(c.type), true);
        canvas.draw_rect(box, Color::hex(0x3c2e1fff), false, 2.0);
    }
    for (const Shot& s : _shots) {
        const double r = s.bomblet ? 3.4 : 5.5;
        canvas.draw_circle(s.at, r, s.bomblet ? Color{1.0, 0.6, 0.2} : Color{1.0, 0.9, 0.3});
        canvas.draw_circle(s.at + Vec2{-r * 0.3, -r * 0.3}, r * 0.35, Color{1.0, 1.0, 1.0, 0.7});
    }
}

}  // namespace zorps
