#pragma once

#include "engine/ui/control.hpp"

namespace zorps {

class Button;
class Label;
class TextureRect;

// The first screen: backdrop, logo and a hint; the first press (or a short wait) spins out to
// the main menu. The screen takes every press itself, before the controls see it. In the browser
// it waits for a press (on its START button or anywhere), which also starts the page's audio.
class Boot : public Control {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/boot";
    static constexpr double DELAY_SECONDS = 3.5;
    static constexpr double LOGO_WIDTH = 480.0;
    static constexpr double LOGO_TOP = 36.0;
    static constexpr double LOGO_HEIGHT = 194.0;
    // The browser build's START button, from 150 to 78 px above the bottom edge.
    static constexpr double START_WIDTH = 280.0;
    static constexpr double START_HEIGHT = 72.0;
    static constexpr double START_BOTTOM = 78.0;
    static constexpr int START_FONT_SIZE = 32;
    static constexpr const char* WEB_HINT = "Click START \u2014 enables sound in Chrome";
    // Unlocks the page's audio and starts its menu music; errors stay in the page.
    static constexpr const char* PAGE_UNLOCK_SCRIPT =
        "(function(){try{if(typeof ZORPS_unlockAudio==='function'){ZORPS_unlockAudio();}"
        "if(typeof ZORPS_htmlMusic!=='undefined'&&ZORPS_htmlMusic&&ZORPS_htmlMusic.play){ZORPS_htmlMusic.play('menu');}"
        "}catch(e){}})();";

    Boot();
    static void register_screen();

    bool leaving() const { return _leaving; }
    TextureRect* splash() const { return _splash; }
    TextureRect* logo() const { return _logo; }
    Label* title() const { return _title; }
    Label* hint() const { return _hint; }
    Button* start_button() const { return _start; }

    void enter_tree() override;
    void process(double dt) override;
    void input(const InputEvent& event) override;

    // Leaves for the main menu; only the first call does anything.
    void depart();

private:
    void _show_logo();
    void _add_start_button();

    TextureRect* _splash = nullptr;
    TextureRect* _logo = nullptr;
    Label* _title = nullptr;
    Label* _hint = nullptr;
    Button* _start = nullptr;
    bool _web = false;
    double _delay_left = DELAY_SECONDS;
    bool _leaving = false;
};

}  // namespace zorps
