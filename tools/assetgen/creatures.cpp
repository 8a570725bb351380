// The three zorp bodies and their animation strips. Everything is drawn facing right (the game
// mirrors the sprite) in frame-local units: x across from the frame's centre line, y up from the
// ground is negative, one unit one pixel of a 42 x 42 frame. Bodies are pale so that the game's
// multiplying team tint gives them their team colour.

#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/common.hpp"
#include "tools/assetgen/jobs.hpp"
#include "tools/assetgen/png.hpp"
#include "tools/assetgen/raster.hpp"

namespace zorps::assetgen {

namespace {

constexpr int FRAME = 42;
// Local y = 0 lands on this row, which leaves one pixel row under the ground line and 41 units of
// height above it.
constexpr double GROUND_ROW = 41.0;

const Color OUTLINE{0.13, 0.10, 0.20, 1.0};
const Color EYE_WHITE{1.0, 1.0, 1.0, 1.0};
const Color PUPIL{0.09, 0.07, 0.15, 1.0};
const Color MOUTH{0.36, 0.07, 0.13, 1.0};
const Color TONGUE{1.0, 0.48, 0.58, 1.0};
const Color BLUSH{1.0, 0.52, 0.62, 0.45};

// Open, Focus and Wide share the eyeball drawing and follow Pose::look. The other four are drawn
// as plain dark lines and ignore it.
enum class Eyes { Open, Closed, Happy, Squeeze, Cross, Focus, Wide };
enum class Mouth { Smile, Grin, Open, Oh, Flat, Frown, Grit };
// A pose carries one extra at a time. Bat is held in the hand and moves with the body; Tombstone,
// Ice and Water are placed in the frame and ignore the body's squash and tilt.
enum class Extra { None, Bat, Tombstone, Ice, Water };

// What one animation frame changes about a body at rest. The defaults give a plain standing
// creature, so a pose function sets only what differs. The hand and foot values are offsets, which
// draw_creature adds to the resting spots of the Body; a pose that wants a fixed place must
// subtract the resting spot first.
struct Pose {
    double dx = 0.0, dy = 0.0;   // body offset
    double sx = 1.0, sy = 1.0;   // squash about the feet
    double tilt = 0.0;           // radians, clockwise, about the body's base
    Vec2 hand_front{0, 0};       // offsets from the resting hand spots
    Vec2 hand_back{0, 0};
    Vec2 foot_front{0, 0};
    Vec2 foot_back{0, 0};
    Eyes eyes = Eyes::Open;
    Vec2 look{1.0, 0.0};         // pupil shift
    Mouth mouth = Mouth::Smile;
    // Below 1 the creature is drawn on a separate layer, and at 0 its parts are skipped
    // altogether. The extras placed in the frame are not faded by it.
    double body_alpha = 1.0;     // the whole creature's opacity
    double sweat = 0.0;          // a sweat drop's opacity
    Extra extra = Extra::None;
    double extra_t = 0.0;        // progress of the extra (bat angle, stone rise, water level, ice shimmer)
    // Phase 0 is a real position, the one death_pose starts from, so only a negative value can
    // mean none.
    double stars = -1.0;         // dizzy stars' phase, or none when negative
    // Read only when the extra is Water, where it also moves the waves and widens the ripples, so
    // a Water pose has to set it.
    double bubbles = -1.0;       // rising bubbles' phase, or none
};

// Measurements of one body at rest. body_def fills this by position, so a field that is added or
// moved here must be added or moved in its three lists too. The outline itself comes from
// body_shape, which has its own numbers.
struct Body {
    int id;
    Color base;
    Color shade;
    Color light;
    Color belly;
    Vec2 centre;       // body centre in local units
    Vec2 eye_l, eye_r; // eye centres (back eye, front eye)
    double eye_rx, eye_ry;
    Vec2 mouth;
    double mouth_w;
    Vec2 hand_front, hand_back;  // resting hand spots
    double foot_x;               // feet at (-foot_x, 0) and (+foot_x, 0)
    // Read by victory_pose alone; a change here moves the raised hands and leaves the drawn body
    // as it is.
    double half_width;           // of the body, for hands held out beside it
};

Body body_def(int id) {
    switch (id) {
        case 2:  // tall bean with antennae
            return {2,
                    {0.89, 0.85, 1.00, 1.0},
                    {0.66, 0.60, 0.86, 1.0},
                    {1.00, 0.98, 1.00, 1.0},
                    {0.97, 0.95, 1.00, 1.0},
                    {0.0, -16.5},
                    {-2.8, -21.5},
                    {3.6, -21.5},
                    2.7,
                    3.7,
                    {1.3, -13.0},
                    3.6,
                    {8.5, -12.0},
                    {-8.5, -13.0},
                    4.2,
                    10.0};
        case 3:  // wide squat with ears
            return {3,
                    {1.00, 0.88, 0.76, 1.0},
                    {0.85, 0.64, 0.52, 1.0},
                    {1.00, 0.97, 0.92, 1.0},
                    {1.00, 0.96, 0.88, 1.0},
                    {0.0, -11.5},
                    {-5.2, -14.0},
                    {5.6, -14.0},
                    3.3,
                    3.3,
                    {1.0, -8.0},
                    5.0,
                    {14.0, -7.5},
                    {-14.5, -8.0},
                    7.0,
                    15.5};
        default:  // round ball with a sprout
            return {1,
                    {0.80, 0.97, 0.82, 1.0},
                    {0.55, 0.80, 0.62, 1.0},
                    {0.97, 1.00, 0.97, 1.0},
                    {0.94, 1.00, 0.92, 1.0},
                    {0.0, -15.0},
                    {-3.6, -18.0},
                    {4.6, -18.0},
                    3.9,
                    4.3,
                    {1.6, -11.2},
                    3.4,
                    {11.6, -9.8},
                    {-11.8, -11.0},
                    5.0,
                    12.8};
    }
}

// The sizes here are echoed elsewhere: draw_body_parts cuts the belly with slightly smaller
// copies, and draw_decor roots its stems just inside the edge. Change them together.
Shape body_shape(const Body& b) {
    switch (b.id) {
        case 2: {
            // An egg: a tall ellipse whose top half is a little narrower.
            const Vec2 c = b.centre;
            // half_plane keeps the side its vector points away from. With y growing downwards, {0,
            // -1} keeps the lower half and {0, 1} the upper. The two halves share a centre and a
            // height of 14.5, and differ only in half width, 10.0 against 8.6.
            Shape lower = intersect(ellipse(c, 10.0, 14.5), half_plane(c, {0, -1}));
            Shape upper = intersect(ellipse(c, 8.6, 14.5), half_plane(c, {0, 1}));
            return unite(std::move(lower), std::move(upper));
        }
        case 3: {
            const Vec2 c = b.centre;
            Shape dome = rounded_rect(c, 15.5, 10.0, 9.0);
            // Two corners of each ear lie inside the dome, so the union leaves no gap at its root.
            Shape ear_l = polygon({{c.x - 13.5, c.y - 5.0}, {c.x - 12.5, c.y - 16.5}, {c.x - 5.5, c.y - 8.5}});
            Shape ear_r = polygon({{c.x + 13.5, c.y - 5.0}, {c.x + 12.5, c.y - 16.5}, {c.x + 5.5, c.y - 8.5}});
            return unite(std::move(dome), unite(grow(std::move(ear_l), 1.2), grow(std::move(ear_r), 1.2)));
        }
        default:
            return circle(b.centre, 12.8);
    }
}

// Shades by distance from a highlight up and to the left of the centre: light to base over the
// first 35% of the reach, then base to shade. Both parts give base at 0.35, so no seam shows. The
// colours are copied into the returned function, which therefore does not depend on the Body
// staying alive.
Paint body_paint(const Body& b) {
    const Vec2 hi = b.centre + Vec2{-4.5, -6.0};
    const double reach = b.id == 3 ? 24.0 : 22.0;
    const Color light = b.light;
    const Color base = b.base;
    const Color shade = b.shade;
    return [hi, reach, light, base, shade](Vec2 p) {
        const double t = (p - hi).length() / reach;
        if (t < 0.35) return light.lerp(base, t / 0.35);
        return base.lerp(shade, clamp01((t - 0.35) / 0.65));
    };
}

// The body's paint is measured from the body's highlight and not from the hand, so a hand darkens
// as it moves away. On the round body the resting front hand is about 19.6 units off, or 0.89 of
// the reach of 22, and is mostly in shade colour.
void draw_hand(Canvas& cv, const Body& b, Vec2 at) {
    cv.fill_outlined(circle(at, 2.7), body_paint(b), OUTLINE, 1.0);
}

// `at` is the spot on the ground under the foot. The ellipse is moved up 1.9 with a half height of
// 2.4, so the sole dips half a unit below that spot, and 0.8 to the right makes the toes point
// forward.
void draw_foot(Canvas& cv, const Body& b, Vec2 at) {
    cv.fill_outlined(ellipse(at + Vec2{0.8, -1.9}, 4.2, 2.4), solid(b.shade.lerp(b.base, 0.5)), OUTLINE, 1.0);
}

// Cuts a ring in half: the lower half curves like a smile, the upper half like a frown or a happy
// eye. `c` is the centre of the whole ring, so callers shift it to bring the visible half to where
// the feature belongs.
void draw_arc(Canvas& cv, Vec2 c, double r, bool lower_half, Color col, double width) {
    Shape ring = ring_of(circle(c, r), width);
    cv.fill(intersect(std::move(ring), half_plane(c, {0, lower_half ? -1.0 : 1.0})), col);
}

// The line-drawn looks return early; what leaves the switch is an eyeball with a pupil. `front`
// matters only to Squeeze and Focus, which mirror between the two eyes.
void draw_eye(Canvas& cv, const Body& b, Vec2 c, const Pose& p, bool front) {
    const double rx = b.eye_rx;
    const double ry = b.eye_ry;
    switch (p.eyes) {
        case Eyes::Closed:
            draw_arc(cv, c + Vec2{0, -1.2}, rx * 0.9, true, OUTLINE, 1.2);
            return;
        case Eyes::Happy:
            draw_arc(cv, c + Vec2{0, 1.4}, rx * 0.9, false, OUTLINE, 1.3);
            return;
        case Eyes::Squeeze: {
            const double s = front ? -1.0 : 1.0;  // > on the back eye, < on the front one
            const Vec2 tip = c + Vec2{s * rx * 0.6, 0};
            cv.fill(capsule(c + Vec2{-s * rx * 0.6, -ry * 0.55}, tip, 0.65), OUTLINE);
            cv.fill(capsule(c + Vec2{-s * rx * 0.6, ry * 0.55}, tip, 0.65), OUTLINE);
            return;
        }
        case Eyes::Cross: {
            const double k = rx * 0.7;
            cv.fill(capsule(c + Vec2{-k, -k}, c + Vec2{k, k}, 0.65), OUTLINE);
            cv.fill(capsule(c + Vec2{-k, k}, c + Vec2{k, -k}, 0.65), OUTLINE);
            return;
        }
        default:
            break;
    }
    // Wide enlarges the white and shrinks the pupil. On the round body, with eye_rx 3.9, the white
    // goes from 3.9 to about 4.6 across its half width and the pupil from about 2.1 to 1.5.
    const double grow_by = p.eyes == Eyes::Wide ? 1.18 : 1.0;
    Shape white = ellipse(c, rx * grow_by, ry * grow_by);
    if (p.eyes == Eyes::Focus) {
        // A lowered, slanted lid: the inner corner sits lower, for a determined look.
        const double slant = front ? -0.45 : 0.45;
        // The cut white is what the outline, pupil and glint below work from, so the lid trims all
        // of them along the same slanted edge.
        white = intersect(std::move(white), half_plane(c + Vec2{0, -ry * 0.1}, {slant, -1.0}));
    }
    cv.fill_outlined(white, EYE_WHITE, OUTLINE, 0.9);
    const double pr = p.eyes == Eyes::Wide ? rx * 0.38 : rx * 0.55;
    // `look` is scaled by the eye's own size, so one pose suits all three bodies. Focus moves the
    // pupil 0.9 down instead of 0.3, to keep it below the lid.
    const Vec2 pc = c + Vec2{p.look.x * rx * 0.38, p.look.y * ry * 0.3 + (p.eyes == Eyes::Focus ? 0.9 : 0.3)};
    // Cutting with the white keeps a pupil that looks far to one side from spilling over the eye's
    // rim.
    cv.fill(intersect(circle(pc, pr), white), PUPIL);
    cv.fill(intersect(circle(pc + Vec2{-pr * 0.35, -pr * 0.45}, pr * 0.38), white), EYE_WHITE);
}

// All sizes scale with mouth_w, so each expression fits each body. The arcs are shifted to keep
// the curve near the mouth spot: a smile's ring is centred 0.55 w above it with radius 0.75 w, so
// its lowest point is 0.2 w below.
void draw_mouth(Canvas& cv, const Body& b, const Pose& p) {
    const Vec2 m = b.mouth;
    const double w = b.mouth_w;
    switch (p.mouth) {
        case Mouth::Smile:
            draw_arc(cv, m + Vec2{0, -w * 0.55}, w * 0.75, true, OUTLINE, 1.15);
            return;
        case Mouth::Flat:
            cv.fill(capsule(m + Vec2{-w * 0.5, 0}, m + Vec2{w * 0.5, 0}, 0.6), OUTLINE);
            return;
        case Mouth::Frown:
            draw_arc(cv, m + Vec2{0, w * 0.6}, w * 0.7, false, OUTLINE, 1.15);
            return;
        case Mouth::Oh:
            cv.fill_outlined(ellipse(m + Vec2{0, 0.3}, w * 0.38, w * 0.48), MOUTH, OUTLINE, 0.8);
            return;
        case Mouth::Grit: {
            const Shape teeth = rounded_rect(m, w * 0.75, w * 0.36, 1.0);
            cv.fill_outlined(teeth, EYE_WHITE, OUTLINE, 0.8);
            cv.fill(capsule(m + Vec2{-w * 0.7, 0}, m + Vec2{w * 0.7, 0}, 0.35), OUTLINE);
            return;
        }
        case Mouth::Grin:
        case Mouth::Open: {
            const double h = p.mouth == Mouth::Open ? w * 0.8 : w * 0.62;
            // A half ellipse with a flat top edge. Open and Grin differ only in depth, 0.8 w
            // against 0.62 w.
            const Shape half = intersect(ellipse(m + Vec2{0, -0.6}, w * 0.78, h), half_plane(m + Vec2{0, -0.6}, {0, -1}));
            // The rim is a grown copy painted first; the mouth then covers all but its outer 0.8.
            cv.fill(grow(half, 0.8), OUTLINE);
            cv.fill(half, MOUTH);
            // The tongue's centre lies 0.2 below the bottom of the mouth, so the cut leaves just
            // its rounded top in view.
            cv.fill(intersect(ellipse(m + Vec2{0.2, h - 0.4}, w * 0.45, h * 0.45), half), TONGUE);
            return;
        }
    }
}

// Has to run before the body is painted, since the body then covers the roots of the stem and the
// antennae. The wide body has nothing here, as its ears are part of body_shape.
void draw_decor(Canvas& cv, const Body& b, const Pose& p) {
    if (b.id == 1) {
        // Sprout: a stem and two leaves, leaning with the body's wobble.
        const Vec2 top = b.centre + Vec2{0.5, -12.4};
        const Vec2 tip = top + Vec2{0.8 + p.tilt * 6.0, -4.2};
        cv.fill(capsule(top, tip, 0.9), OUTLINE);
        cv.fill_outlined(ellipse(tip + Vec2{-2.4, -0.4}, 2.6, 1.3, 0.45), b.shade, OUTLINE, 0.8);
        cv.fill_outlined(ellipse(tip + Vec2{2.3, -0.9}, 2.8, 1.4, -0.5), b.shade.lerp(b.light, 0.2), OUTLINE, 0.8);
    } else if (b.id == 2) {
        // Antennae with bobbles that lag behind the body's motion.
        const double lag = -p.tilt * 10.0 - p.dx * 0.4;
        for (int side = -1; side <= 1; side += 2) {
            const Vec2 root = b.centre + Vec2{side * 3.2, -13.2};
            const Vec2 tip = root + Vec2{side * 3.0 + lag, -6.2 + std::fabs(lag) * 0.2};
            cv.fill(capsule(root, tip, 0.75), OUTLINE);
            cv.fill_outlined(circle(tip, 1.9), b.light, OUTLINE, 0.9);
        }
    }
}

// Paints from back to front: decor, body, belly, highlight, ears, cheeks, eyes, mouth. Later parts
// cover earlier ones, so the order matters.
void draw_body_parts(Canvas& cv, const Body& b, const Pose& p) {
    draw_decor(cv, b, p);
    const Shape body = body_shape(b);
    cv.fill_outlined(body, body_paint(b), OUTLINE, 1.15);
    // Belly patch and a glossy highlight.
    const Vec2 bc = b.centre;
    // Each belly is cut by a slightly smaller copy of its body, such as a radius of 12.0 inside
    // 12.8, so that the patch stays off the dark outline.
    if (b.id == 1)
        cv.fill(intersect(ellipse(bc + Vec2{1.0, 5.5}, 8.0, 6.0), circle(bc, 12.0)), b.belly, 0.6);
    else if (b.id == 2)
        cv.fill(intersect(ellipse(bc + Vec2{0.8, 6.5}, 6.5, 7.0), ellipse(bc, 9.2, 13.6)), b.belly, 0.6);
    else
        cv.fill(intersect(ellipse(bc + Vec2{1.0, 5.0}, 10.0, 4.5), rounded_rect(bc, 14.6, 9.2, 8.2)), b.belly, 0.6);
    cv.fill(ellipse(bc + Vec2{-5.0, b.id == 3 ? -5.5 : -7.0}, 2.6, 1.5, -0.6), Color{1, 1, 1, 0.75});
    if (b.id == 3) {
        // Inner ears.
        cv.fill(polygon({{bc.x - 12.0, bc.y - 7.0}, {bc.x - 11.6, bc.y - 13.6}, {bc.x - 7.6, bc.y - 8.8}}), BLUSH);
        cv.fill(polygon({{bc.x + 12.0, bc.y - 7.0}, {bc.x + 11.6, bc.y - 13.6}, {bc.x + 7.6, bc.y - 8.8}}), BLUSH);
    }
    // Cheeks, then face.
    cv.fill(ellipse(b.eye_l + Vec2{-1.6, b.eye_ry + 2.6}, 2.0, 1.2), BLUSH);
    cv.fill(ellipse(b.eye_r + Vec2{2.0, b.eye_ry + 2.6}, 2.0, 1.2), BLUSH);
    draw_eye(cv, b, b.eye_l, p, false);
    draw_eye(cv, b, b.eye_r, p, true);
    draw_mouth(cv, b, p);
}

// Angle 0 points forward and positive angles turn downwards, because y grows down. The handle
// starts 1.5 behind the hand, so that it shows on both sides of the fist.
void draw_bat(Canvas& cv, Vec2 hand, double angle) {
    const Vec2 dir{std::cos(angle), std::sin(angle)};
    const Vec2 end = hand + dir * 12.5;
    const Color wood{0.72, 0.46, 0.22, 1.0};
    // Both dark shapes go down before either wooden one; otherwise the barrel's rim would draw a
    // line across the handle.
    cv.fill(grow(capsule(hand - dir * 1.5, end, 1.0), 0.9), OUTLINE);
    cv.fill(grow(capsule(hand + dir * 5.0, end, 2.0), 0.9), OUTLINE);
    cv.fill(capsule(hand - dir * 1.5, end, 1.0), wood);
    cv.fill(capsule(hand + dir * 5.0, end, 2.0), wood);
    cv.fill(capsule(hand + dir * 6.0 + Vec2{-dir.y, dir.x} * 0.8, end - dir * 1.0, 0.5), Color{0.95, 0.75, 0.5, 0.8});
}

void draw_tombstone(Canvas& cv, double rise) {
    // Grows out of the ground as `rise` goes from 0 to 1.
    if (rise <= 0.0) return;
    // Height eases from 0 to 17: a rise of 0.5 gives 8.5. The slab and its round top are placed as
    // fractions of h, so the stone keeps its layout as it grows.
    const double h = 17.0 * smoothstep(0.0, 1.0, rise);
    const Vec2 c{0.0, -h * 0.5};
    const Shape stone = unite(rounded_rect(c + Vec2{0, h * 0.12}, 7.5, h * 0.38 + 0.01, 0.8),
                              circle(c + Vec2{0, -h * 0.18}, 7.5 * std::min(1.0, h / 10.0)));
    // While h is under 10 the round top reaches below the ground line. At h = 8.5 its centre is at
    // -5.78 with radius 6.375, so about 0.6 has to be cut away.
    const Shape clipped = intersect(stone, half_plane({0, 0}, {0, 1}));
    const Color grey{0.86, 0.87, 0.90, 1.0};
    cv.fill_outlined(clipped, linear_gradient({-7, 0}, {7, 0}, grey, grey.darkened(0.22)), OUTLINE, 1.1);
    // The cross and the flower start at zero opacity when rise passes 0.6 and reach half at 0.8,
    // so they fade in rather than pop up.
    if (rise > 0.6) {
        const double a = smoothstep(0.6, 1.0, rise);
        cv.fill(capsule({0, -h + 4.5}, {0, -h + 11.5}, 0.8), OUTLINE.with_alpha(a));
        cv.fill(capsule({-2.6, -h + 7.0}, {2.6, -h + 7.0}, 0.8), OUTLINE.with_alpha(a));
        // A little flower at the foot.
        cv.fill(capsule({8.5, 0.0}, {8.8, -3.8}, 0.45), Color{0.25, 0.55, 0.25, a});
        for (int k = 0; k < 5; ++k) {
            const double ang = TAU * k / 5.0;
            cv.fill(circle(Vec2{8.8, -4.6} + Vec2{std::cos(ang), std::sin(ang)} * 1.3, 1.0), Color{1.0, 0.9, 0.95, a});
        }
        cv.fill(circle({8.8, -4.6}, 0.8), Color{1.0, 0.8, 0.2, a});
    }
    // Painted last, so that the patch of earth covers the stone's lower edge.
    cv.fill(ellipse({0, -0.3}, 9.5, 1.4), Color{0.35, 0.25, 0.15, 0.55});
}

// The block spans 34 units across and 31 up from the ground. It is see-through, and draw_creature
// paints it after the creature, so the creature shows through it.
void draw_ice(Canvas& cv, double shimmer) {
    const Color ice{0.72, 0.92, 1.0, 0.42};
    const Shape block = rounded_rect({0, -15.5}, 17.0, 15.5, 3.5);
    cv.fill(block, ice);
    cv.stroke(block, Color{0.92, 0.99, 1.0, 0.95}, 1.4);
    // A glint that slides across the block.
    const double x = -20.0 + 40.0 * shimmer;
    // The slanted band leaves the block at the ends of its slide, and the cut trims what sticks
    // out.
    cv.fill(intersect(polygon({{x - 3, 0}, {x + 1, 0}, {x + 13, -31}, {x + 9, -31}}), block), Color{1, 1, 1, 0.45});
    cv.fill(capsule({-12, -26}, {-7, -29}, 0.9), Color{1, 1, 1, 0.8});
    cv.fill(capsule({-13.5, -21}, {-12.5, -23.5}, 0.7), Color{1, 1, 1, 0.7});
}

void draw_bubbles(Canvas& cv, double phase, Vec2 from) {
    for (int k = 0; k < 3; ++k) {
        // Three bubbles a third of a cycle apart. Dropping the whole part returns a bubble that
        // has risen its 14 units to the start: phase 0.8 with k = 1 gives 1.13, then 0.13.
        double t = phase + k * 0.33;
        t -= std::floor(t);
        const Vec2 c = from + Vec2{std::sin((t + k) * 7.0) * 2.0 + (k - 1) * 3.5, -t * 14.0};
        const double r = 0.9 + 0.6 * k * (1.0 - t);
        cv.stroke(circle(c, r), Color{0.85, 0.97, 1.0, 0.9 * (1.0 - t * 0.6)}, 0.8);
    }
}

// A phase of 1 is a full turn. The path is wide and flat, 9.0 by 2.6, so the three stars seem to
// circle above the head.
void draw_stars(Canvas& cv, const Body& b, double phase) {
    const Vec2 c = b.centre + Vec2{0, -14.0};
    for (int k = 0; k < 3; ++k) {
        const double ang = TAU * (phase + k / 3.0);
        const Vec2 s = c + Vec2{std::cos(ang) * 9.0, std::sin(ang) * 2.6};
        std::vector<Vec2> pts;
        for (int i = 0; i < 10; ++i) {
            const double a = -PI / 2 + TAU * i / 10.0;
            // Ten points that alternate between an outer and an inner radius make a five-pointed
            // star; the start angle of -PI / 2 puts its first point at the top.
            const double r = i % 2 == 0 ? 2.4 : 1.0;
            pts.push_back(s + Vec2{std::cos(a) * r, std::sin(a) * r});
        }
        cv.fill(polygon(pts), Color{1.0, 0.9, 0.25, 1.0});
    }
}

// Height of the water surface at x. Smaller values are higher up, and the wave moves 0.8 either
// way around `level`.
double wave_y(double level, double x, double phase) { return level + 0.8 * std::sin(x * 0.5 + phase * TAU); }

// One creature into `cv` under `base` (frame-local units to canvas pixels).
void draw_creature(Canvas& cv, const Body& b, const Pose& p, const Affine& base) {
    // A faded or sinking creature is drawn whole on its own layer first, so that overlapping parts
    // do not show through one another and the sea can hide what is under its surface.
    const bool layered = p.body_alpha < 1.0 || p.extra == Extra::Water;
    // A single pixel stands in when no layer is needed, to avoid a second full-size canvas.
    Canvas layer(layered ? cv.width() : 1, layered ? cv.height() : 1);
    Canvas& c = layered ? layer : cv;

    // Read from right to left: squash about the ground origin, then tilt, then move. Squashing
    // first is what keeps the base of the body on the ground.
    const Affine pose = Affine::translate(p.dx, p.dy) * Affine::rotate(p.tilt) * Affine::scale(p.sx, p.sy);
    const Affine t = base * pose;
    // Feet take half the sideways shift, all of the vertical one and no tilt or squash, so they
    // stay planted under a leaning body. With dx = -2.5 in fire_pose they slide back only 1.25.
    const Affine feet = base * Affine::translate(p.dx * 0.5, p.dy);

    if (p.body_alpha > 0.0) {
        // Back to front: back foot, back hand, front foot, body, bat, front hand. The front hand
        // follows the bat so that the fist closes over the handle. Each part needs its own
        // transform set first, as feet and body use different ones.
        c.set_transform(feet);
        draw_foot(c, b, Vec2{-b.foot_x, 0} + p.foot_back);
        c.set_transform(t);
        draw_hand(c, b, b.hand_back + p.hand_back);
        c.set_transform(feet);
        draw_foot(c, b, Vec2{b.foot_x, 0} + p.foot_front);
        c.set_transform(t);
        draw_body_parts(c, b, p);
        if (p.extra == Extra::Bat) draw_bat(c, b.hand_front + p.hand_front, p.extra_t);
        draw_hand(c, b, b.hand_front + p.hand_front);
        if (p.sweat > 0.0) {
            const Vec2 s = b.centre + Vec2{-9.0, -10.0};
            c.fill_outlined(unite(circle(s, 1.6), polygon({s + Vec2{-1.5, -0.4}, s + Vec2{1.5, -0.4}, s + Vec2{0, -4.0}})),
                            Color{0.6, 0.85, 1.0, p.sweat}, OUTLINE.with_alpha(p.sweat * 0.6), 0.6);
        }
        if (p.stars >= 0.0) draw_stars(c, b, p.stars);
    }
    if (p.extra == Extra::Water) {
        // Uses `base` without the pose, so the surface stays level and in place while the creature
        // sinks through it.
        const Affine inv = base.inverse();
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x) {
                const Vec2 q = inv.apply({x + 0.5, y + 0.5});
                // Goes from 0 to 1 over one unit around the surface for a soft edge. Where the
                // wave is at -7, a pixel at -7.5 keeps its opacity, one at -7 keeps half and one
                // at -6.5 is cleared.
                const double cover = clamp01(q.y - wave_y(p.extra_t, q.x, p.bubbles) + 0.5);
                if (cover > 0.0) {
                    Color k = layer.get(x, y);
                    k.a *= 1.0 - cover;
                    layer.set(x, y, k);
                }
            }
    }
    // Opacity is applied once to the finished creature. This must follow the water loop, which
    // edits the layer.
    if (layered) cv.draw_canvas(layer, 0, 0, p.body_alpha);

