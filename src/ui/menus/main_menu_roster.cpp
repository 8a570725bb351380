// The main menu's roster: the team chips of the MORE page and the creature parade.

#include <algorithm>
#include <memory>

#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "ui/menus/main_menu.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

namespace {

std::string team_title(const TeamRecord& team, int index) {
    return team.name.empty() ? "Team " + std::to_string(index + 1) : team.name;
}

}  // namespace

void MainMenu::_add_roster_strip() {
    Teams* teams = services::teams(*this);
    if (teams == nullptr) return;
    teams->ensure_min_teams(PARADE_TEAMS);

    auto strip = std::make_unique<VBoxContainer>("RosterStrip");
    strip->add_theme_constant_override("separation", 6.0);
    auto title = std::make_unique<Label>("YOUR TEAMS", "StripTitle");
    title->add_theme_font_size_override("font_size", 13);
    title->add_theme_color_override("font_color", STRIP_TITLE_COLOR);
    strip->add_child(std::move(title));
    auto grid = std::make_unique<GridContainer>(_layout.narrow ? 2 : 4, "Chips");
    grid->add_theme_constant_override("h_separation", 8.0);
    grid->add_theme_constant_override("v_separation", 6.0);

    const int count = std::min(static_cast<int>(teams->teams.size()), PARADE_TEAMS);
    for (int i = 0; i < count; ++i) {
        const TeamRecord& team = teams->teams[static_cast<std::size_t>(i)];
        const Color c = Teams::get_color(team);
        auto chip = std::make_unique<Button>(team_title(team, i), "Chip" + std::to_string(i));
        chip->set_size_flags_horizontal(size_flags::EXPAND_FILL);
        const auto box = StyleBoxFlat::make(c.with_alpha(0.28), c, 2.0, 10.0);
        box->set_content_margins(8.0, 6.0, 8.0, 6.0);
        for (const char* state : {"normal", "hover", "pressed"}) chip->add_theme_stylebox_override(state, box);
        // The same look in every state hides the keyboard focus; the focus adds the theme's
        // focus frame and a brighter fill, whatever the team's colour.
        chip->add_theme_stylebox_override("focus", StyleBoxFlat::make(c.with_alpha(0.5), ZorpsTheme::FOCUS_BORDER, 3.0, 10.0));
        for (const char* color : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"})
            chip->add_theme_color_override(color, c.lightened(0.35));
        chip->add_theme_font_size_override("font_size", _layout.narrow ? 13 : 14);
        chip->pressed.connect(handle(), [this, i] {
            _unlock_audio();
            _open_team_editor(i);
        });
        grid->add_child(std::move(chip));
    }
    strip->add_child(std::move(grid));
    _column->add_child(std::move(strip));
}

void MainMenu::_refresh_roster() {
    if (tree() == nullptr) return;
    tree()->call_deferred(*this, [this] {
        if (!is_inside_tree()) return;
        if (Game* game = services::game(*this)) game->ensure_active_team_slots(_battle_team_count);
        if (_page == Page::HOME || _page == Page::BATTLE) build_page(_page, false);
        _spawn_parade();
    });
}

void MainMenu::_spawn_parade() {
    if (_parade_pane == nullptr) return;
    for (auto& f : _figures)
        if (f) f->queue_free();
    for (auto& l : _figure_labels)
        if (l) l->queue_free();
    _figures.clear();
    _figure_labels.clear();
    Teams* teams = services::teams(*this);
    if (teams) teams->ensure_min_teams(PARADE_TEAMS);

    for (int i = 0; i < PARADE_TEAMS; ++i) {
        const bool has = teams && i < static_cast<int>(teams->teams.size());
        const TeamRecord team = has ? teams->teams[static_cast<std::size_t>(i)] : TeamRecord{};
        const Color color = has ? Teams::get_color(team) : Teams::TEAM_COLORS[static_cast<std::size_t>(i % 6)];
        auto figure = std::make_unique<ZorpActor>("Parade" + std::to_string(i));
        figure->set_identity({.team_id = has ? team.id : i,
                              .zorp_name = team.name.empty() ? std::string("Zorp") : team.name,
                              .team_color = color});
        LookRecord look;
        look.body_id = (i % 3) + 1;
        figure->apply_look(look);
        ZorpActor* z = _parade_pane->add_child(std::move(figure));
        z->configure_menu_mascot();
        _figures.emplace_back(z);

        const std::string name =
            team.name.empty() ? std::string(Teams::SHOWCASE_TEAMS[static_cast<std::size_t>(i)].name) : team.name;
        auto label = std::make_unique<Label>(name, "ParadeName" + std::to_string(i));
        label->add_theme_font_size_override("font_size", 13);
        label->add_theme_color_override("font_color", color.lightened(0.25));
        label->add_theme_color_override("font_shadow_color", Color{0.0, 0.0, 0.0, 0.85});
        label->add_theme_constant_override("shadow_offset_x", 1.0);
        label->add_theme_constant_override("shadow_offset_y", 1.0);
        label->set_horizontal_alignment(HAlign::CENTER);
        label->set_autowrap(true);
        label->set_mouse_filter(MouseFilter::IGNORE);
        _figure_labels.emplace_back(_parade_pane->add_child(std::move(label)));
    }
    if (tree() != nullptr) tree()->call_deferred(*this, [this] { _layout_parade(); });
}

void MainMenu::_layout_parade() {
    if (_parade_pane == nullptr || !_parade_pane->visible() || _figures.empty()) return;
    const Vec2 pane = _parade_pane->size();
    if (pane.x < 8.0 || pane.y < 8.0) return;
    const double t = (tree() != nullptr ? static_cast<double>(tree()->now_msec()) : 0.0) * 0.002;
    const int n = static_cast<int>(_figures.size());
    const double room = parade_label_room(n, pane);
    for (int i = 0; i < n; ++i) {
        const Vec2 p = parade_point(i, n, pane, t);
        if (ZorpActor* z = _figures[static_cast<std::size_t>(i)].get()) z->set_position(p);
        if (i < static_cast<int>(_figure_labels.size()))
            if (Label* l = _figure_labels[static_cast<std::size_t>(i)].get()) {
                // Shrunk to its text, but never wider than the room between figures: a longer
                // name takes a second line instead of running into its neighbour's.
                const double width = std::min(room, TextLayout::measure(l->text(), l->font_size()).x + 2.0);
                l->set_custom_minimum_size({width, 0.0});
                l->set_size({width, 0.0});
                const Vec2 size = l->combined_minimum_size();
                l->set_rect({{p.x - width * 0.5, p.y + 28.0}, {width, size.y}});
            }
    }
}

}  // namespace zorps
