#pragma once

#include "engine/ui/control.hpp"

namespace zorps {

class Label;
class TextureRect;

// The first screen: backdrop, logo and a hint; the first press (or a short wait) spins out to
// the main menu. The screen takes every press itself, before the controls see it.
class Boot : public Control {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/boot";
    static constexpr double DELAY_SECONDS = 3.5;
    static constexpr double LOGO_WIDTH = 480.0;
    static constexpr double LOGO_TOP = 36.0;
    static constexpr double LOGO_HEIGHT = 194.0;

    Boot();
    static void register_screen();

    bool leaving() const { return _leaving; }
    TextureRect* splash() const { return _splash; }
    TextureRect* logo() const { return _logo; }
    Label* title() const { return _title; }
    Label* hint() const { return _hint; }

    void enter_tree() override;
    void process(double dt) override;
    void input(const InputEvent& event) override;

    // Leaves for the main menu; only the first call does anything.
    void depart();

private:
    void _show_logo();

    TextureRect* _splash = nullptr;
    TextureRect* _logo = nullptr;
    Label* _title = nullptr;
    Label* _hint = nullptr;
    double _delay_left = DELAY_SECONDS;
    bool _leaving = false;
};

}  // namespace zorps
