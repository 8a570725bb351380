#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/ui/control.hpp"
#include "ui/menus/battle_setup.hpp"

namespace zorps {

class Button;
class HBoxContainer;
class Label;
class MarginContainer;
class ScrollContainer;
class TextureRect;
class VBoxContainer;
class ZorpActor;

// The hub outside a match: one page of large buttons at a time under the logo, beside a parade
// of the first four roster teams' creatures. Page changes and departures may spin out behind
// the logo; a busy flag keeps a second one from starting meanwhile.
class MainMenu : public Control {
public:
    enum class Page { HOME, PLAY, BATTLE, ONLINE, MORE, QUICK_DIFF };

    static constexpr const char* SCENE_PATH = "scenes/menus/main_menu";
    static constexpr double BUSY_SECONDS = 2.2;
    static constexpr double WEB_AUDIO_RETRY_SEC = 0.2;  // the browser build unlocks and plays again
    static constexpr double START_BUTTON_HEIGHT = 54.0;
    static constexpr int PARADE_TEAMS = 4;
    static constexpr Color STRIP_TITLE_COLOR{0.7, 0.9, 0.55, 0.85};
    static constexpr double ROW_SEPARATION = 8.0;

    // What the layout pass makes of a visible window of that size.
    struct Layout {
        bool narrow = false;
        double margin_side = 32.0, margin_top = 28.0, margin_bottom = 22.0;
        double button_height = 56.0;
        int tagline_font = 18;
        bool tagline_shown = true;
        bool hint_shown = true;
        bool parade_shown = true;
    };
    static Layout layout_for(Vec2 window);
    // The logo's width for a window of that size.
    static double logo_width_for(Vec2 window);
    // Figure i of n in a parade pane of that size at time t (milliseconds x 0.002).
    static Vec2 parade_point(int i, int n, Vec2 pane, double t);
    // The widest a parade name may be among n figures, so that no two names meet.
    static double parade_label_room(int n, Vec2 pane);
    static constexpr double PARADE_DRIFT = 8.0;

    MainMenu();
    static void register_screen();

    Page page() const { return _page; }
    const Layout& layout() const { return _layout; }
    double button_height() const { return _layout.button_height; }
    bool busy() const { return _busy; }
    int battle_team_count() const { return _battle_team_count; }
    void set_battle_team_count(int n) { _battle_team_count = n; }

    VBoxContainer* column() const { return _column; }
    Label* heading() const { return _heading; }
    Label* hint_line() const { return _hint; }
    Label* tagline() const { return _tagline; }
    Label* title_text() const { return _title; }
    Control* logo_holder() const { return _logo_holder; }
    TextureRect* logo() const { return _logo; }
    Control* parade_pane() const { return _parade_pane; }
    std::vector<ZorpActor*> parade_figures() const;
    std::vector<Label*> parade_labels() const;
    // The texts of the column's buttons, in order.
    std::vector<std::string> button_texts() const;
    // The column's first button whose text begins with `prefix`.
    Button* find_button(std::string_view prefix) const;

    // Shows a page through the page rule (ignored while busy; PLAY, ONLINE and MORE may spin).
    void show_page(Page page, bool with_sound = true);
    // Builds a page at once.
    void build_page(Page page, bool with_sound);
    // Leaves for another screen, perhaps behind a spin; "Multiplayer" opens the lobby.
    void go_to_screen(const std::string& path, double spin_chance, bool lobby = false);
    void clear_busy() { _busy = false; }

    // Runs the layout pass for the current window.
    void run_layout();

    void enter_tree() override;
    void exit_tree() override;
    void process(double dt) override;
    void unhandled_input(const InputEvent& event) override;

private:
    friend class BattleSetup;

    void _build_frame();
    void _setup_logo();
    void _size_logo(Vec2 window);
    void _apply_large_buttons();
    void _focus_first();
    void _arm_busy();
    void _set_hint(const std::string& text);
    void _add_heading(const std::string& text);
    // A menu button across the column, or in a row of the column.
    Button* _add_button(const std::string& text, HBoxContainer* row = nullptr);
    // A row of buttons sharing the column's width.
    HBoxContainer* _add_row();
    // The column's buttons in order, those of its rows included.
    std::vector<Button*> _menu_buttons() const;
    void _build_home();
    void _build_play();
    void _build_online();
    void _build_more();
    void _add_roster_strip();
    void _open_team_editor(int roster_index);
    void _refresh_roster();
    void _spawn_parade();
    void _layout_parade();
    void _click() const;
    void _whoosh() const;
    void _unlock_audio() const;
    Vec2 _window_size() const;

    Page _page = Page::HOME;
    Layout _layout;
    int _battle_team_count = 2;
    bool _busy = false;
    bool _focus_pending = false;
    bool _signals_connected = false;
    BattleSetup _battle;

    TextureRect* _backdrop = nullptr;
    MarginContainer* _frame = nullptr;
    Control* _logo_holder = nullptr;
    TextureRect* _logo = nullptr;
    Label* _title = nullptr;
    Label* _tagline = nullptr;
    Label* _hint = nullptr;
    Label* _heading = nullptr;
    ScrollContainer* _menu_pane = nullptr;
    VBoxContainer* _column = nullptr;
    Control* _parade_pane = nullptr;
    std::vector<NodeRef<ZorpActor>> _figures;
    std::vector<NodeRef<Label>> _figure_labels;
};

}  // namespace zorps
