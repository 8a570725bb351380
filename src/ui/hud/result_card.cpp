/*
 * Builds one panel of labels and three buttons and switches it between a match-end form and an
 * elimination form. Both entry points fill the labels, choose the visible buttons and end in
 * present(), which places the card, starts the fade and moves the focus. The two forms share the
 * same controls, so each has to set again whatever the other may have changed. Placement also runs
 * on entering the tree and whenever the visible area changes.
 */
#include "ui/hud/result_card.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.hpp"
#include "engine/scene/tween.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/v_box_container.hpp"
#include "ui/hud/hud_theme.hpp"

namespace zorps {

namespace {

constexpr double MARGIN_H = 24.0;

Label* card_label(Control& parent, const char* name, int size, bool wrap) {
    auto* l = parent.emplace_child<Label>("", name);
    l->add_theme_font_size_override("font_size", size);
    l->set_horizontal_alignment(HAlign::CENTER);
    l->set_autowrap(wrap);
    return l;
}

}  // namespace

ResultCard::ResultCard() : PanelContainer("ResultCard") {
    set_mouse_filter(MouseFilter::STOP);
    add_theme_stylebox_override("panel", StyleBoxFlat::make({0.03, 0.07, 0.05, 0.95}, HudTheme::GOLD, 3.0, 16.0,
                                                            MARGIN_H, 20.0));
    auto* body = emplace_child<VBoxContainer>("Body");
    body->add_theme_constant_override("separation", 14.0);
    body->set_alignment(BoxContainer::Alignment::CENTER);
    _title = card_label(*body, "Title", 40, false);
    _title->add_theme_color_override("font_shadow_color", {0.0, 0.0, 0.0, 0.8});
    _subtitle = card_label(*body, "Subtitle", 18, true);
    _detail = card_label(*body, "Detail", 16, true);
    _detail->set_custom_minimum_size({500.0, 0.0});

    auto* row = body->emplace_child<HBoxContainer>("Buttons");
    row->add_theme_constant_override("separation", 12.0);
    row->set_alignment(BoxContainer::Alignment::CENTER);
    auto button = [&](const char* text, double w) {
        auto* b = row->emplace_child<Button>(text, text);
        b->set_custom_minimum_size({w, 48.0});
        b->set_focus_mode(FocusMode::ALL);
        return b;
    };
    _continue = button("CONTINUE", 180.0);
    _watch = button("WATCH THE REST", 200.0);
    _leave = button("LEAVE TO MENU", 180.0);
    hide();
}

void ResultCard::enter_tree() {
    PanelContainer::enter_tree();
    GuiSystem::of(*tree()).visible_area_changed.connect(handle(), [this] { place(); });
    place();
}

// An area 1280 wide gives 560; one 400 wide gives 368, which leaves 16 on each side once centred.
double ResultCard::card_width(double visible_w) { return std::floor(std::min(MAX_WIDTH, visible_w - 32.0)); }

void ResultCard::place() {
    // The visible area comes from the tree's GuiSystem, so there is nothing to place against
    // before the card is in a tree; enter_tree() calls this again.
    if (!is_inside_tree()) return;
    const Rect2 visible = GuiSystem::of(*tree()).visible_rect();
    const double w = card_width(visible.size.x);
    // The detail block keeps to the card on a narrow screen.
    _detail->set_custom_minimum_size({std::max(0.0, std::min(500.0, w - 2.0 * MARGIN_H)), 0.0});
    set_custom_minimum_size({w, MIN_HEIGHT});
    set_size({w, MIN_HEIGHT});
    // The height is read back because the contents may need more than MIN_HEIGHT, and the vertical
    // placement depends on the real value.
    const double h = std::max(MIN_HEIGHT, size().y);
    // Of the spare height, 38% goes above the card: a 360 card in a 720 area has 136.8 above and
    // 223.2 below.
    set_position({visible.position.x + (visible.size.x - w) * 0.5,
                  visible.position.y + (visible.size.y - h) * 0.38});
}

// Callers set the buttons' visibility first, so that `focus` is showing when it takes the focus.
// Opacity drops to zero before show(), which keeps the card from flashing up at full strength
// ahead of the fade.
void ResultCard::present(Button* focus) {
    place();
    set_modulate(colors::WHITE.with_alpha(0.0));
    show();
    Tween& fade = create_tween();
    fade.tween_property([this](double a) { set_modulate(colors::WHITE.with_alpha(a)); }, 0.0, 1.0, FADE_SECONDS);
    focus->grab_focus();
}

void ResultCard::show_results(const std::string& title, const std::string& subtitle, bool victory,
                              const std::vector<std::string>& awards) {
    _title->set_text(title);
    _subtitle->set_text(subtitle);
    std::string lines;
    for (const std::string& a : awards) {
        if (!lines.empty()) lines += '\n';
        lines += a;
    }
    _detail->set_text(lines);
    // An empty list has to hide the label, since an earlier showing may have left it visible.
    _detail->set_visible(!awards.empty());
    // With `victory` false, a draw is recognised only by the exact title "DRAW"; any other wording
    // gets the defeat colour.
    const Color c = victory ? VICTORY_COLOR : (title == "DRAW" ? DRAW_COLOR : DEFEAT_COLOR);
    _title->add_theme_color_override("font_color", c);
    _continue->show();
    _watch->hide();
    _leave->hide();
    present(_continue);
}

void ResultCard::show_elimination(const std::string& title, const std::string& subtitle) {
    _title->set_text(title);
    _subtitle->set_text(subtitle);
    _detail->set_text(ELIMINATION_DETAIL);
    _detail->show();
    _title->add_theme_color_override("font_color", ELIMINATED_COLOR);
    _continue->hide();
    _watch->show();
    _leave->show();
    present(_watch);
}

}  // namespace zorps
