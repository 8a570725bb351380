/*
 * Drives a crate through falling, resting and being taken or lost, with `physics_process` choosing
 * the branch by `_settled`. A falling crate gains speed, slides, probes the terrain pixels and
 * settles once slow enough; a resting one keeps checking its ground and offers itself to creatures
 * inside its pickup area. Blasts and lost ground lead back to falling through `_leave_the_chute`.
 * Membership in "fuses" has to change together with `_settled`, and `_collected` closes every path
 * once the crate is taken or lost.
 */
#include "sim/world/supply_crate.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/det_math.hpp"
#include "engine/core/color.hpp"
#include "engine/io/paths.hpp"
#include "engine/physics/area_2d.hpp"
#include "engine/physics/shape_2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_loader.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/creature/zorp_look_parts.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "visual/sprite_sheets.hpp"

namespace zorps {

namespace {

constexpr Vec2 BODY_SIZE{24.0, 20.0};
constexpr Vec2 PICKUP_SIZE{28.0, 24.0};
constexpr Vec2 SHAPE_OFFSET{0.0, -2.0};
constexpr double SPRITE_SCALE = 1.35;
// Offsets from the crate's position, 12 px down in three columns. One solid pixel is enough to
// count as ground, so a crate can rest on a ledge under one side.
constexpr Vec2 LAND_PROBES[3] = {{0.0, 12.0}, {-6.0, 12.0}, {6.0, 12.0}};
constexpr Vec2 SUPPORT_PROBES[3] = {{0.0, 12.0}, {-8.0, 12.0}, {8.0, 12.0}};
// Solid ground only 2 px below the position means the crate has sunk in and has to be lifted.
constexpr Vec2 EMBED_PROBE{0.0, 2.0};

// WEAPON and any value without a case of its own end at the final return, so there is a file name
// for any number.
const char* texture_file(CrateType type) {
    switch (type) {
        case CrateType::HEALTH: return "crate_health.png";
        case CrateType::UTILITY: return "crate_utility.png";
        case CrateType::WEAPON: break;
    }
    return "crate_weapon.png";
}

// Steps by delta without overshooting: 5 toward 0 by 2 gives 3, and 1 toward 0 by 2 gives 0. Delta
// must not be negative.
double move_toward(double from, double to, double delta) {
    if (std::abs(to - from) <= delta) return to;
    return from + (to > from ? delta : -delta);
}

}  // namespace

Color SupplyCrate::box_color(CrateType type) {
    switch (type) {
        case CrateType::HEALTH: return Color::hex(0xe65b54ff);
        case CrateType::UTILITY: return Color::hex(0x62a9e8ff);
        case CrateType::WEAPON: break;
    }
    return Color::hex(0xe7c15bff);
}

SupplyCrate::SupplyCrate(std::string name) : CharacterBody2D(std::move(name)) {
    set_collision_layer(COLLISION_LAYER);
    set_collision_mask(COLLISION_MASK);
    add_shape(Shape2D::box(BODY_SIZE, SHAPE_OFFSET));
    set_z_index(DRAW_LAYER);
}

SupplyCrate::~SupplyCrate() = default;

// Has to run before `ready`, which reads both flags to decide on the chute and on joining "fuses";
// a later call would leave the resting crate in that group.
void SupplyCrate::rest_from_start() {
    _settled = true;
    _airdrop = false;
    velocity = {};
}

bool SupplyCrate::chute_visible() const { return _chute_canopy != nullptr && _chute_canopy->visible(); }

void SupplyCrate::ready() {
    auto pickup = std::make_unique<Area2D>("Pickup");
    // Layer 0 keeps the pickup area itself from being found by others; it only looks for bodies on
    // `PICKUP_MASK`.
    pickup->set_collision_layer(0);
    pickup->set_collision_mask(PICKUP_MASK);
    pickup->add_shape(Shape2D::box(PICKUP_SIZE, SHAPE_OFFSET));
    pickup->set_monitoring(true);
    _pickup = add_child(std::move(pickup));
    _pickup->body_entered.connect(handle(), [this](CollisionObject2D* body) { _on_pickup_body(body); });

    const std::string path = std::string(SpriteSheets::ART_PACK_DIR) + "/" + TEXTURE_DIR + texture_file(crate_type);
    // The picture is optional. If it is absent or fails to load, `_sprite` stays null and `draw`
    // paints a plain box, so later uses of `_sprite` check for null.
    if (resource_exists(path)) {
        if (std::shared_ptr<Texture> tex = load_resource_texture(path)) {
            _sprite = emplace_child<Sprite2D>("Sprite");
            _sprite->set_texture(std::move(tex));
            _sprite->set_centered(true);
            _sprite->set_position(SHAPE_OFFSET);
            _sprite->set_filter(TextureFilter::Nearest);
            _sprite->set_scale({SPRITE_SCALE, SPRITE_SCALE});
        }
    }

    _chute_line = emplace_child<zorp_parts::Part>("ChuteLine", zorp_parts::Part::Kind::PAINTER);
    _chute_line->set_painter([](Canvas& canvas) {
        canvas.draw_line({0.0, -18.0}, {0.0, -34.0}, Color{0.95, 0.95, 0.9, 0.7}, 1.5);
    });
    _chute_canopy = emplace_child<zorp_parts::Part>("ChuteCanopy", zorp_parts::Part::Kind::POLYGON);
    _chute_canopy->set_points({{-14.0, -34.0}, {14.0, -34.0}, {10.0, -42.0}, {-10.0, -42.0}});
    _chute_canopy->set_color(Color{0.95, 0.85, 0.55, 0.85});
    _set_chute_visible(_airdrop);

    add_to_group("crates");
    if (!_settled) add_to_group("fuses");
    queue_redraw();
}

void SupplyCrate::draw(Canvas& canvas) {
    if (_sprite != nullptr) return;
    const Rect2 box{-11.0, -9.0, 22.0, 18.0};
    canvas.draw_rect(box, box_color(crate_type), true);
    canvas.draw_rect(box, Color::hex(0x3c2e1fff), false, 2.0);
}

bool SupplyCrate::is_physically_busy() const {
    if (_collected) return false;
    return !_settled || velocity.length() > BUSY_SPEED;
}

void SupplyCrate::physics_process(double dt) {
    if (_collected) return;
    _bob += dt;
    _support_cooldown = std::max(0.0, _support_cooldown - dt);
    // Runs before the resting branch, so a crate that has just lost its ground starts to fall in
    // this same tick.
    if (_settled && _support_cooldown <= 0.0) {
        _support_cooldown = SUPPORT_INTERVAL;
        check_support();
    }

    if (_settled) {
        if (_sprite != nullptr) {
            // Only the picture bobs, 1.5 px up and down about every 2.1 s; the body stays still,
            // so probes and pickup are not affected.
            _sprite->set_position({0.0, -2.0 + 1.5 * det_math::det_sin(3.0 * _bob)});
            _sprite->set_rotation(move_toward(_sprite->rotation(), 0.0, 4.0 * dt));
        }
        _set_chute_visible(false);
        // A resting crate offers itself to everyone already standing in it.
        if (_pickup != nullptr)
            for (CollisionObject2D* body : _pickup->get_overlapping_bodies()) {
                // The first creature accepted sets `_collected`, which ends the offer to the
                // others. The scan is needed because someone already inside, refused while the
                // crate moved too fast, would not enter the area again.
                if (_collected) break;
                _on_pickup_body(body);
            }
        return;
    }

    // Full gravity acts until 80 px/s, then the chute takes over. The cap is applied before the
    // reduced gravity, so at ticks of 1/60 s the fall levels out at about 140 + 3.6 px/s.
    if (_airdrop && velocity.y > CHUTE_OPEN_SPEED) {
        velocity.y = std::min(velocity.y, CHUTE_SPEED_CAP);
        velocity.y += CHUTE_GRAVITY_SCALE * GRAVITY * dt;
    } else {
        velocity.y += GRAVITY * dt;
    }
    velocity.x = move_toward(velocity.x, 0.0, DRAG * dt);
    const bool collided = move_and_slide(dt);

    bool grounded = false;
    // The probes read the terrain pixels directly, so ground can be found even when the slide
    // reports no collision. The slide result is the fallback, and counts only when the crate is
    // not moving upward.
    if (_ground_probe_hit()) {
        grounded = true;
        // Raises the crate 1 px at a time until the pixel under it is free, at most 12 px per
        // tick.
        for (int i = 0; i < MAX_LIFT_PX && _solid_at(EMBED_PROBE); ++i)
            set_global_position(global_position() + Vec2{0.0, -1.0});
    } else if (collided && velocity.y >= 0.0) {
        grounded = true;
    }

    // Touching ground is not enough: a crate still at 70 px/s or more keeps moving, so one just
    // thrown up by a blast does not settle at once.
    if (grounded && velocity.length() < SETTLE_SPEED) {
        _settle();
    } else {
        // A slight sway plus a lean into sideways motion: 100 px/s leans 0.15 rad, and the lean
        // stops growing at 0.35.
        if (_sprite != nullptr)
            _sprite->set_rotation(0.08 * det_math::det_sin(5.0 * _bob) + std::clamp(0.0015 * velocity.x, -0.35, 0.35));
        if (!_airdrop) _set_chute_visible(false);
    }

    const double y = global_position().y;
    // Resting crates return earlier, so rising water alone does not remove them here. With the
    // default water line of 620 a falling crate is lost below y 660.
    if (y > water_line_y + LOST_DEPTH || y > LOST_Y) _lose();
}

void SupplyCrate::_settle() {
    velocity = {};
    _settled = true;
    _airdrop = false;
    remove_from_group("fuses");
    _set_chute_visible(false);
    _play_sfx("crate_land");
}

// Shares `_collected` with a pickup, so `is_collected` is true for a lost crate as well, but
// `picked_up` is not raised.
void SupplyCrate::_lose() {
    _collected = true;
    remove_from_group("fuses");
    VFX::water_splash(parent(), global_position(), 0.85);
    queue_free();
}

// Reached both from the area's signal and from the scan of a resting crate, so all conditions for
// taking it are checked here.
void SupplyCrate::_on_pickup_body(CollisionObject2D* body) {
    if (_collected) return;
    auto* zorp = dynamic_cast<ZorpActor*>(body);
    if (zorp == nullptr || !zorp->is_alive()) return;
    if (allowed_team_id >= 0 && zorp->team_id() != allowed_team_id) return;
    // A crate still swinging down under its chute cannot be caught in the air.
    if (!_settled && velocity.length() > PICKUP_REFUSE_SPEED) return;
    // Set before the emit, so nothing the handler triggers can hand the same crate over twice.
    _collected = true;
    remove_from_group("fuses");
    picked_up.emit(this, zorp);
    queue_free();
}

void SupplyCrate::apply_blast(Vec2 origin, double blast_radius, double knockback_scale) {
    if (_collected) return;
    const Vec2 offset = global_position() - origin;
    const double d = offset.length();
    const double reach = BLAST_REACH * blast_radius;
    if (d > reach) {
        check_support();
        return;
    }
    // A blast right at the crate's position has no direction, so it pushes straight up instead of
    // dividing by zero.
    const Vec2 dir = d > 0.01 ? offset / d : Vec2{0.0, -1.0};
    const double p = std::clamp(1.0 - d / std::max(1.0, reach), 0.12, 1.0);
    // Strength falls off faster than distance. With radius 50 the reach is 102.5; at 41 px p is
    // 0.6 and s about 0.295. The default knockback of 12 then gives about 197 px/s away from the
    // blast plus 215 upward. The old velocity is replaced, not added to.
    const double s = p * p * (0.55 + 0.45 * p);
    velocity = dir * (140.0 + knockback_scale * 16.0 * s) + Vec2{0.0, -1.0} * (180.0 + knockback_scale * 10.0 * s);
    _leave_the_chute();
}

// Tries the cheap pixel probes first and the collision block only if they all miss. Without
// terrain nothing is checked and the crate stays where it is.
void SupplyCrate::check_support() {
    if (_collected || !_settled || !terrain) return;
    for (const Vec2& probe : SUPPORT_PROBES)
        if (_solid_at(probe)) return;
    if (_rests_on_collision_block()) return;
    _leave_the_chute();
    // A resting crate has no speed, so this starts the fall at 50 px/s.
    velocity.y = std::max(velocity.y, FALL_AGAIN_SPEED);
}

void SupplyCrate::_leave_the_chute() {
    _settled = false;
    _airdrop = false;
    _set_chute_visible(false);
    add_to_group("fuses");
}

// Both parts are null until `ready` has built them, so earlier calls do nothing.
void SupplyCrate::_set_chute_visible(bool on) {
    if (_chute_line != nullptr) _chute_line->set_visible(on);
    if (_chute_canopy != nullptr) _chute_canopy->set_visible(on);
}

bool SupplyCrate::_solid_at(Vec2 offset) const {
    const PixelTerrain* t = terrain.get();
    return t != nullptr && t->is_solid(global_position() + offset);
}

bool SupplyCrate::_rests_on_collision_block() {
    // The terrain collides in blocks, so a crate can come to rest up to a block above the pixels
    // its probes look at. It still stands when the block under it is there and has dirt in it;
    // a carved-out block drops out of the collision within its rebuild delay.
    const PixelTerrain* t = terrain.get();
    if (t == nullptr || !is_inside_tree()) return false;
    if (!move_and_collide({0.0, 1.0}, true)) return false;
    // Added to the probe depth of 12 px, this looks from 13 px down to between 20 and 28 px,
    // depending on the block size.
    const int reach = std::clamp(t->collision_block_size, 8, 16);
    for (const Vec2& probe : SUPPORT_PROBES)
        for (int dy = 1; dy <= reach; ++dy)
            if (_solid_at(probe + Vec2{0.0, static_cast<double>(dy)})) return true;
    return false;
}

bool SupplyCrate::_ground_probe_hit() const {
    for (const Vec2& probe : LAND_PROBES)
        if (_solid_at(probe)) return true;
    return false;
}

void SupplyCrate::_play_sfx(const char* key) const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx(key);
}

}  // namespace zorps
