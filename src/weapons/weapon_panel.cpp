/*
 * Builds the picker's widgets once, on the first tree entry, and repaints them from the ammo
 * provider afterwards. `build` records each button with its weapon id in `_buttons`;
 * `refresh_ammo` and `weapon_button` walk that same list, so both find nothing before the build. A
 * press plays the click and emits the weapon id, and leaves hiding the panel and changing the
 * stock to whoever listens. A count of 0 means empty and a negative one unlimited.
 */
#include "weapons/weapon_panel.hpp"

#include <cstdio>

#include "engine/core/strings.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"

namespace zorps {

namespace {

constexpr Color EMPTY_TINT{0.55, 0.55, 0.55, 0.5};
constexpr Color UNLIMITED_TINT{0.85, 1.0, 0.75, 1.0};
constexpr Color PANEL_ID_COLOR{1.0, 0.92, 0.35, 1.0};

// Falls back to the id, so a record without a display name still labels its button.
std::string shown_name(const WeaponRecord& rec, const std::string& id) {
    return rec.display_name.empty() ? id : rec.display_name;
}

}  // namespace

WeaponPanel::WeaponPanel() : PanelContainer("WeaponPanel") {
    set_mouse_filter(MouseFilter::STOP);
    set_custom_minimum_size({980.0, 480.0});
    add_theme_stylebox_override(
        "panel", StyleBoxFlat::make({0.03, 0.07, 0.05, 0.94}, {0.55, 0.95, 0.55, 0.9}, 2.0, 12.0, 14.0, 12.0));
}

// A missing count must be ruled out before it is read. A count of 3 gives the name with ×3, -1
// gives ∞ and 0 gives EMPTY.
std::string WeaponPanel::ammo_label(const std::string& name, std::optional<int> count) {
    if (!count) return name;
    if (*count == 0) return name + "   EMPTY";
    if (*count < 0) return name + "   \u221e";
    return name + "   \u00d7" + std::to_string(*count);
}

// Trimming comes first, so a tribute or note made of blanks counts as none. The display name shows
// only when both are empty.
std::string WeaponPanel::build_tooltip(const std::string& display_name, const std::string& tribute,
                                       const std::string& notes) {
    const std::string t = trim_whitespace(tribute);
    const std::string n = trim_whitespace(notes);
    if (t.empty()) return n.empty() ? display_name : n;
    if (n.empty()) return t;
    return t + " \u2014 " + n;
}

// A linear scan; null for an id that has no button, which before the build is every id.
Button* WeaponPanel::weapon_button(const std::string& id) const {
    for (const auto& [wid, b] : _buttons)
        if (wid == id) return b;
    return nullptr;
}

void WeaponPanel::enter_tree() {
    PanelContainer::enter_tree();
    // Keeps a panel that leaves the tree and enters again from growing a second set of widgets.
    if (!_built) build();
}

void WeaponPanel::build() {
    _built = true;
    auto* column = emplace_child<VBoxContainer>("Body");
    column->add_theme_constant_override("separation", 10.0);

    auto* header = column->emplace_child<HBoxContainer>("Header");
    header->add_theme_constant_override("separation", 16.0);
    auto* title = header->emplace_child<Label>("SELECT WEAPON", "Title");
    title->add_theme_font_size_override("font_size", 28);
    auto* hint = header->emplace_child<Label>(
        "Ammo shown as \u00d7N  \u00b7  \u221e unlimited  \u00b7  Tab / WEAPONS to close", "Hint");
    hint->add_theme_font_size_override("font_size", 16);
    hint->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    hint->set_vertical_alignment(VAlign::CENTER);
    _close = header->emplace_child<Button>("Close", "Close");
    _close->set_custom_minimum_size({100.0, 44.0});
    _close->pressed.connect(handle(), [this] { hide(); });

    _scroll = column->emplace_child<ScrollContainer>("Scroll");
    _scroll->set_custom_minimum_size({950.0, 400.0});
    auto* grid = _scroll->emplace_child<GridContainer>(COLUMNS, "Grid");
    grid->add_theme_constant_override("h_separation", 12.0);
    grid->add_theme_constant_override("v_separation", 10.0);

    const Weapons* weapons = services::weapons(*this);
    // Without a catalogue the title, the Close button and an empty grid still stand, since they
    // are made above this return.
    if (weapons == nullptr) return;
    for (const char* panel : PANEL_IDS) {
        const Weapons::PanelList& list = weapons->panel_weapons(panel);
        // An empty panel gets neither a cell nor an entry in `_columns`, so later panels move up
        // and the list still matches the grid. With all eleven filled, the rows hold 4, 4 and 3.
        if (list.empty()) continue;
        _columns.emplace_back(panel);
        auto* cell = grid->emplace_child<VBoxContainer>(std::string("Panel") + panel);
        cell->add_theme_constant_override("separation", 6.0);
        // Four cells of this least width and three gaps of 12 take 4 * 220 + 3 * 12 = 916, within
        // the scroll area's 950.
        cell->set_custom_minimum_size({220.0, 0.0});
        auto* heading = cell->emplace_child<Label>(panel);
        heading->add_theme_font_size_override("font_size", 20);
        heading->add_theme_color_override("font_color", PANEL_ID_COLOR);
        for (const WeaponRecord* rec : list) {
            const std::string id = rec->id;
            auto* b = cell->emplace_child<Button>(shown_name(*rec, id), id);
            b->set_alignment(HAlign::LEFT);
            b->set_custom_minimum_size({0.0, 48.0});
            b->set_focus_mode(FocusMode::ALL);
            b->set_tooltip_text(build_tooltip(shown_name(*rec, id), rec->quorls_name, rec->notes));
            // The id is captured by value because the handler runs after this loop's locals are
            // gone. The selection still goes out when there is no audio bus.
            b->pressed.connect(handle(), [this, id] {
                if (AudioBus* audio = services::audio_bus(*this)) audio->play_sfx("ui_click");
                weapon_selected.emit(id);
            });
            _buttons.emplace_back(id, b);
        }
    }
}

void WeaponPanel::refresh_ammo() {
    if (!_ammo) return;
    const Weapons* weapons = services::weapons(*this);
    for (const auto& [id, button] : _buttons) {
        const int count = _ammo(id);
        const WeaponRecord rec = weapons ? weapons->get_weapon(id) : WeaponRecord{};
        const std::string name = shown_name(rec, id);
        const std::string notes = trim_whitespace(rec.notes);
        button->set_text(ammo_label(name, count));
        // Only 0 disables; an unlimited weapon has a negative count and must stay selectable.
        button->set_disabled(count == 0);
        char buf[256];
        if (count == 0) {
            button->set_modulate(EMPTY_TINT);
            button->set_tooltip_text(name + " \u2014 EMPTY (no ammo)");
        } else if (count < 0) {
            button->set_modulate(UNLIMITED_TINT);
            button->set_tooltip_text(notes.empty() ? name + " \u2014 unlimited" : notes);
        } else {
            button->set_modulate(colors::WHITE);
            // The buffer takes just the short count suffix, so notes of any length stay out of it.
            // A count of 3 reads "name — ×3" without notes and "notes — ×3 left" with them.
            std::snprintf(buf, sizeof buf, " \u2014 \u00d7%d%s", count, notes.empty() ? "" : " left");
            button->set_tooltip_text((notes.empty() ? name : notes) + buf);
        }
    }
}

}  // namespace zorps
