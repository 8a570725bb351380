#pragma once

#include <string>
#include <vector>

#include "engine/ui/panel_container.hpp"

namespace zorps {

class Button;
class Label;

// The card over a match's end or a local team's elimination: title, subtitle, detail lines and
// the buttons of its form. It follows the visible area (centred across, somewhat above the
// middle) and fades in when shown. Its buttons only raise their presses; the HUD turns them into
// its signals.
class ResultCard : public PanelContainer {
public:
    static constexpr double MIN_HEIGHT = 360.0;
    static constexpr double MAX_WIDTH = 560.0;
    static constexpr double FADE_SECONDS = 0.35;
    static constexpr Color VICTORY_COLOR{0.55, 1.0, 0.55, 1.0};
    static constexpr Color DRAW_COLOR{1.0, 0.92, 0.4, 1.0};
    static constexpr Color DEFEAT_COLOR{1.0, 0.45, 0.4, 1.0};
    static constexpr Color ELIMINATED_COLOR{1.0, 0.55, 0.4, 1.0};
    static constexpr const char* ELIMINATION_DETAIL = "Watch the other teams finish, or leave whenever you like.";

    ResultCard();

    void show_results(const std::string& title, const std::string& subtitle, bool victory,
                      const std::vector<std::string>& awards);
    void show_elimination(const std::string& title, const std::string& subtitle);
    // Hidden at once, without a fade.
    void hide_card() { hide(); }
    // Width for a visible area this wide.
    static double card_width(double visible_w);
    // Sizes and places the card on the visible area now.
    void place();

    Label* title() const { return _title; }
    Label* subtitle() const { return _subtitle; }
    Label* detail() const { return _detail; }
    Button* continue_button() const { return _continue; }
    Button* watch_button() const { return _watch; }
    Button* leave_button() const { return _leave; }

    void enter_tree() override;

private:
    void present(Button* focus);

    Label* _title = nullptr;
    Label* _subtitle = nullptr;
    Label* _detail = nullptr;
    Button* _continue = nullptr;
    Button* _watch = nullptr;
    Button* _leave = nullptr;
};

}  // namespace zorps
