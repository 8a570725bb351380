/*
 * Shows the title or logo and then opens the main menu. On the desktop a timer or any press leads
 * on, while a web build waits for a press. Every route goes through depart(), where _leaving lets
 * the first one win. The web route unlocks sound and opens the menu at the next idle moment; the
 * other spins the screen out first.
 */
#include "ui/menus/boot_screen.hpp"

#include <memory>

#include "engine/io/paths.hpp"
#include "engine/page/page_scripts.hpp"
#include "engine/render/texture_loader.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/scene/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/texture_rect.hpp"
#include "services/audio_bus.hpp"
#include "services/cutscenes.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "ui/brand_motion.hpp"
#include "ui/menu_backdrop.hpp"

namespace zorps {

namespace {

// Presses that lead on: any button or fresh key, wherever it lands.
bool is_trigger(const InputEvent& e) {
    // Echoes of a held key do not count, nor do releases, so a key still down from before does not
    // skip the screen.
    switch (e.type) {
        case InputEvent::Type::Key: return e.pressed && !e.echo;
        case InputEvent::Type::MouseButton:
        case InputEvent::Type::Touch:
        case InputEvent::Type::JoyButton: return e.pressed;
        default: return false;
    }
}

}  // namespace

Boot::Boot() : Control("Boot") {
    _splash = MenuBackdrop::add_to(*this);

    auto title = std::make_unique<Label>("ZORPS", "Title");
    title->set_horizontal_alignment(HAlign::CENTER);
    title->add_theme_font_size_override("font_size", 96);
    title->add_theme_color_override("font_color", Color{0.75, 1.0, 0.45});
    title->set_anchors(0.5, 0.0, 0.5, 0.0);
    title->set_offsets(-360.0, 70.0, 360.0, 200.0);
    // The offsets make a box 720 wide and 130 high, and the pivot is its middle, so scaling and
    // turning happen about the centre.
    title->set_pivot_offset({360.0, 65.0});
    title->set_mouse_filter(MouseFilter::IGNORE);
    _title = add_child(std::move(title));

    auto hint = std::make_unique<Label>("Press any key", "Hint");
    hint->set_horizontal_alignment(HAlign::CENTER);
    hint->add_theme_font_size_override("font_size", 24);
    hint->add_theme_color_override("font_color", Color{0.85, 0.95, 0.8, 0.9});
    hint->set_anchors(0.0, 1.0, 1.0, 1.0);
    hint->set_offsets(24.0, -120.0, -24.0, -80.0);
    hint->set_autowrap(true);
    hint->set_mouse_filter(MouseFilter::IGNORE);
    _hint = add_child(std::move(hint));
}

void Boot::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<Boot>(); });
}

void Boot::enter_tree() {
    Control::enter_tree();
    if (resource_exists(BrandMotion::LOGO_PATH)) {
        _show_logo();
    } else {
        BrandMotion::attach_text_float(_title, 1.2);
    }
    // The browser lets the page sound only after a gesture: the screen waits for one, on START.
    _web = services::is_web_build(*this);
    if (_web) {
        _hint->set_text(WEB_HINT);
        // Above the START button, which takes the hint's place at the bottom.
        _hint->set_offsets(-400.0, -START_BOTTOM - START_HEIGHT - 52.0, 400.0, -START_BOTTOM - START_HEIGHT - 12.0);
        // The check keeps a second entry into the tree from adding another button.
        if (_start == nullptr) _add_start_button();
    }
}

void Boot::_add_start_button() {
    auto start = std::make_unique<Button>("START", "Start");
    start->set_custom_minimum_size({START_WIDTH, START_HEIGHT});
    start->set_anchors(0.5, 1.0, 0.5, 1.0);
    start->set_offsets(-START_WIDTH / 2, -START_BOTTOM - START_HEIGHT, START_WIDTH / 2, -START_BOTTOM);
    start->add_theme_font_size_override("font_size", START_FONT_SIZE);
    // Above the logo, which has z index 10.
    start->set_z_index(100);
    _start = add_child(std::move(start));
    _start->pressed.connect(handle(), [this] { depart(); });
}

void Boot::_show_logo() {
    _title->hide();
    auto logo = std::make_unique<TextureRect>("Logo");
    logo->set_texture(load_resource_texture(BrandMotion::LOGO_PATH));
    logo->set_stretch_mode(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    logo->set_expand(true);
    logo->set_mouse_filter(MouseFilter::IGNORE);
    logo->set_anchors(0.5, 0.0, 0.5, 0.0);
    logo->set_offsets(-LOGO_WIDTH / 2, LOGO_TOP, LOGO_WIDTH / 2, LOGO_TOP + LOGO_HEIGHT);
    logo->set_pivot_offset({LOGO_WIDTH / 2, LOGO_HEIGHT / 2});
    logo->set_z_index(10);
    // Scale and transparency start at the same values the tweens begin with, so the logo does not
    // flash at full size before the entrance runs.
    logo->set_scale({0.72, 0.72});
    logo->set_modulate(Color{1.0, 1.0, 1.0, 0.0});
    _logo = add_child(std::move(logo));

    Tween& entrance = create_tween();
    // Fade and growth run side by side, the fade for 0.35 s and the growth for 0.55 s. The
    // floating motion is attached when both are done, so it does not compete with the entrance for
    // the scale.
    entrance.set_parallel(true);
    entrance.tween_property([this](double a) { _logo->set_modulate(Color{1.0, 1.0, 1.0, a}); }, 0.0, 1.0, 0.35);
    entrance.tween_property([this](double s) { _logo->set_scale({s, s}); }, 0.72, 1.0, 0.55).set_ease(Ease::BACK_OUT);
    entrance.finished.connect(handle(), [this] { BrandMotion::attach_float(_logo, 1.15); });
}

// The countdown is for builds outside the browser; on the web no time limit applies.
void Boot::process(double dt) {
    if (_leaving || _web) return;
    _delay_left -= dt;
    if (_delay_left <= 0.0) depart();
}

void Boot::input(const InputEvent& event) {
    if (_leaving || !is_trigger(event)) return;
    // The press is marked as handled before leaving, so it does not also act on something else.
    if (SceneTree* t = tree()) t->set_input_as_handled();
    depart();
}

void Boot::depart() {
    if (_leaving) return;
    // Set before anything else, as a key, the START button and the timer can all call this. Later
    // calls return at once, so the menu is opened for one departure only.
    _leaving = true;
    if (Cutscenes* cs = services::cutscenes(*this)) cs->stop_loading();
    AudioBus* bus = services::audio_bus(*this);
    if (_web) {
        // Inside the player's press, the one moment the page may start its audio.
        if (SceneTree* t = tree()) t->extension<PageHost>().page().eval(PAGE_UNLOCK_SCRIPT);
        if (bus) {
            bus->unlock_web_audio();
            bus->play_sfx("ui_click");
            bus->play_music("menu");
        }
        // The menu is opened after the current input event is done, because opening it replaces
        // the screen whose handler is still running.
        if (SceneTree* t = tree())
            t->call_deferred(*this, [this] {
                if (Game* game = services::game(*this)) game->open_main_menu();
            });
        return;
    }
    if (bus) bus->unlock_web_audio();
    // The handle is held by the callback and outlives the node. Its `node` must be tested before
    // is_inside_tree(), which is a call on `this` and not allowed once the screen has been
    // destroyed during the spin.
    const NodeHandlePtr me = handle();
    BrandMotion::spin_out(this, true, 1.0, [this, me] {
        if (!me->node || !is_inside_tree()) return;
        if (Game* game = services::game(*this)) game->open_main_menu();
    });
}

}  // namespace zorps
