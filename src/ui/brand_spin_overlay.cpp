/*
 * Covers the window with a veil, whirls a logo over it in two timed phases, then runs the stored
 * completion. The constructor puts both children in their starting pose; ready() sizes them to the
 * window and starts the first tween. Its finished signal starts the second tween, and that one's
 * finished signal leads to finish(). Each phase begins at the very values the one before ended on,
 * so a number changed on one side must be changed on the other.
 */
#include "ui/brand_spin_overlay.hpp"

#include <cmath>
#include <numbers>

#include "engine/scene/scene_tree.hpp"
#include "engine/scene/tween.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/texture_rect.hpp"
#include "ui/brand_motion.hpp"

namespace zorps {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

}  // namespace

BrandSpinOverlay::BrandSpinOverlay(std::shared_ptr<const Texture> logo, std::function<void()> completion)
    : CanvasLayer(BrandMotion::SPIN_NAME, BrandMotion::SPIN_LAYER), _completion(std::move(completion)) {
    // In window pixels, as the screens it covers: the logo's side is a share of the window's.
    _veil = emplace_child<Panel>("Veil");
    _veil->set_window_pixels(true);
    _veil->set_mouse_filter(MouseFilter::STOP);
    set_veil_alpha(0.0);
    _logo = emplace_child<TextureRect>("Logo");
    _logo->set_window_pixels(true);
    _logo->set_texture(std::move(logo));
    _logo->set_expand(true);
    _logo->set_stretch_mode(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    _logo->set_mouse_filter(MouseFilter::IGNORE);
    // Scale, angle and both alphas match the start values of the first tween, so nothing jumps
    // when it begins.
    _logo->set_scale({0.12, 0.12});
    _logo->set_rotation(-220.0 * DEG);
    set_logo_alpha(0.0);
}

void BrandSpinOverlay::set_veil_alpha(double a) {
    // Kept in a field because the style box made below is the only other place that holds it, and
    // veil_alpha() has to report it.
    _veil_alpha = a;
    auto box = StyleBoxFlat::make(VEIL_COLOR.with_alpha(a), {0, 0, 0, 0}, 0.0, 0.0);
    _veil->add_theme_stylebox_override("panel", box);
}

void BrandSpinOverlay::set_logo_alpha(double a) { _logo->set_modulate(colors::WHITE.with_alpha(a)); }

void BrandSpinOverlay::ready() {
    GuiSystem& gui = GuiSystem::of(*tree());
    gui.layout_now();
    const Rect2 visible{{}, gui.window_size()};
    _veil->set_position(visible.position);
    _veil->set_size(visible.size);
    const double side = BrandMotion::spin_logo_side(visible.size.x, visible.size.y);
    _logo->set_position(visible.center() - Vec2{side, side} * 0.5);
    _logo->set_size({side, side});
    // Rotation and scale act about the square's middle: a side of 400 puts the pivot at 200, 200.
    _logo->set_pivot_offset({side * 0.5, side * 0.5});

    Tween& first = create_tween();
    first.set_parallel(true);
    first.tween_property([this](double a) { set_veil_alpha(a); }, 0.0, 0.72, 0.22).set_ease(Ease::SINE_OUT);
    first.tween_property([this](double a) { set_logo_alpha(a); }, 0.0, 1.0, 0.16);
    first.tween_property([this](double r) { _logo->set_rotation(r * DEG); }, -220.0, 28.0, 0.55).set_ease(Ease::BACK_OUT);
    first.tween_property([this](double s) { _logo->set_scale({s, s}); }, 0.12, 1.15, 0.55).set_ease(Ease::BACK_OUT);
    first.finished.connect(handle(), [this] { start_second_phase(); });
}

void BrandSpinOverlay::start_second_phase() {
    Tween& second = create_tween();
    second.set_parallel(true);
    second.tween_property([this](double r) { _logo->set_rotation(r * DEG); }, 28.0, 400.0, 0.38).set_ease(Ease::CUBIC_IN);
    second.tween_property([this](double s) { _logo->set_scale({s, s}); }, 1.15, 2.6, 0.38).set_ease(Ease::CUBIC_IN);
    // The delay makes this the longest track, 0.12 + 0.28 = 0.40 s; with the first phase's 0.55 s
    // that gives the 0.95 s of SPIN_SECONDS.
    second.tween_property([this](double a) { set_logo_alpha(a); }, 1.0, 0.0, 0.28).set_delay(0.12);
    second.tween_property([this](double a) { set_veil_alpha(a); }, 0.72, 1.0, 0.34);
    second.finished.connect(handle(), [this] { finish(); });
}

void BrandSpinOverlay::finish() {
    // Taking it empties the field, so nobody else can run it again, and the local copy does not
    // depend on the overlay any more.
    std::function<void()> done = take_completion();
    // Renamed first, so a spin started from the completion finds no overlay of its own name.
    set_name(std::string(BrandMotion::SPIN_NAME) + "Done");
    queue_free();
    if (done) done();
}

}  // namespace zorps
