#pragma once

#include <optional>
#include <vector>

#include "engine/physics/collision_object_2d.hpp"
#include "engine/physics/kinematic_collision_2d.hpp"

namespace zorps {

class PhysicsWorld;

// A body moved by code. `move_and_collide` moves until the first contact; `move_and_slide` moves
// by `velocity` for one tick, sliding along what it meets, and sorts the contacts into floor,
// wall and ceiling by `up_direction` and `floor_max_angle`.
class CharacterBody2D : public CollisionObject2D {
public:
    enum class MotionMode : unsigned char { GROUNDED, FLOATING };
    static constexpr double DEFAULT_DT = 1.0 / 60.0;
    static constexpr int DEFAULT_MAX_SLIDES = 4;

    explicit CharacterBody2D(std::string name = "CharacterBody2D");

    // --- settings ---
    Vec2 velocity;
    MotionMode motion_mode = MotionMode::GROUNDED;
    Vec2 up_direction{0.0, -1.0};
    double floor_max_angle = 0.7853981633974483;  // 45 degrees
    double floor_snap_length = 1.0;
    double safe_margin = 0.08;
    // FLOATING mode only: a wall met at less than this angle from head-on stops the slide.
    double wall_min_slide_angle = 0.2617993877991494;  // 15 degrees
    // Standing on a slope with only gravity pulling does not slide down it.
    bool floor_stop_on_slope = true;
    // Walking up or down a slope keeps the horizontal speed instead of the along-slope speed.
    bool floor_constant_speed = false;
    // On the floor, a wall stops the walk instead of sliding up along it.
    bool floor_block_on_wall = true;
    bool slide_on_ceiling = true;
    int max_slides = DEFAULT_MAX_SLIDES;

    // Moves by `motion` until the first contact; nothing when the path is free.
    std::optional<KinematicCollision2D> move_and_collide(Vec2 motion, bool test_only = false,
                                                         double margin = 0.08, bool recovery_as_collision = false);
    // One tick of sliding movement by velocity * dt. True when anything was touched.
    bool move_and_slide(double dt = DEFAULT_DT);
    // Pulls the body down onto a floor within floor_snap_length (when not already on one).
    void apply_floor_snap();

    // --- results of the last move_and_slide ---
    bool is_on_floor() const { return _on_floor; }
    bool is_on_floor_only() const { return _on_floor && !_on_wall && !_on_ceiling; }
    bool is_on_wall() const { return _on_wall; }
    bool is_on_wall_only() const { return _on_wall && !_on_floor && !_on_ceiling; }
    bool is_on_ceiling() const { return _on_ceiling; }
    bool is_on_ceiling_only() const { return _on_ceiling && !_on_floor && !_on_wall; }
    Vec2 get_floor_normal() const { return _floor_normal; }
    Vec2 get_wall_normal() const { return _wall_normal; }
    double get_floor_angle(Vec2 up = {0.0, -1.0}) const;
    int get_slide_collision_count() const { return static_cast<int>(_slides.size()); }
    const KinematicCollision2D& get_slide_collision(int i) const { return _slides.at(static_cast<std::size_t>(i)); }
    const std::vector<KinematicCollision2D>& slide_collisions() const { return _slides; }
    std::optional<KinematicCollision2D> get_last_slide_collision() const;
    Vec2 get_last_motion() const { return _last_motion; }
    Vec2 get_position_delta() const { return _position_delta; }
    Vec2 get_real_velocity() const { return _real_velocity; }

protected:
    void entered_physics() override;

private:
    struct Step {
        bool collided = false;
        KinematicCollision2D c;
    };
    Step _collide(Vec2 motion, bool test_only, double margin, bool recovery_as_collision, bool cancel_sliding);
    void _slide_grounded(double dt, bool was_on_floor);
    void _slide_floating(double dt);
    void _classify(const KinematicCollision2D& c);
    void _snap_on_floor(bool was_on_floor, bool vel_dir_facing_up, bool wall_as_floor = false);
    bool _on_floor_if_snapped(bool was_on_floor, bool vel_dir_facing_up);
    void _floor_snap(bool wall_as_floor);
    void _shift(Vec2 by);

    std::vector<KinematicCollision2D> _slides;
    Vec2 _floor_normal;
    Vec2 _wall_normal;
    Vec2 _last_motion;
    Vec2 _position_delta;
    Vec2 _real_velocity;
    bool _on_floor = false;
    bool _on_wall = false;
    bool _on_ceiling = false;
};

}  // namespace zorps
