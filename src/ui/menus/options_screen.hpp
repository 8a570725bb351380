#pragma once

#include <string>

#include "engine/ui/control.hpp"
#include "modes/match_terms_record.hpp"

namespace zorps {

class Button;
class CheckButton;
class GridContainer;
class HSlider;
class Label;
class OptionButton;
class ScrollContainer;

// Options: the three volumes, full screen, and the default scheme and blast power offered when
// this player hosts. A slider move applies everything at once; only Save writes settings.cfg.
class OptionsScreen : public Control {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/options";
    // In this order; each shown by its scheme's display name.
    static constexpr const char* SCHEME_CHOICES[4] = {"beginner", "intermediate", "pro", "full_zorpage"};

    OptionsScreen();
    static void register_screen();

    void enter_tree() override;
    void process(double dt) override;
    void unhandled_input(const InputEvent& event) override;

    HSlider* master_slider() const { return _master; }
    HSlider* music_slider() const { return _music; }
    HSlider* sfx_slider() const { return _sfx; }
    CheckButton* fullscreen_switch() const { return _fullscreen; }
    OptionButton* scheme_list() const { return _scheme; }
    OptionButton* power_list() const { return _power; }
    Label* hint_label() const { return _hint; }
    Label* status_label() const { return _status; }
    Button* save_button() const { return _save; }
    Button* back_button() const { return _back; }
    ScrollContainer* scroll_area() const { return _scroll; }

    // The terms the two lists stand for.
    MatchTermsRecord terms_from_controls() const;

private:
    void _load_values();
    void _load_terms();
    void _refresh_hint();
    void _apply_all();
    void _save_settings();
    void _back_to_menu();
    void _fit_scroll();

    HSlider* _master = nullptr;
    HSlider* _music = nullptr;
    HSlider* _sfx = nullptr;
    CheckButton* _fullscreen = nullptr;
    OptionButton* _scheme = nullptr;
    OptionButton* _power = nullptr;
    Label* _hint = nullptr;
    Label* _status = nullptr;
    Button* _save = nullptr;
    Button* _back = nullptr;
    ScrollContainer* _scroll = nullptr;
    GridContainer* _rows = nullptr;
    bool _focus_pending = false;
};

}  // namespace zorps
