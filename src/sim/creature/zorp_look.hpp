#pragma once

#include <memory>
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"

namespace zorps {

class AnimatedSprite2D;
class Canvas;
class SpriteFrames;
class Sprite2D;
class ZorpActor;

namespace zorp_parts {
class Part;
}

// What a creature looks like: its team ring, sprite and animation, name badge, labels, health
// bar, claim marker and aim drawing. A child of the body it shows, made by the body when it
// enters a scene (a body-only stand-in has none). It reads the body through its const face each
// physics step and on the body's events, and writes nothing back: nothing of the match reads it.
class ZorpLook : public Node2D {
public:
    static constexpr const char* NODE_NAME = "Look";
    static constexpr double SPRITE_SCALE = 1.35;
    static constexpr const char* FALLBACK_SPRITE = "assets/generated/characters/zorp_hero_idle.png";
    // The name plate (badge, name, health number and bar) as first laid out, around the origin.
    static constexpr Rect2 PLATE_BASE{{-52.0, -76.0}, {104.0, 43.0}};

    // The body must outlive the look; as its child it does.
    explicit ZorpLook(const ZorpActor& body);
    ~ZorpLook() override;

    // The look of a body, or null for a body without one (not yet in a scene, or body-only).
    static ZorpLook* of(const ZorpActor& body);

    void ready() override;
    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

    // Brings the labels, the tint and the body's frames up to date with the body at once (the
    // next physics step would).
    void refresh();

    // A negative ratio means the body's own health ratio.
    Color health_color(double ratio = -1.0) const;
    // The health number as drawn ("13" for 12.2).
    std::string health_text() const;

    // The plate lifted by `lift` and scaled by `scale` about its foot, so the plates of
    // creatures standing close can be stacked and stay readable with the camera far out.
    void set_plate_layout(double lift, double scale);
    double plate_lift() const { return _plate_lift; }
    double plate_scale() const { return _plate_scale; }
    // The plate's box in world units as laid out now.
    Rect2 plate_rect() const;

    // Read-outs for the interface and tests.
    const std::string& current_animation() const { return _anim; }
    double hurt_lock() const { return _hurt_lock; }
    double action_lock() const { return _action_lock; }
    double squash() const { return _squash; }
    AnimatedSprite2D* anim_sprite() const { return _anim_sprite; }
    Sprite2D* still_sprite() const { return _still_sprite; }
    Node2D* claim_marker() const;
    // The parts by name: "TeamRing", "NameBadge", "NameLabel", "HealthLabel", "HealthBarBack",
    // "HealthBarFill", "ClaimMarker", "Overlay".
    Node2D* part(const std::string& name) const;

    // Drawing pieces, public so the look can be checked without a renderer.
    void draw_aim_arc(Canvas& canvas) const;
    void draw_charge_pip(Canvas& canvas) const;
    void draw_held_weapon(Canvas& canvas, Vec2 dir, Vec2 muzzle) const;

private:
    // What the labels and tint were last made from; a change brings them up to date.
    struct Shown {
        double health = -1.0;
        double max_health = -1.0;
        bool alive = false;
        bool mascot = false;
        int body_id = 0;
        int state = -1;
        Color team_color;
        std::string name;
        bool operator==(const Shown&) const = default;
    };

    void _build_parts();
    void _apply_team_tint();
    void _apply_body_frames();
    void _refresh_labels();
    bool _frames_have(const std::string& anim) const;
    Shown _shown_now() const;
    void _sync();
    void _play_anim(const std::string& name);
    void _play_action(const std::string& anim_name, double lock_seconds);
    void _on_damaged();
    void _on_died();
    void _on_landed(double fall_speed);
    void _update_animation();
    void _update_face_fx(double dt, bool grounded);
    void _update_claim_marker();
    void _mirror_sprite();
    double _clock_msec() const;

    const ZorpActor& _body;
    Shown _shown;
    std::string _anim = "idle";
    double _hurt_lock = 0.0;
    double _action_lock = 0.0;
    double _walk_bob = 0.0;
    double _base_sprite_y = -14.0;
    double _squash = 1.0;
    double _plate_lift = 0.0;
    double _plate_scale = 1.0;

    std::shared_ptr<const SpriteFrames> _frames;
    AnimatedSprite2D* _anim_sprite = nullptr;
    Sprite2D* _still_sprite = nullptr;
    zorp_parts::Part* _ring = nullptr;
    zorp_parts::Part* _badge = nullptr;
    zorp_parts::Part* _name_label = nullptr;
    zorp_parts::Part* _health_label = nullptr;
    zorp_parts::Part* _bar_back = nullptr;
    zorp_parts::Part* _bar_fill = nullptr;
    zorp_parts::Part* _marker = nullptr;
    zorp_parts::Part* _overlay = nullptr;
};

}  // namespace zorps
