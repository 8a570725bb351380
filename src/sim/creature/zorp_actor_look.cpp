/*
 * Draws a creature: sprite, team ring, name and health plate, aim line, held weapon and predicted
 * shot path. _build_visuals() creates the child parts once; each Part keeps its own shape, colour
 * or text and queues a redraw when a setter changes it. _refresh_label() copies name, team colour
 * and health into those parts, while draw() and the overlay's painter read the creature's live
 * state and need _redraw_all() to be repainted. Code that touches a part checks it for null,
 * because looks and menu settings may arrive before the parts exist.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/sprite_frames.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_loader.hpp"
#include "engine/io/paths.hpp"
#include "services/look_record.hpp"
#include "services/weapons.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/creature/zorp_actor_parts.hpp"
#include "sim/match/zorp_match_hooks.hpp"
#include "visual/sprite_sheets.hpp"

namespace zorps {

// ---------------------------------------------------------------------------------------------
// Parts

namespace zorp_parts {

// The kind is fixed here and decides which fields draw() uses; setting text on a RECT, for
// instance, shows nothing.
Part::Part(std::string name, Kind kind) : Node2D(std::move(name)), _kind(kind) {}

void Part::set_points(std::vector<Vec2> points) {
    _points = std::move(points);
    queue_redraw();
}

// An equal value returns early, as in the colour, text and font size setters, so a label refresh
// that changes nothing costs these parts no redraw.
void Part::set_rect(Rect2 rect) {
    if (rect == _rect) return;
    _rect = rect;
    queue_redraw();
}

void Part::set_color(Color color) {
    if (color == _color) return;
    _color = color;
    queue_redraw();
}

void Part::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    queue_redraw();
}

void Part::set_font_size(int size) {
    if (size == _font_size) return;
    _font_size = size;
    queue_redraw();
}

void Part::set_shadow(double opacity, Vec2 offset) {
    _shadow_opacity = opacity;
    _shadow_offset = offset;
    queue_redraw();
}

// The function is kept and called at each later draw, so whatever it captures must live as long as
// the part. Changes in what it reads do not queue a redraw by themselves.
void Part::set_painter(std::function<void(Canvas&)> painter) {
    _painter = std::move(painter);
    queue_redraw();
}

// Incomplete content draws nothing: fewer than three polygon points, an empty text or an unset
// painter.
void Part::draw(Canvas& canvas) {
    switch (_kind) {
        case Kind::POLYGON:
            if (_points.size() >= 3) canvas.draw_polygon(_points, _color);
            break;
        case Kind::RECT:
            canvas.draw_rect(_rect, _color, true);
            break;
        case Kind::TEXT: {
            if (_text.empty()) break;
            // The box only positions the text and does not clip or shrink it. In a box starting at
            // x = -28 and 56 wide, a text 20 wide starts at -28 + 18 = -10; one wider than the box
            // sticks out equally on both sides.
            const Vec2 size = TextRenderer::shared().measure(_text, _font_size);
            // Centred in its box, both ways.
            const Vec2 at{_rect.position.x + (_rect.size.x - size.x) * 0.5,
                          _rect.position.y + (_rect.size.y - size.y) * 0.5};
            TextStyle style;
            style.size = _font_size;
            style.color = _color;
            style.shadow = _shadow_opacity > 0.0;
            style.shadow_color = Color{0.0, 0.0, 0.0, _shadow_opacity};
            style.shadow_offset = _shadow_offset;
            canvas.draw_text(at, _text, style);
            break;
        }
        case Kind::PAINTER:
            if (_painter) _painter(canvas);
            break;
    }
}

}  // namespace zorp_parts

using zorp_parts::Part;

namespace {

constexpr Color STEEL{0.92, 0.92, 0.95};
// Width of a full health bar. Both bar rectangles start at x = -18, half of this, which centres
// them on the creature; change the two together.
constexpr double BAR_WIDTH = 36.0;

Color with_alpha(Color c, double a) { return c.with_alpha(a); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Visual build

void ZorpActor::_build_visuals() {
    // A second run would add every part again. apply_look() also reads this flag to know whether
    // there is anything to update.
    if (_visuals_built) return;
    _visuals_built = true;

    // Team ring, behind every other part.
    _ring = emplace_child<Part>("TeamRing", Part::Kind::POLYGON);
    _ring->set_points({{-16, 6}, {-12, 10}, {12, 10}, {16, 6}, {12, 3}, {-12, 3}});
    _ring->set_z_index(-1);

    // Sprite: the body's frame set, or the still fallback picture.
    _apply_body_frames();

    // Badge, labels, bar, claim marker.
    _badge = emplace_child<Part>("NameBadge", Part::Kind::RECT);
    _badge->set_rect({-40, -74, 80, 14});

    _name_label = emplace_child<Part>("NameLabel", Part::Kind::TEXT);
    _name_label->set_rect({-52, -76, 104, 16});
    _name_label->set_font_size(12);
    _name_label->set_color(colors::WHITE);
    _name_label->set_shadow(0.95, {1, 1});

    _health_label = emplace_child<Part>("HealthLabel", Part::Kind::TEXT);
    _health_label->set_rect({-28, -56, 56, 18});
    _health_label->set_font_size(15);
    _health_label->set_shadow(0.95, {1, 1});

    _bar_back = emplace_child<Part>("HealthBarBack", Part::Kind::RECT);
    _bar_back->set_rect({-18, -38, BAR_WIDTH, 5});
    _bar_back->set_color({0.08, 0.08, 0.1, 0.9});

    _bar_fill = emplace_child<Part>("HealthBarFill", Part::Kind::RECT);
    _bar_fill->set_rect({-18, -38, BAR_WIDTH, 5});

    _marker = emplace_child<Part>("ClaimMarker", Part::Kind::POLYGON);
    _marker->set_points({{0, -92}, {-9, -76}, {9, -76}});
    _marker->set_position({0, -88});
    _marker->hide();

    // The charge pip sits over the health label, so it is drawn by the last part.
    _overlay = emplace_child<Part>("Overlay", Part::Kind::PAINTER);
    // Whether to show the pip is decided at each draw, so the overlay never has to be shown or
    // hidden when a charge starts or ends.
    _overlay->set_painter([this](Canvas& canvas) {
        if (is_alive() && state == State::ACTIVE && charging) _draw_charge_pip(canvas);
    });

    // Runs last because it colours the ring, badge, marker and sprite made above and passes over
    // those that are still null.
    _apply_team_tint();
}

bool ZorpActor::_frames_have(const std::string& anim) const {
    return _frames && _frames->frame_count(anim) > 0;
}

// Switches between an animated sprite and a still picture, so that at most one of them is held. A
// frame set counts as usable only if it has "idle" frames, since that is the animation fallen back
// to.
void ZorpActor::_apply_body_frames() {
    const int body = std::clamp(body_id, 1, 3);
    std::shared_ptr<const SpriteFrames> frames = SpriteSheets::hero_frames(body);
    const bool has_idle = frames && frames->frame_count("idle") > 0;
    if (has_idle) {
        _frames = std::move(frames);
        if (!_anim_sprite) {
            if (_still_sprite) {
                // The old node stays in the tree until its queued free, so it gives up the name
                // "Sprite" that its replacement takes.
                _still_sprite->set_name("");
                _still_sprite->hide();
                _still_sprite->queue_free();
                _still_sprite = nullptr;
            }
            auto sprite = std::make_unique<AnimatedSprite2D>("Sprite");
            sprite->set_centered(true);
            sprite->set_position({0.0, _base_sprite_y});
            sprite->set_scale({SPRITE_SCALE, SPRITE_SCALE});
            sprite->set_filter(TextureFilter::Nearest);
            _anim_sprite = add_child(std::move(sprite));
            // Right after the ring, so the labels draw over it.
            if (_ring) move_child(_anim_sprite, static_cast<std::size_t>(_ring->index_in_parent() + 1));
        }
        _anim_sprite->set_sprite_frames(_frames);
        // A change of body keeps the current animation if the new set has it; otherwise it drops
        // to "idle", which the check above has shown to exist.
        const std::string keep = _frames_have(_anim) ? _anim : std::string("idle");
        _anim = keep;
        _anim_sprite->play(keep);
        return;
    }
    // No idle frames: the still picture if there is one (and then no animations at all).
    if (_anim_sprite) {
        // Freed with the frame, never from inside the step that asked for the change.
        _anim_sprite->set_name("");
        _anim_sprite->hide();
        _anim_sprite->queue_free();
        _anim_sprite = nullptr;
    }
    // Without a set, _frames_have() answers false for every animation.
    _frames.reset();
    if (_still_sprite) return;
    // If the picture cannot be loaded there is no sprite node at all, and the circle that draw()
    // paints in place of an animated sprite marks the body.
    if (std::shared_ptr<Texture> tex = load_resource_texture(FALLBACK_SPRITE)) {
        auto still = std::make_unique<Sprite2D>("Sprite");
        still->set_texture(std::move(tex));
        still->set_centered(true);
        still->set_position({0.0, -6.0});
        still->set_scale({0.055, 0.055});
        _still_sprite = add_child(std::move(still));
        if (_ring) move_child(_still_sprite, static_cast<std::size_t>(_ring->index_in_parent() + 1));
    }
}

// Each channel is mapped from 0..1 to 0.35..1.25, so a team colour with no blue still leaves 35%
// of the sprite's blue, and a full channel brightens it beyond the original.
void ZorpActor::_apply_team_tint() {
    const Color tint{0.35 + 0.9 * team_color.r, 0.35 + 0.9 * team_color.g, 0.35 + 0.9 * team_color.b, 1.0};
    if (_anim_sprite) _anim_sprite->set_modulate(tint);
    if (_still_sprite) _still_sprite->set_modulate(tint);
    if (_ring) _ring->set_color(with_alpha(team_color, 0.75));
    if (_badge) _badge->set_color(with_alpha(team_color, 0.85));
    if (_marker) _marker->set_color(team_color.lightened(0.35));
}

void ZorpActor::apply_look(const LookRecord& look) {
    nlohmann::json j = nlohmann::json::object();
    j["body_id"] = look.body_id;
    apply_look(j);
}

// Unusable JSON keeps the current body, but the tint and labels are still brought up to date, so
// this also serves to show a changed name or team colour.
void ZorpActor::apply_look(const nlohmann::json& look) {
    if (look.is_object()) {
        const auto it = look.find("body_id");
        if (it != look.end() && it->is_number()) {
            const double v = it->get<double>();
            // Whole number, bounded to the three bodies (a NaN keeps the current one).
            if (std::isfinite(v)) body_id = static_cast<int>(std::clamp(std::trunc(v), 1.0, 3.0));
        }
    }
    // Before the parts exist only body_id is stored; _build_visuals() reads it when it picks the
    // frames.
    if (!is_inside_tree() || !_visuals_built) return;
    if (_anim_sprite) {
        const int body = std::clamp(body_id, 1, 3);
        std::shared_ptr<const SpriteFrames> frames = SpriteSheets::hero_frames(body);
        // If the new body has no idle frames, the sprite goes on showing the set it has.
        if (frames && frames->frame_count("idle") > 0) {
            _frames = std::move(frames);
            _anim_sprite->set_sprite_frames(_frames);
            const std::string keep = _frames_have(_anim) ? _anim : std::string("idle");
            _anim = keep;
            _anim_sprite->play(keep);
        }
    }
    _apply_team_tint();
    _refresh_label();
}

void ZorpActor::configure_menu_mascot() {
    set_meta("menu_parade", true);
    can_drown = false;
    set_collision_layer(0);
    set_collision_mask(0);
    set_physics_process(false);
    set_active(false);
    // The ring is left out and stays with the figure. The parts are null if this runs before
    // _build_visuals().
    for (Part* p : {_health_label, _bar_back, _bar_fill, _name_label, _badge, _marker})
        if (p) p->hide();
    show();
    set_modulate(colors::WHITE);
    set_z_index(MASCOT_DRAW_LAYER);
}

// ---------------------------------------------------------------------------------------------
// Labels and colours

double ZorpActor::health_ratio() const {
    // Dividing by at least 1 avoids a division by zero. Health that is infinite or NaN gives a
    // ratio of 0, an empty bar.
    const double r = health / std::max(1.0, max_health);
    return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
}

Color ZorpActor::health_color(double ratio) const {
    if (ratio < 0.0) ratio = health_ratio();
    const Color base = team_color.lightened(0.15);
    if (ratio > 0.55) return base;
    if (ratio > 0.28) return base.lerp(Color{0.98, 0.86, 0.22, base.a}, 0.55);
    return base.lerp(Color{0.95, 0.28, 0.22, base.a}, 0.75);
}

std::string ZorpActor::health_text() const {
    // Health another peer wrote may be any number; a count past the largest shown is shown as it.
    constexpr double MOST_SHOWN = 999999.0;
    // Rounding up keeps a creature with 0.2 health from reading 0 while it still lives. The clamp
    // comes before the cast because converting a double too large for the integer type is
    // undefined.
    const double shown = std::isfinite(health) ? std::clamp(std::ceil(health), 0.0, MOST_SHOWN) : 0.0;
    return std::to_string(static_cast<long long>(shown));
}

void ZorpActor::_refresh_label() {
    const bool alive = is_alive();
    // A menu figure keeps its labels hidden, also when it was made one before its parts existed.
    const bool mascot = get_meta<bool>("menu_parade", false);
    if (_name_label) {
        _name_label->set_text(zorp_name);
        _name_label->set_color(colors::WHITE);
        if (mascot) _name_label->hide();
    }
    if (_badge) {
        _badge->set_color(with_alpha(team_color, 0.85));
        _badge->set_visible(alive && !mascot);
    }
    if (_ring) {
        _ring->set_visible(alive);
        _ring->set_color(with_alpha(team_color, 0.75));
    }
    // Text and bar share one ratio and colour, so they change bands together.
    const double ratio = health_ratio();
    const Color c = health_color(ratio);
    if (_health_label) {
        _health_label->set_text(health_text());
        _health_label->set_color(c);
        _health_label->set_visible(alive && !mascot);
    }
    if (_bar_fill) {
        // The left edge stays put and only the width shrinks: a ratio of 0.25 leaves 9 of 36 px,
        // so the bar empties from the right.
        _bar_fill->set_rect({-18, -38, BAR_WIDTH * ratio, 5});
        _bar_fill->set_color(c);
        _bar_fill->set_visible(alive && !mascot);
    }
    if (_bar_back) _bar_back->set_visible(alive && !mascot);
    _redraw_all();
}

// draw() and the overlay read fields such as the aim and charge directly, with no setter to queue
// the redraw for them.
void ZorpActor::_redraw_all() {
    queue_redraw();
    if (_overlay) _overlay->queue_redraw();
}

void ZorpActor::set_plate_layout(double lift, double scale) {
    // Input is cleaned before the comparison below, so a repeated bad value does not lay the plate
    // out again. A negative or non-finite lift becomes 0 and a non-finite scale becomes 1.
    lift = std::isfinite(lift) ? std::max(0.0, lift) : 0.0;
    scale = std::isfinite(scale) ? std::clamp(scale, 0.25, 4.0) : 1.0;
    if (lift == _plate_lift && scale == _plate_scale) return;
    _plate_lift = lift;
    _plate_scale = scale;
    // A part's point q lands at foot + scale * (q - foot), lifted.
    const Vec2 foot{0.0, PLATE_BASE.end().y};
    // Scaling happens about each part's origin, so the position makes up for the foot moving. With
    // a foot at y = -33, scale 2 and lift 10, this gives 33 - 10 = 23, and the foot lands at -66 +
    // 23 = -43, its old place raised by 10.
    const Vec2 at = foot * (1.0 - scale) - Vec2{0.0, lift};
    for (Part* p : {_badge, _name_label, _health_label, _bar_back, _bar_fill}) {
        if (p == nullptr) continue;
        p->set_position(at);
        p->set_scale({scale, scale});
    }
    _update_claim_marker();
}

// The world-space counterpart of set_plate_layout(): the bottom edge stays at the lifted foot, and
// a larger scale grows the plate upward and to both sides. It has to follow any change to that
// formula.
Rect2 ZorpActor::plate_rect() const {
    const Vec2 foot = global_position() + Vec2{0.0, PLATE_BASE.end().y - _plate_lift};
    const Vec2 size = PLATE_BASE.size * _plate_scale;
    return {foot - Vec2{size.x * 0.5, size.y}, size};
}

Node2D* ZorpActor::claim_marker() const { return _marker; }

// Finds only the parts listed here; the sprite is not among them. Returns null for an unknown name
// or before the parts are built.
Node2D* ZorpActor::part(const std::string& name) const {
    for (Part* p : {_ring, _badge, _name_label, _health_label, _bar_back, _bar_fill, _marker, _overlay})
        if (p && p->name() == name) return p;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Aim geometry

Vec2 ZorpActor::get_aim_dir() const {
    // At -24 degrees facing left, cosine 0.91 and sine -0.41 give (-0.91, -0.41): left and upward,
    // as y grows downward.
    const double a = aim_angle * std::numbers::pi / 180.0;
    const double c = det_math::det_cos(a), s = det_math::det_sin(a);
    return facing > 0 ? Vec2{c, s} : Vec2{-c, s};
}

Vec2 ZorpActor::get_muzzle_position() const { return global_position() + MUZZLE_LOCAL; }

// ---------------------------------------------------------------------------------------------
// Drawing

void ZorpActor::draw(Canvas& canvas) {
    if (!is_alive()) return;
    if (!_anim_sprite) canvas.draw_circle({0, -4}, 11, team_color);
    canvas.draw_circle({0, -6}, 15, with_alpha(team_color, 0.22));
    if (state != State::ACTIVE) return;

    const Vec2 d = get_aim_dir();
    const Vec2 m = MUZZLE_LOCAL;
    canvas.draw_line(m, m + d * 42.0, with_alpha(team_color.lightened(0.45), 0.95), 2.5);
    canvas.draw_circle(m + d * 42.0, 3, Color{1.0, 0.95, 0.4});
    // The aim direction turned by a right angle, used for the cross ticks below. They sit 12, 20,
    // 28 and 36 px from the muzzle, short of the dot at 42.
    const Vec2 p{d.y, -d.x};
    for (int i = 0; i < 4; ++i) {
        const Vec2 at = m + d * (12.0 + 8.0 * i);
        canvas.draw_line(at + p * 3.0, at - p * 3.0, Color{1, 1, 1, 0.35}, 1.0);
    }
    _draw_held_weapon(canvas, d, m);
    _draw_aim_arc(canvas);
    // The charge pip comes last, from the overlay part (it must cover the health label).
}

void ZorpActor::_draw_held_weapon(Canvas& canvas, Vec2 d, Vec2 m) const {
    if (held_weapon_id.empty()) return;
    // Multiplying by the facing keeps this on the same side of the weapon when the creature turns:
    // aiming level, it is (0, -1), upward, both to the right and to the left.
    const Vec2 side = Vec2{d.y, -d.x} * static_cast<double>(facing);
    const Vec2 grip = m + d * 4.0;
    const Vec2 tip = m + d * 18.0;
    const std::string& id = held_weapon_id;
    // Ids are matched exactly. One found in no group falls through to the plain steel line at the
    // end, so a new weapon still shows something.
    auto is = [&id](std::initializer_list<const char*> ids) {
        for (const char* x : ids)
            if (id == x) return true;
        return false;
    };
    if (is({"spore_bazooka", "homing_antibody"})) {
        canvas.draw_line(grip, tip + d * 8.0, STEEL, 3.5);
        canvas.draw_circle(tip + d * 8.0, 3, team_color);
    } else if (is({"culture_grenade", "petrol_bomb", "holy_hand_culture", "spore_cluster"})) {
        const Vec2 bomb = grip + d * 8.0;
        canvas.draw_circle(bomb, 4.5, Color{0.2, 0.55, 0.25});
        // The fuse points straight up whatever the aim, unlike the shapes built from d.
        canvas.draw_line(bomb, bomb + Vec2{0, -6}, Color{0.9, 0.7, 0.2}, 1.5);
    } else if (is({"serum_shotgun", "pipette_pistol", "auto_injector", "culture_minigun"})) {
        canvas.draw_line(grip, tip, STEEL, 2.2);
        canvas.draw_line(grip, grip + side * 5.0 - d * 2.0, STEEL, 2.0);
    } else if (id == "dynamite") {
        // Subtracting half of the 6 by 12 size centres the stick on its point. The rectangle stays
        // upright at every aim angle.
        const Vec2 corner = grip + d * 2.0 - Vec2{3, 6};
        canvas.draw_rect(Rect2{corner, {6, 12}}, Color{0.75, 0.2, 0.15}, true);
    } else if (id == "pilus_rope") {
        canvas.draw_line(grip, tip, Color{0.85, 0.75, 0.45}, 1.8);
    } else if (is({"enzyme_torch", "flamethrower"})) {
        canvas.draw_line(grip, tip, Color{0.35, 0.35, 0.4}, 3.0);
        canvas.draw_circle(tip, 3.5, Color{1.0, 0.45, 0.1, 0.9});
    } else {
        canvas.draw_line(grip, tip, STEEL, 2.0);
    }
}

// Simulates the shot in world space and draws it as a dashed line. Nothing is drawn without a held
// weapon, a Weapons node or a record for the id, or for behaviours other than "projectile" and
// "lobbed".
void ZorpActor::_draw_aim_arc(Canvas& canvas) const {
    if (held_weapon_id.empty()) return;
    SceneTree* t = tree();
    const Weapons* weapons = t ? t->root().get_node<Weapons>("Weapons") : nullptr;
    if (!weapons) return;
    const WeaponRecord* rec = weapons->find(held_weapon_id);
    if (!rec) return;
    if (rec->behavior_type != "projectile" && rec->behavior_type != "lobbed") return;

    // The floor of 0.05 keeps the predicted path from collapsing when the charge is 0.
    const double c = std::clamp(aim_preview_charge, 0.05, 1.0);
    const bool lobbed = rec->behavior_type == "lobbed";
    // Speed, loft and gravity all depend on the charge. The preview is only as good as its
    // agreement with the fired shot, so a change to these factors on one side is needed on the
    // other.
    double speed = rec->projectile_speed * Weapons::charge_speed_mul(c);
    const double loft = weapons->charge_projectile_loft(c, lobbed, rec->id);
    if (rec->id == "spore_cluster") speed *= 1.08;
    const double grav_scale = rec->gravity_scale * weapons->charge_gravity_mul(c, lobbed, rec->id);

    double wind = 0.0;
    // Wind stays 0 if the weapon ignores it, the parent offers no match hooks or the match has no
    // wind service.
    if (rec->wind_affected) {
        if (const auto* hooks = dynamic_cast<const ZorpMatchHooks*>(parent()))
            if (const WindService* w = hooks->match_wind_service()) wind = w->wind_force();
    }
    const PixelTerrain* terrain = _find_terrain();

    const Vec2 d = get_aim_dir();
    Vec2 pos = get_muzzle_position() + d * SHOT_START_DISTANCE;
    Vec2 vel = d * speed + Vec2{0.0, loft};
    constexpr double dt = 1.0 / 50.0;
    std::vector<Vec2> points;
    bool hit = false;
    // At most 90 steps of 0.02 s, or 1.8 s of flight. Velocity is updated before position: at
    // gravity scale 1 the first step adds 19.6 px/s downward and so already drops the point by
    // about 0.39 px.
    for (int i = 0; i < 90; ++i) {
        points.push_back(pos);
        vel.y += GRAVITY * grav_scale * dt;
        if (wind != 0.0) vel.x += wind * 220.0 * dt;
        pos += vel * dt;
        // Leaving these bounds ends the path without recording the outside point.
        if (pos.y > 2200.0 || pos.x < -500.0 || pos.x > 4500.0) break;
        // Ground is tested at the end of each step, so the marked impact can lie up to a step
        // inside the surface: 12 px at 600 px/s.
        if (terrain && terrain->is_solid(pos)) {
            points.push_back(pos);
            hit = true;
            break;
        }
    }
    // A single point remains when the very first step leaves the bounds, and there is no line to
    // draw.
    if (points.size() < 2) return;
    // Recorded in world space; drawn in the creature's own.
    const Vec2 origin = global_position();
    const Color dash = charging ? Color{1.0, 0.95, 0.35, 0.55} : Color{1.0, 0.95, 0.35, 0.38};
    const double width = charging ? 2.0 : 1.5;
    // Stepping by two joins points 0-1, 2-3 and so on, and the gaps between the pairs make the
    // dashes.
    for (std::size_t i = 1; i < points.size(); i += 2)
        canvas.draw_line(points[i - 1] - origin, points[i] - origin, dash, width);
    // The larger, stronger dot marks an impact; the fainter one only marks where the simulation
    // stopped.
    if (hit) canvas.draw_circle(points.back() - origin, 4, Color{1.0, 0.55, 0.2, 0.85});
    else canvas.draw_circle(points.back() - origin, 3, Color{1.0, 0.55, 0.2, 0.5});
}

void ZorpActor::_draw_charge_pip(Canvas& canvas) const {
    // Unlike the arc, the pip may show 0. The fill lies 1 px inside the 44 px frame, so a charge
    // of 0.5 fills 21 of 42 px, and the outline is drawn last to stay on top.
    const double pct = std::clamp(aim_preview_charge, 0.0, 1.0);
    canvas.draw_rect({-22, -52, 44, 7}, Color{0, 0, 0, 0.65}, true);
    canvas.draw_rect({-21, -51, 42.0 * pct, 5}, Color{1.0, 0.82, 0.2}, true);
    canvas.draw_rect({-22, -52, 44, 7}, Color{1, 1, 1, 0.35}, false, 1.0);
}

}  // namespace zorps
