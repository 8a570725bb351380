/*
 * Shows a texture inside a control. picture_rect turns the stretch mode and the control's size
 * into a rectangle in local coordinates, and draw either paints the whole texture there or, when
 * covering, only the part over the control.
 */
#include "engine/ui/texture_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.hpp"
#include "engine/render/texture.hpp"

namespace zorps {

TextureRect::TextureRect(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::PASS); }

void TextureRect::set_texture(std::shared_ptr<const Texture> t) {
    _texture = std::move(t);
    queue_layout();
    queue_redraw();
}

void TextureRect::set_stretch_mode(Stretch s) {
    _stretch = s;
    // The minimum size doesn't depend on the stretch mode, so no new layout is needed.
    queue_redraw();
}

void TextureRect::set_expand(bool on) {
    _expand = on;
    queue_layout();
}

Vec2 TextureRect::get_minimum_size() const {
    if (_expand || !_texture) return {};
    return {static_cast<double>(_texture->width()), static_cast<double>(_texture->height())};
}

Rect2 TextureRect::picture_rect() const {
    const Rect2 full{{}, size()};
    if (!_texture || _stretch == Stretch::SCALE) return full;
    const Vec2 ts{static_cast<double>(_texture->width()), static_cast<double>(_texture->height())};
    // Guards the divisions by the texture's size below.
    if (ts.x <= 0.0 || ts.y <= 0.0) return full;
    Vec2 s = ts;
    // A 200x100 texture in a 100x100 control scales by 0.5 to 100x50 here, but by 1 when covering,
    // where it stays 200x100.
    if (_stretch == Stretch::KEEP_ASPECT_CENTERED) s = ts * std::min(size().x / ts.x, size().y / ts.y);
    if (_stretch == Stretch::KEEP_ASPECT_COVERED) s = ts * std::max(size().x / ts.x, size().y / ts.y);
    // When covering, that texture starts at x = -50, and draw turns this negative offset into the
    // source's left edge.
    return Rect2{(size() - s) * 0.5, s};
}

void TextureRect::draw(Canvas& canvas) {
    if (!_texture) return;
    const Rect2 at = picture_rect();
    if (_stretch != Stretch::KEEP_ASPECT_COVERED || at.size.x <= 0.0 || at.size.y <= 0.0) {
        canvas.draw_texture_rect(_texture, at, colors::WHITE, false, false, TextureFilter::Linear);
        return;
    }
    // Only the part over the control is drawn: the picture's pixels per unit, from the cut edge.
    const Vec2 per{_texture->width() / at.size.x, _texture->height() / at.size.y};
    const Rect2 src{{-at.position.x * per.x, -at.position.y * per.y}, {size().x * per.x, size().y * per.y}};
    canvas.draw_texture_region(_texture, Rect2{{}, size()}, src, colors::WHITE, false, false, TextureFilter::Linear);
}

}  // namespace zorps
