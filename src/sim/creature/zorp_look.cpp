/*
 * Builds and animates the visible parts of one ZorpActor as child nodes, reading the body and
 * keeping only display state of its own. ready() connects the body's signals, builds the parts and
 * runs a first _sync(). After that physics_process() compares a snapshot of the body with the last
 * one shown, refreshes labels, frames and tint on a difference, then picks an animation and eases
 * squash and bob. Signal handlers cut in between steps and use _hurt_lock and _action_lock to hold
 * their animation against the per-step choice. draw() and the overlay's painter add the aim,
 * weapon and charge drawing for an active body.
 */
#include "sim/creature/zorp_look.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/core/det_math.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/sprite_frames.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_loader.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/scene/tween.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/creature/zorp_look_parts.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/zorp_match_hooks.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "visual/sprite_sheets.hpp"

namespace zorps {

using zorp_parts::Part;
using State = ZorpActor::State;

namespace {

constexpr Color STEEL{0.92, 0.92, 0.95};
constexpr double BAR_WIDTH = 36.0;
constexpr Color HIT_FLASH{1.4, 0.6, 0.6, 1.0};
constexpr double HIT_FLASH_SECONDS = 0.25;
constexpr double HURT_LOCK_SECONDS = 0.35;
// A landing faster than this squashes the sprite.
constexpr double LAND_SQUASH_SPEED = 80.0;

Color with_alpha(Color c, double a) { return c.with_alpha(a); }

// Returns the target exactly once it is within delta, so the value can't overshoot and swing
// around it: from 0.72 towards 1.0 with delta 0.2 gives 0.92, then 1.0.
double move_toward(double from, double to, double delta) {
    if (std::abs(to - from) <= delta) return to;
    return from + (to > from ? delta : -delta);
}

}  // namespace

// Only binds the body. The part pointers stay null until ready() builds the nodes.
ZorpLook::ZorpLook(const ZorpActor& body) : Node2D(NODE_NAME), _body(body) {}

ZorpLook::~ZorpLook() = default;

// Takes the first direct child that is a ZorpLook by type; the node name plays no role.
ZorpLook* ZorpLook::of(const ZorpActor& body) {
    for (const auto& child : body.children())
        if (auto* look = dynamic_cast<ZorpLook*>(child.get())) return look;
    return nullptr;
}

void ZorpLook::ready() {
    // The body's events reach a look that is its child; a look drawn on its own only draws.
    auto* body = dynamic_cast<ZorpActor*>(parent());
    if (body == &_body) {
        body->damaged.connect(handle(), [this](ZorpActor*, double) { _on_damaged(); });
        body->died.connect(handle(), [this](ZorpActor*) { _on_died(); });
        body->health_changed.connect(handle(), [this](double, double) { _sync(); });
        body->acted.connect(handle(), [this](std::string anim, double lock) { _play_action(anim, lock); });
        body->landed.connect(handle(), [this](double fall_speed) { _on_landed(fall_speed); });
    }
    // Parts come first, because _sync() returns at once while _ring is null.
    _build_parts();
    _sync();
}

// ---------------------------------------------------------------------------------------------
// Parts

void ZorpLook::_build_parts() {
    // _ring is the first part made and stands for the whole set, so a repeated ready() builds no
    // duplicates.
    if (_ring) return;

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
    // The painter reads the body each time it runs, so following the charge takes no more than a
    // redraw request.
    _overlay->set_painter([this](Canvas& canvas) {
        if (_body.is_alive() && _body.state() == State::ACTIVE && _body.aim().charging) draw_charge_pip(canvas);
    });

    _apply_team_tint();
}

// False for every name while the still picture is in use, since _frames is null then.
bool ZorpLook::_frames_have(const std::string& anim) const {
    return _frames && _frames->frame_count(anim) > 0;
}

// Switches between the animated sprite and the still picture, leaving at most one of the two
// pointers set. A sheet counts as usable only if "idle" has frames, because _play_anim() falls
// back to it. Ids outside 1 to 3 are clamped: 0 loads sheet 1 and 7 loads sheet 3.
void ZorpLook::_apply_body_frames() {
    const int body = std::clamp(_body.body_id(), 1, 3);
    std::shared_ptr<const SpriteFrames> frames = SpriteSheets::hero_frames(body);
    const bool has_idle = frames && frames->frame_count("idle") > 0;
    if (has_idle) {
        // The same sheet is already showing; going on would restart the running animation.
        if (frames == _frames && _anim_sprite) return;
        _frames = std::move(frames);
        if (!_anim_sprite) {
            if (_still_sprite) {
                // The old node lives on until the queued free runs, so it gives up its name and is
                // hidden now. Clearing the pointer keeps later tint and mirror calls away from it.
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
        // _frames already holds the new sheet here, so this asks whether the current animation
        // exists in it. If not, _anim drops to "idle" to match what is played.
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
    _frames.reset();
    // If the texture below can't be loaded, neither sprite exists and the disc that draw() paints
    // without an animated sprite is what remains.
    if (_still_sprite) return;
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

// Maps a team channel of 0 to 1 onto 0.35 to 1.25, so the sprite keeps some of each channel and
// gains brightness in the strong ones: (1, 0, 0) becomes (1.25, 0.35, 0.35).
void ZorpLook::_apply_team_tint() {
    const Color team = _body.team_color();
    const Color tint{0.35 + 0.9 * team.r, 0.35 + 0.9 * team.g, 0.35 + 0.9 * team.b, 1.0};
    if (_anim_sprite) _anim_sprite->set_modulate(tint);
    if (_still_sprite) _still_sprite->set_modulate(tint);
    if (_ring) _ring->set_color(with_alpha(team, 0.75));
    if (_badge) _badge->set_color(with_alpha(team, 0.85));
    if (_marker) _marker->set_color(team.lightened(0.35));
}

// ---------------------------------------------------------------------------------------------
// Following the body

ZorpLook::Shown ZorpLook::_shown_now() const {
    Shown s;
    s.health = _body.health();
    s.max_health = _body.max_health();
    s.alive = _body.is_alive();
    s.mascot = _body.is_menu_figure();
    // Clamped as in _apply_body_frames(), so going from id 3 to 7, which loads the same sheet,
    // doesn't count as a change.
    s.body_id = std::clamp(_body.body_id(), 1, 3);
    s.team_color = _body.team_color();
    s.name = _body.zorp_name();
    // No label shows the state. It is compared so that leaving ACTIVE reaches the redraw requests
    // in _refresh_labels(), which clears the aim line and charge pip once the per-step redraws
    // stop.
    s.state = static_cast<int>(_body.state());
    return s;
}

void ZorpLook::_sync() {
    if (!_ring) return;
    Shown now = _shown_now();
    if (now == _shown) return;
    const bool frames_changed = now.body_id != _shown.body_id;
    const bool tint_changed = !(now.team_color == _shown.team_color);
    _shown = std::move(now);
    if (frames_changed) _apply_body_frames();
    // New frames can mean a new sprite node, which carries no tint yet, so the tint follows a
    // frame change as well as a colour change.
    if (frames_changed || tint_changed) _apply_team_tint();
    _refresh_labels();
}

// Resets the snapshot to its defaults. Their body_id of 0 lies outside the clamped 1 to 3, so the
// _sync() that follows is sure to see a difference and reapply frames, tint and labels.
void ZorpLook::refresh() {
    _shown = Shown{};
    _sync();
}

// Physics time in milliseconds, or 0 outside a tree, where the sine waves fed by it rest at 0.
double ZorpLook::_clock_msec() const {
    const SceneTree* t = tree();
    return t ? static_cast<double>(t->physics_msec()) : 0.0;
}

void ZorpLook::physics_process(double dt) {
    // Runs before the early return, so the labels of a dead or halted body still follow it, while
    // the return leaves a death animation undisturbed.
    _sync();
    const ZorpActor& b = _body;
    // A figure the body stands still as (a menu's) keeps whatever it plays.
    if (!b.is_physics_processing() || b.state() == State::DEAD) return;
    _hurt_lock = std::max(0.0, _hurt_lock - dt);
    _mirror_sprite();
    // These modes go straight to _play_anim(), which ignores the hurt and action locks;
    // _update_animation() is where the locks are tested. Passing false for grounded lets the walk
    // bob fade.
    if (b.in_mode(ZorpActor::Mode::WARP) || b.in_mode(ZorpActor::Mode::KAMIKAZE)) {
        _play_anim("jump");
        _update_face_fx(dt, false);
        if (b.in_mode(ZorpActor::Mode::WARP)) {
            // Must return before _update_claim_marker(), which would show the marker again on an
            // ACTIVE body.
            if (_marker) _marker->hide();
            return;
        }
        _update_claim_marker();
        queue_redraw();
        if (_overlay) _overlay->queue_redraw();
        return;
    }
    if (b.in_mode(ZorpActor::Mode::TUNNEL)) {
        _play_anim(b.velocity.length() > 12.0 ? "walk" : "idle");
        _update_face_fx(dt, false);
    } else if (b.in_mode(ZorpActor::Mode::PARACHUTE) || b.in_mode(ZorpActor::Mode::JET)) {
        _play_anim("jump");
        _update_face_fx(dt, false);
    } else {
        // Tests the action lock before _update_face_fx() runs it down, so even a lock shorter than
        // one step holds for this step.
        _update_animation();
        _update_face_fx(dt, b.landed_last_tick());
    }
    _update_claim_marker();
    // Aim direction and charge are not part of Shown, so _sync() can't notice them move; an active
    // body is redrawn every step instead.
    if (b.state() == State::ACTIVE) {
        queue_redraw();
        if (_overlay) _overlay->queue_redraw();
    }
}

void ZorpLook::_on_damaged() {
    // A hit that a listener already turned into a death shows only the death.
    if (_body.state() == State::DEAD) return;
    if (is_inside_tree()) {
        // Sets the flash colour at once and lets the tween fade it to white. Outside a tree the
        // flash is skipped, as no tween would run to remove it.
        set_modulate(HIT_FLASH);
        create_tween().tween_property([this](Color c) { set_modulate(c); }, HIT_FLASH, colors::WHITE,
                                      HIT_FLASH_SECONDS);
    }
    if (_anim_sprite && _frames_have("hurt")) {
        // Played directly, because _play_anim() ignores a request for the animation already
        // running. A second hit therefore restarts "hurt" and sets the lock back to the full 0.35
        // s.
        _hurt_lock = HURT_LOCK_SECONDS;
        _anim = "hurt";
        _anim_sprite->play("hurt");
    }
    queue_redraw();
}

void ZorpLook::_on_died() {
    if (_marker) _marker->hide();
    if (_anim_sprite) {
        if (_frames_have("death")) {
            _anim = "death";
            _anim_sprite->play("death");
            _anim_sprite->set_modulate({0.85, 0.85, 0.85, 1.0});
        } else {
            _anim_sprite->set_modulate({0.35, 0.35, 0.35, 1.0});
        }
        // Comes after "death" so that "drown" wins when the sheet has both; the grey chosen above
        // stays.
        if (_body.stats().drowned && _frames_have("drown")) {
            _anim = "drown";
            _anim_sprite->play("drown");
        }
    }
    // Hides the badge, bar and health number now instead of at the next step. The tint is
    // reapplied only if the team colour or body id changed too, so the grey normally survives this
    // call.
    _sync();
    queue_redraw();
}

void ZorpLook::_on_landed(double fall_speed) {
    // With 0.72 the sprite is scaled by 1.35 * 1.28 = 1.728 across and 1.35 * 0.72 = 0.972 in
    // height. At 3.5 per second it is back to normal after about 0.08 s.
    if (fall_speed > LAND_SQUASH_SPEED) _squash = 0.72;
}

// ---------------------------------------------------------------------------------------------
// Animation and posture

void ZorpLook::_mirror_sprite() {
    if (_anim_sprite) _anim_sprite->set_flip_h(_body.aim().facing < 0);
    if (_still_sprite) _still_sprite->set_flip_h(_body.aim().facing < 0);
}

// Callers may ask for the same animation every step: while it runs the request is ignored, and
// once it has ended it starts again. _anim records the requested name even when "idle" plays in
// its place, so the next identical request doesn't restart "idle".
void ZorpLook::_play_anim(const std::string& name) {
    if (!_anim_sprite) return;
    if (name == _anim && _anim_sprite->is_playing()) return;
    _anim = name;
    if (_frames_have(name)) _anim_sprite->play(name);
    else if (_frames_have("idle")) _anim_sprite->play("idle");
}

// The longer of the old and new lock is kept, so a short action can't cut a long one short. The
// hurt lock is cleared so an action replaces a hurt pose, and 1.18 stretches the sprite upwards
// for a moment.
void ZorpLook::_play_action(const std::string& anim_name, double lock_seconds) {
    if (!_body.is_alive() || !_anim_sprite) return;
    _action_lock = std::max(_action_lock, lock_seconds);
    _hurt_lock = 0.0;
    _squash = 1.18;
    _play_anim(anim_name);
}

// Picks the first match in order: a running lock keeps the present animation, then frozen,
// charging, rope, aiming, airborne and walking, with "idle" for the rest.
void ZorpLook::_update_animation() {
    if (!_anim_sprite) return;
    if (_hurt_lock > 0.0 || _action_lock > 0.0) return;
    const ZorpActor& b = _body;
    if (b.state() == State::FROZEN) {
        _play_anim("frozen");
        return;
    }
    const bool grounded = b.landed_last_tick();
    // The thresholds leave gaps that fall to "idle": an active, grounded body moving sideways at
    // 15 is too fast for "aim" (under 12) and too slow for "walk" (over 18). Off the ground, a
    // vertical speed of 20 or less doesn't count as a jump.
    const char* name = "idle";
    if (b.aim().charging) name = "charge";
    else if (b.in_mode(ZorpActor::Mode::ROPE)) name = "rope";
    else if (b.in_mode(ZorpActor::Mode::KAMIKAZE)) name = "jump";
    else if (b.state() == State::ACTIVE && std::abs(b.velocity.x) < 12.0 && grounded) name = "aim";
    else if (!grounded && std::abs(b.velocity.y) > 20.0) name = "jump";
    else if (std::abs(b.velocity.x) > 18.0) name = "walk";
    _play_anim(name);
}

// Runs down the action lock and eases squash and bob, then writes both into the animated sprite.
// The still picture is not moved.
void ZorpLook::_update_face_fx(double dt, bool grounded) {
    const double t = _clock_msec();
    _action_lock = std::max(0.0, _action_lock - dt);
    _squash = move_toward(_squash, 1.0, 3.5 * dt);
    // Time is in milliseconds, so one bob takes 2 * pi / 0.02, about 314 ms, and moves the sprite
    // 1.5 units either way.
    if (std::abs(_body.velocity.x) > 18.0 && grounded) _walk_bob = 1.5 * det_math::det_sin(0.02 * t);
    else _walk_bob = move_toward(_walk_bob, 0.0, 8.0 * dt);
    // Overwrites any landing or action squash while charging, giving a pulse between 0.94 and
    // 1.06.
    if (_body.aim().charging) _squash = 1.0 + 0.06 * det_math::det_sin(0.02 * t);
    if (_anim_sprite) {
        _anim_sprite->set_position({0.0, _base_sprite_y + _walk_bob});
        // Width and height change in opposite directions, so a flattened sprite also gets wider.
        _anim_sprite->set_scale({SPRITE_SCALE * (2.0 - _squash), SPRITE_SCALE * _squash});
    }
}

// Shows the marker only in ACTIVE and raises it by as much as the plate's top has moved. With
// scale 2 and lift 10 the shift is 1 * 43 + 10 = 53, so it hovers around y = -141, 3 units either
// way.
void ZorpLook::_update_claim_marker() {
    if (!_marker) return;
    const bool show_it = _body.state() == State::ACTIVE;
    _marker->set_visible(show_it);
    // Above the plate however it is lifted and scaled.
    const double plate_top_shift = (_plate_scale - 1.0) * PLATE_BASE.size.y + _plate_lift;
    if (show_it) _marker->set_position({0.0, -88.0 - plate_top_shift + 3.0 * det_math::det_sin(0.01 * _clock_msec())});
}

// ---------------------------------------------------------------------------------------------
// Labels and colours

Color ZorpLook::health_color(double ratio) const {
    if (ratio < 0.0) ratio = _body.health_ratio();
    const Color base = _body.team_color().lightened(0.15);
    if (ratio > 0.55) return base;
    if (ratio > 0.28) return base.lerp(Color{0.98, 0.86, 0.22, base.a}, 0.55);
    return base.lerp(Color{0.95, 0.28, 0.22, base.a}, 0.75);
}

std::string ZorpLook::health_text() const {
    // Health another peer wrote may be any number; a count past the largest shown is shown as it.
    constexpr double MOST_SHOWN = 999999.0;
    const double health = _body.health();
    // Rounds up so that 0.2 health reads "1" and not "0"; NaN and infinities read "0". The clamp
    // has to come before the cast, since converting a double that long long can't hold is
    // undefined.
    const double shown = std::isfinite(health) ? std::clamp(std::ceil(health), 0.0, MOST_SHOWN) : 0.0;
    return std::to_string(static_cast<long long>(shown));
}

// Relies on _sync() having stored the new snapshot, which supplies alive and mascot; names,
// colours and ratio are read from the body.
void ZorpLook::_refresh_labels() {
    const bool alive = _shown.alive;
    // A menu figure keeps its labels hidden, also when it was made one before its parts existed.
    const bool mascot = _shown.mascot;
    const Color team = _body.team_color();
    if (_name_label) {
        _name_label->set_text(_body.zorp_name());
        _name_label->set_color(colors::WHITE);
        // The name is hidden only for a menu figure, so unlike the badge, bar and health number it
        // stays up after death.
        if (mascot) _name_label->hide();
    }
    if (_badge) {
        _badge->set_color(with_alpha(team, 0.85));
        _badge->set_visible(alive && !mascot);
    }
    if (_ring) {
        _ring->set_visible(alive);
        _ring->set_color(with_alpha(team, 0.75));
    }
    const double ratio = _body.health_ratio();
    const Color c = health_color(ratio);
    if (_health_label) {
        _health_label->set_text(health_text());
        _health_label->set_color(c);
        _health_label->set_visible(alive && !mascot);
    }
    if (_bar_fill) {
        // Only the width changes, so the bar shrinks towards its left edge: a ratio of 0.5 gives
        // 18 of 36 units.
        _bar_fill->set_rect({-18, -38, BAR_WIDTH * ratio, 5});
        _bar_fill->set_color(c);
        _bar_fill->set_visible(alive && !mascot);
    }
    if (_bar_back) _bar_back->set_visible(alive && !mascot);
    if (_marker && mascot) _marker->hide();
    queue_redraw();
    if (_overlay) _overlay->queue_redraw();
}

// Non-finite input falls back to no lift and scale 1; otherwise lift is at least 0 and scale stays
// within 0.25 to 4.
void ZorpLook::set_plate_layout(double lift, double scale) {
    lift = std::isfinite(lift) ? std::max(0.0, lift) : 0.0;
    scale = std::isfinite(scale) ? std::clamp(scale, 0.25, 4.0) : 1.0;
    if (lift == _plate_lift && scale == _plate_scale) return;
    _plate_lift = lift;
    _plate_scale = scale;
    // A part's point q lands at foot + scale * (q - foot), lifted.
    const Vec2 foot{0.0, PLATE_BASE.end().y};
    // The foot is at y = -76 + 43 = -33. For scale 2 and lift 10 the offset is 33 - 10 = 23, which
    // puts the foot at 23 + 2 * -33 = -43, exactly 10 higher.
    const Vec2 at = foot * (1.0 - scale) - Vec2{0.0, lift};
    for (Part* p : {_badge, _name_label, _health_label, _bar_back, _bar_fill}) {
        if (p == nullptr) continue;
        p->set_position(at);
        p->set_scale({scale, scale});
    }
    _update_claim_marker();
}

// Rebuilds the box from lift and scale without asking the parts. At global position (100, 200),
// scale 2 and lift 10, the foot is (100, 157) and the box starts at (-4, 71) with size 208 by 86.
Rect2 ZorpLook::plate_rect() const {
    const Vec2 foot = global_position() + Vec2{0.0, PLATE_BASE.end().y - _plate_lift};
    const Vec2 size = PLATE_BASE.size * _plate_scale;
    return {foot - Vec2{size.x * 0.5, size.y}, size};
}

Node2D* ZorpLook::claim_marker() const { return _marker; }

// Null for an unknown name, and for every name before ready() has built the parts.
Node2D* ZorpLook::part(const std::string& name) const {
    for (Part* p : {_ring, _badge, _name_label, _health_label, _bar_back, _bar_fill, _marker, _overlay})
        if (p && p->name() == name) return p;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void ZorpLook::draw(Canvas& canvas) {
    const ZorpActor& b = _body;
    if (!b.is_alive()) return;
    // Stands in for the figure whenever there is no animated sprite.
    if (!_anim_sprite) canvas.draw_circle({0, -4}, 11, b.team_color());
    canvas.draw_circle({0, -6}, 15, with_alpha(b.team_color(), 0.22));
    if (b.state() != State::ACTIVE) return;

    const Vec2 d = b.get_aim_dir();
    const Vec2 m = ZorpActor::MUZZLE_LOCAL;
    canvas.draw_line(m, m + d * 42.0, with_alpha(b.team_color().lightened(0.45), 0.95), 2.5);
    canvas.draw_circle(m + d * 42.0, 3, Color{1.0, 0.95, 0.4});
    // Perpendicular to the aim; the four ticks cross the line at 12, 20, 28 and 36 of its 42
    // units.
    const Vec2 p{d.y, -d.x};
    for (int i = 0; i < 4; ++i) {
        const Vec2 at = m + d * (12.0 + 8.0 * i);
        canvas.draw_line(at + p * 3.0, at - p * 3.0, Color{1, 1, 1, 0.35}, 1.0);
    }
    draw_held_weapon(canvas, d, m);
    draw_aim_arc(canvas);
    // The charge pip comes last, from the overlay part (it must cover the health label).
}

void ZorpLook::draw_held_weapon(Canvas& canvas, Vec2 d, Vec2 m) const {
    const std::string& id = _body.aim().weapon;
    if (id.empty()) return;
    // Multiplying by facing keeps this on the same side of the weapon when the aim is mirrored:
    // (1, 0) with facing 1 and (-1, 0) with facing -1 both give (0, -1).
    const Vec2 side = Vec2{d.y, -d.x} * static_cast<double>(_body.aim().facing);
    const Vec2 grip = m + d * 4.0;
    const Vec2 tip = m + d * 18.0;
    auto is = [&id](std::initializer_list<const char*> ids) {
        for (const char* x : ids)
            if (id == x) return true;
        return false;
    };
    if (is({"spore_bazooka", "homing_antibody"})) {
        canvas.draw_line(grip, tip + d * 8.0, STEEL, 3.5);
        canvas.draw_circle(tip + d * 8.0, 3, _body.team_color());
    } else if (is({"culture_grenade", "petrol_bomb", "holy_hand_culture", "spore_cluster"})) {
        const Vec2 bomb = grip + d * 8.0;
        canvas.draw_circle(bomb, 4.5, Color{0.2, 0.55, 0.25});
        canvas.draw_line(bomb, bomb + Vec2{0, -6}, Color{0.9, 0.7, 0.2}, 1.5);
    } else if (is({"serum_shotgun", "pipette_pistol", "auto_injector", "culture_minigun"})) {
        canvas.draw_line(grip, tip, STEEL, 2.2);
        canvas.draw_line(grip, grip + side * 5.0 - d * 2.0, STEEL, 2.0);
    } else if (id == "dynamite") {
        // Half of the 6 by 12 box is taken off, so it is centred 2 units beyond the grip. It stays
        // upright whatever the aim.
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

// Previews the shot by stepping its flight until it hits ground, leaves the bounds or uses up 90
// steps of 1/50 s, 1.8 s in all. Draws nothing without a weapon record of type "projectile" or
// "lobbed".
void ZorpLook::draw_aim_arc(Canvas& canvas) const {
    const ZorpActor& b = _body;
    if (b.aim().weapon.empty()) return;
    SceneTree* t = b.tree();
    const Weapons* weapons = t ? t->root().get_node<Weapons>("Weapons") : nullptr;
    if (!weapons) return;
    const WeaponRecord* rec = weapons->find(b.aim().weapon);
    if (!rec) return;
    if (rec->behavior_type != "projectile" && rec->behavior_type != "lobbed") return;

    // The lower limit of 0.05 gives an arc to show before any charge has built up.
    const double c = std::clamp(b.aim().preview_charge, 0.05, 1.0);
    const bool lobbed = rec->behavior_type == "lobbed";
    double speed = rec->projectile_speed * Weapons::charge_speed_mul(c);
    const double loft = weapons->charge_projectile_loft(c, lobbed, rec->id);
    if (rec->id == "spore_cluster") speed *= 1.08;
    const double grav_scale = rec->gravity_scale * weapons->charge_gravity_mul(c, lobbed, rec->id);

    double wind = 0.0;
    // Wind stays 0 unless the weapon is affected by it and the body's parent offers a wind
    // service.
    if (rec->wind_affected) {
        if (const auto* hooks = dynamic_cast<const ZorpMatchHooks*>(b.parent()))
            if (const WindService* w = hooks->match_wind_service()) wind = w->wind_force();
    }
    const PixelTerrain* terrain = b.find_terrain();

    const Vec2 d = b.get_aim_dir();
    Vec2 pos = b.get_muzzle_position() + d * ZorpActor::SHOT_START_DISTANCE;
    Vec2 vel = d * speed + Vec2{0.0, loft};
    constexpr double dt = 1.0 / 50.0;
    std::vector<Vec2> points;
    bool hit = false;
    for (int i = 0; i < 90; ++i) {
        points.push_back(pos);
        // Velocity is updated before position, so each step already moves with the new speed.
        // Positive y points down, so gravity adds to it.
        vel.y += ZorpActor::GRAVITY * grav_scale * dt;
        if (wind != 0.0) vel.x += wind * 220.0 * dt;
        pos += vel * dt;
        if (pos.y > 2200.0 || pos.x < -500.0 || pos.x > 4500.0) break;
        if (terrain && terrain->is_solid(pos)) {
            // The point inside the ground is recorded too, so the end dot sits at the impact.
            points.push_back(pos);
            hit = true;
            break;
        }
    }
    // A shot that leaves the bounds in its first step has one point and no line to draw.
    if (points.size() < 2) return;
    // Recorded in world space; drawn in the creature's own.
    const Vec2 origin = b.global_position();
    const Color dash = b.aim().charging ? Color{1.0, 0.95, 0.35, 0.55} : Color{1.0, 0.95, 0.35, 0.38};
    const double width = b.aim().charging ? 2.0 : 1.5;
    // Steps by two so that every other segment is left out, which makes the dashes: points 0 to 1,
    // 2 to 3 and so on.
    for (std::size_t i = 1; i < points.size(); i += 2)
        canvas.draw_line(points[i - 1] - origin, points[i] - origin, dash, width);
    if (hit) canvas.draw_circle(points.back() - origin, 4, Color{1.0, 0.55, 0.2, 0.85});
    else canvas.draw_circle(points.back() - origin, 3, Color{1.0, 0.55, 0.2, 0.5});
}

void ZorpLook::draw_charge_pip(Canvas& canvas) const {
    const double pct = std::clamp(_body.aim().preview_charge, 0.0, 1.0);
    canvas.draw_rect({-22, -52, 44, 7}, Color{0, 0, 0, 0.65}, true);
    // Inset by 1 unit from the backing, so a full charge fills 42 of 44 units and half a charge
    // 21. The outline is drawn last to stay on top of the fill.
    canvas.draw_rect({-21, -51, 42.0 * pct, 5}, Color{1.0, 0.82, 0.2}, true);
    canvas.draw_rect({-22, -52, 44, 7}, Color{1, 1, 1, 0.35}, false, 1.0);
}

}  // namespace zorps