    // The extras below belong to the frame, so they go straight on the canvas without the pose or
    // the fading.
    cv.set_transform(base);
    if (p.extra == Extra::Tombstone) draw_tombstone(cv, p.extra_t);
    if (p.extra == Extra::Ice) draw_ice(cv, p.extra_t);
    if (p.extra == Extra::Water) {
        // Ripples spreading on the surface, and bubbles from below.
        const double spread = 9.0 + 5.0 * p.bubbles;
        const Shape ring = ring_of(ellipse({1.0, p.extra_t + 0.6}, spread, 2.0), 1.1);
        // Only the part below the cut is kept, which is the near side of the ripple; its far side
        // would cross the creature.
        cv.fill(intersect(ring, half_plane({0, p.extra_t - 0.4}, {0, -1})), Color{0.9, 0.97, 1.0, 0.85});
        cv.fill(intersect(ring_of(ellipse({1.0, p.extra_t + 0.6}, spread + 4.0, 2.6), 0.8),
                          half_plane({0, p.extra_t - 0.4}, {0, -1})),
                Color{0.9, 0.97, 1.0, 0.45});
        draw_bubbles(cv, p.bubbles, {1.0, p.extra_t - 1.0});
    }
}

// ---- Animations -------------------------------------------------------------------------------

using PoseFn = Pose (*)(int frame, int count, const Body& b);

// A looping pose: dividing by n, not n - 1, makes the step from the last frame back to the first
// as large as the others. Width and height change in opposite ways, as in breathing.
Pose idle_pose(int i, int n, const Body&) {
    const double s = std::sin(TAU * i / n);
    Pose p;
    p.sy = 1.0 + 0.035 * s;
    p.sx = 1.0 - 0.03 * s;
    p.hand_front = {0, -0.6 * s};
    p.hand_back = {0, -0.6 * s};
    // In a strip of six, frames 0 and 3 both have s at 0, and the blink sets them apart.
    if (i == 3) p.eyes = Eyes::Closed;
    return p;
}

Pose walk_pose(int i, int n, const Body&) {
    const double ph = TAU * i / n;
    Pose p;
    p.dy = -1.3 * std::fabs(std::sin(ph));
    p.tilt = 0.07 + 0.04 * std::sin(2 * ph);
    // A foot is lifted while the cosine is positive, which is also when its sine term carries it
    // forward; for the rest of the cycle it slides back along the ground. The other foot does the
    // same half a cycle later, and each hand swings against the foot on its side.
    p.foot_front = {3.2 * std::sin(ph), -std::max(0.0, 2.6 * std::cos(ph))};
    p.foot_back = {-3.2 * std::sin(ph), -std::max(0.0, -2.6 * std::cos(ph))};
    p.hand_front = {-2.2 * std::sin(ph), 0.6 * std::cos(ph)};
    p.hand_back = {2.2 * std::sin(ph), -0.6 * std::cos(ph)};
    p.look = {1.0, 0.1};
    p.mouth = i % 4 < 2 ? Mouth::Smile : Mouth::Grin;
    return p;
}

Pose jump_pose(int i, int n, const Body&) {
    // A pose that plays through once divides by n - 1, so t reaches exactly 1 in the last frame.
    // Such a strip needs at least two frames.
    const double t = static_cast<double>(i) / (n - 1);
    Pose p;
    // Stretched on take-off, tucked at the top, opening up again.
    const double stretch = std::cos(t * PI);
    p.sy = 1.0 + 0.12 * stretch;
    p.sx = 1.0 - 0.1 * stretch;
    p.dy = -2.0 - 1.5 * std::sin(t * PI);
    p.foot_front = {-1.0, -2.5 - 1.5 * std::sin(t * PI)};
    p.foot_back = {-2.0, -1.5 - 1.0 * std::sin(t * PI)};
    p.hand_front = {1.0, -7.0 + 4.0 * t};
    p.hand_back = {-1.0, -7.5 + 4.0 * t};
    p.mouth = Mouth::Open;
    p.look = {0.8, -0.7};
    p.eyes = Eyes::Wide;
    return p;
}

// Hand-set frames instead of a formula. Negative tilt and dx throw the body backwards, and the
// last case also catches any frame after the third.
Pose hurt_pose(int i, int, const Body&) {
    Pose p;
    p.eyes = Eyes::Squeeze;
    p.mouth = Mouth::Grit;
    switch (i) {
        case 0: p.sx = 1.12; p.sy = 0.86; p.tilt = -0.15; p.dx = -1.2; break;
        case 1: p.sx = 0.92; p.sy = 1.08; p.tilt = -0.12; p.dx = -1.2; p.mouth = Mouth::Oh; break;
        case 2: p.sx = 1.05; p.sy = 0.96; p.tilt = 0.06; p.dx = -0.5; p.mouth = Mouth::Oh; break;
        default: p.tilt = -0.03; p.eyes = Eyes::Open; p.mouth = Mouth::Frown; p.stars = 0.2; break;
    }
    p.hand_front = {-2.5, -3.0};
    p.hand_back = {2.0, -4.0};
    return p;
}

Pose death_pose(int i, int n, const Body&) {
    Pose p;
    p.eyes = Eyes::Cross;
    p.mouth = Mouth::Oh;
    const double t = static_cast<double>(i) / (n - 1);
    // Three staggering frames tilt by -0.15, 0.07 and 0.29 before the collapse begins.
    if (i < 3) {
        p.tilt = -0.15 + 0.22 * i;
        p.sx = 1.0 + 0.05 * i;
        p.sy = 1.0 - 0.05 * i;
        p.stars = 0.15 * i;
        p.hand_front = {-1.0, -4.0};
        p.hand_back = {1.0, -4.0};
    } else {
        // Collapses and fades while a little gravestone rises.
        const double k = (t - 0.3) / 0.7;
        p.sx = 1.1 + 0.35 * k;
        p.sy = std::max(0.25, 0.85 - 0.6 * k);
        p.body_alpha = clamp01(1.0 - 1.25 * k);
        p.mouth = Mouth::Flat;
        p.extra = Extra::Tombstone;
        p.extra_t = clamp01((k - 0.1) / 0.75);
    }
    return p;
}

Pose aim_pose(int i, int n, const Body&) {
    const double s = std::sin(TAU * i / n);
    Pose p;
    p.tilt = 0.03 * s;
    p.sy = 1.0 + 0.015 * s;
    p.eyes = Eyes::Focus;
    p.look = {1.0, -0.2};
    p.mouth = Mouth::Flat;
    // The front hand reaches to where the weapon is held.
    p.hand_front = Vec2{2.0, -2.5 + 0.4 * s};
    p.hand_back = {3.0, -2.0};
    return p;
}

Pose charge_pose(int i, int n, const Body&) {
    const double s = std::sin(TAU * i / n);
    Pose p;
    // Shakes by half a unit on alternate frames. An even frame count keeps the alternation going
    // across the loop.
    p.dx = i % 2 == 0 ? 0.5 : -0.5;
    p.sx = 1.06 + 0.03 * s;
    p.sy = 0.93 - 0.03 * s;
    p.eyes = Eyes::Focus;
    p.mouth = Mouth::Grit;
    p.sweat = 0.9;
    p.hand_front = Vec2{1.5 - 0.5 * s, -2.0};
    p.hand_back = {2.5, -1.0};
    return p;
}

// Starts at full recoil and settles. The front hand ends at {2.0, -2.5}, the spot around which
// aim_pose holds it.
Pose fire_pose(int i, int n, const Body&) {
    const double k = 1.0 - static_cast<double>(i) / (n - 1);  // recoil fades out
    Pose p;
    p.dx = -2.5 * k;
    p.tilt = -0.18 * k;
    p.sx = 1.0 + 0.08 * k;
    p.sy = 1.0 - 0.08 * k;
    p.eyes = i == 0 ? Eyes::Squeeze : Eyes::Focus;
    p.mouth = i < 2 ? Mouth::Open : Mouth::Grin;
    p.hand_front = Vec2{2.0 - 2.5 * k, -2.5 - 1.5 * k};
    return p;
}

Pose throw_pose(int i, int n, const Body& b) {
    const double t = static_cast<double>(i) / (n - 1);
    Pose p;
    // Hand goes back over the shoulder, then whips forward.
    const double ang = lerpd(-2.6, 0.3, smoothstep(0.15, 0.7, t));
    const Vec2 shoulder = b.centre + Vec2{1.0, -3.0};
    const Vec2 hand = shoulder + Vec2{std::cos(ang), std::sin(ang)} * 12.0;
    // Turns a place into an offset, since draw_creature adds the resting spot again.
    p.hand_front = hand - b.hand_front;
    p.tilt = lerpd(-0.16, 0.16, smoothstep(0.1, 0.7, t));
    p.eyes = t < 0.4 ? Eyes::Focus : Eyes::Open;
    p.mouth = t < 0.4 ? Mouth::Grit : Mouth::Open;
    p.look = {1.0, -0.3};
    return p;
}

Pose punch_pose(int i, int, const Body& b) {
    Pose p;
    // Indexed by frame, so both tables need at least as many entries as the punch strip has
    // frames.
    static const double reach[] = {-3.0, 5.5, 6.0, 3.0, 0.5};
    static const double lean[] = {-0.12, 0.2, 0.18, 0.08, 0.02};
    p.hand_front = {reach[i], -3.5};
    p.tilt = lean[i];
    p.dx = lean[i] * 6.0;
    p.eyes = i == 0 ? Eyes::Focus : Eyes::Squeeze;
    p.mouth = Mouth::Grit;
    if (i >= 3) {
        p.eyes = Eyes::Happy;
        p.mouth = Mouth::Grin;
    }
    (void)b;
    return p;
}

Pose bat_pose(int i, int n, const Body& b) {
    const double t = static_cast<double>(i) / (n - 1);
    Pose p;
    const double swing = smoothstep(0.1, 0.65, t);
    p.extra = Extra::Bat;
    // The bat starts 0.4 radians behind the angle of the arm and ends 0.4 ahead of it, which adds
    // a flick of the wrist to the swing.
    p.extra_t = lerpd(-2.4, 0.9, swing);  // bat angle: up behind, round to forward-down
    const Vec2 shoulder = b.centre + Vec2{0.5, -2.0};
    const double ha = lerpd(-2.0, 0.5, swing);
    p.hand_front = shoulder + Vec2{std::cos(ha), std::sin(ha)} * 9.0 - b.hand_front;
    p.tilt = lerpd(-0.15, 0.2, swing);
    p.eyes = swing < 0.5 ? Eyes::Focus : Eyes::Squeeze;
    p.mouth = Mouth::Grit;
    return p;
}

Pose rope_pose(int i, int n, const Body& b) {
    const double s = std::sin(TAU * i / n);
    Pose p;
    p.tilt = 0.12 * s;
    p.sy = 1.04;
    p.sx = 0.97;
    p.dy = -1.5;
    // Places both hands close together above the head, measured from the body's centre so that it
    // works for each height of body.
    p.hand_front = Vec2{1.5, b.centre.y - 15.0} - b.hand_front;
    p.hand_back = Vec2{-1.5, b.centre.y - 14.0} - b.hand_back;
    p.foot_front = {1.5 + 1.5 * s, -1.5};
    p.foot_back = {-0.5 - 1.5 * s, -0.5};
    p.eyes = Eyes::Open;
    p.look = {0.6, -0.8};
    p.mouth = Mouth::Grin;
    return p;
}

Pose victory_pose(int i, int n, const Body& b) {
    const double t = static_cast<double>(i) / n;
    // The absolute value gives two hops per loop. At the top the body is 3 units up and the feet
    // 6, as they get dy as well as their own lift; on landing the body is squashed to 0.95.
    const double hop = std::fabs(std::sin(TAU * t));
    Pose p;
    p.dy = -3.0 * hop;
    p.sy = 1.0 + 0.06 * hop - 0.05 * (1.0 - hop);
    p.sx = 1.0 - 0.04 * hop + 0.04 * (1.0 - hop);
    p.foot_front = {0, -3.0 * hop};
    p.foot_back = {0, -3.0 * hop};
    const double wave = std::sin(TAU * t * 2.0);
    // Both hands up beside the head, waving.
    const double out = std::min(b.half_width - 2.5, 11.0);
    p.hand_front = Vec2{out + 1.0 * wave, b.centre.y - 11.5 - 1.5 * wave} - b.hand_front;
    p.hand_back = Vec2{-out - 1.0 * wave, b.centre.y - 11.0 + 1.5 * wave} - b.hand_back;
    // The ears fill the space beside this body's head, so its hands go outside the body instead.
    if (b.id == 3) {
        p.hand_front = Vec2{b.half_width + 1.0, b.centre.y - 7.0 - 2.0 * wave} - b.hand_front;
        p.hand_back = Vec2{-b.half_width - 1.0, b.centre.y - 7.0 + 2.0 * wave} - b.hand_back;
    }
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Grin;
    return p;
}

Pose drown_pose(int i, int n, const Body& b) {
    const double t = static_cast<double>(i) / (n - 1);
    Pose p;
    p.extra = Extra::Water;
    p.extra_t = -7.0;  // the surface, in frame units above the feet
    // Sinks the body by 40 units, which takes it wholly under the surface at -7. For a strip of
    // eight, frame 3 is about 18 down and frame 4 about 29.
    p.dy = 40.0 * smoothstep(0.05, 0.85, t);
    p.eyes = t < 0.4 ? Eyes::Wide : Eyes::Squeeze;
    p.mouth = Mouth::Oh;
    p.look = {0.0, -1.0};
    const double wave = std::sin(TAU * t * 2.5);
    // One arm flails above the water until the last moment.
    p.hand_front = Vec2{3.0 + 2.5 * wave, b.centre.y - 12.0 - 8.0 * t} - b.hand_front;
    p.hand_back = Vec2{-7.0, b.centre.y - 8.0 + 2.0 * wave} - b.hand_back;
    p.bubbles = t;
    return p;
}

// The creature holds one stiff pose; only the glint moves. Dividing by n keeps the loop from
// showing the two ends of the slide in a row.
Pose frozen_pose(int i, int n, const Body&) {
    Pose p;
    p.extra = Extra::Ice;
    p.extra_t = static_cast<double>(i) / n;
    p.eyes = Eyes::Wide;
    p.look = {0.2, -0.5};
    p.mouth = Mouth::Oh;
    p.hand_front = {-1.0, -3.0};
    p.hand_back = {1.0, -3.0};
    p.sx = 0.98;
    return p;
}

// One row of frames. The name becomes the PNG's file name, and the pose function is called with
// each index from 0 to frames - 1.
struct Strip {
    const char* name;
    int frames;
    PoseFn pose;
};

// "dig" has no strip of its own: the game's copy of "walk" at its looping speed suits it better.
const Strip STRIPS[] = {
    {"idle", 6, idle_pose},     {"walk", 8, walk_pose},     {"jump", 6, jump_pose},   {"hurt", 4, hurt_pose},
    {"death", 8, death_pose},   {"aim", 6, aim_pose},       {"charge", 6, charge_pose}, {"fire", 5, fire_pose},
    {"throw", 6, throw_pose},   {"punch", 5, punch_pose},   {"rope", 8, rope_pose},   {"bat", 6, bat_pose},
    {"victory", 8, victory_pose}, {"drown", 8, drown_pose}, {"frozen", 6, frozen_pose},
};

Canvas render_strip(const Body& b, const Strip& s) {
    Canvas cv(FRAME * s.frames, FRAME);
    for (int i = 0; i < s.frames; ++i) {
        // Keeps a bat, a hand or a ripple that reaches past its frame out of the neighbouring
        // frames.
        cv.set_clip(i * FRAME, 0, (i + 1) * FRAME, FRAME);
        // Puts the local origin at the middle of the frame on the ground row: frame 2 covers x
        // from 84 to 126 and has its origin at 105.
        const Affine base = Affine::translate(i * FRAME + FRAME * 0.5, GROUND_ROW);
        const Pose p = s.pose(i, s.frames, b);
        draw_creature(cv, b, p, base);
        cv.reset_clip();
    }
    return cv;
}

bool write_body(const Context& ctx, int id) {
    const Body b = body_def(id);
    bool ok = true;
    for (const Strip& s : STRIPS) {
        const Canvas cv = render_strip(b, s);
        // The save stands before `&& ok`, so it still runs after an earlier failure; one bad strip
        // fails the job without stopping the others.
        ok = save_png(ctx.path("assets/generated/characters/hero" + std::to_string(id) + "/" + s.name + ".png"), cv) && ok;
    }
    return ok;
}

bool write_still(const Context& ctx) {
    // The large still shown when a body has no frames: drawn from the same shapes, much bigger.
    constexpr int SIZE = 512;
    Canvas cv(SIZE, SIZE);
    const double k = SIZE / static_cast<double>(FRAME);
    // The shift is in frame units and happens before the scaling by 512 / 42, about 12.2, so the
    // ground lands near row 500. The shapes are drawn at the large size instead of enlarging
    // finished pixels.
    draw_creature(cv, body_def(1), idle_pose(0, 6, body_def(1)), Affine::scale(k, k) * Affine::translate(FRAME * 0.5, GROUND_ROW));
    return save_png(ctx.path("assets/generated/characters/zorp_hero_idle.png"), cv);
}

}  // namespace

void add_creature_jobs(std::vector<Job>& jobs) {
    // These ids must match the cases of body_def. Each job keeps its own copy of id, because it
    // may run after the loop variable is gone.
    for (int id = 1; id <= 3; ++id)
        jobs.push_back({"creature body " + std::to_string(id), [id](const Context& ctx) { return write_body(ctx, id); }});
    jobs.push_back({"creature still", write_still});
}

}  // namespace zorps::assetgen
