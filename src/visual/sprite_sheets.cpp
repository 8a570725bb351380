/*
 * Cuts picture strips into frames and gathers them into one animation set per hero, plus one for
 * explosions. hero_frames reads each strip through horizontal_strip, copies the result over with
 * merge_anims, and then lets actions without a strip borrow the frames of a base animation.
 * Finished sets stay in function-local caches and are handed out as shared read-only pointers.
 */
#include "visual/sprite_sheets.hpp"

#include <algorithm>
#include <map>

#include "engine/io/paths.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_loader.hpp"

namespace zorps {

// The name is both the animation's key and the stem of its generated file; the art file is the
// second choice.
const std::array<SpriteSheets::BaseAnim, 5> SpriteSheets::BASE_ANIMS = {{
    {"idle", "Idle.png", 6.0, true},
    {"walk", "Walk.png", 10.0, true},
    {"jump", "Jump.png", 12.0, false},
    {"hurt", "Hurt.png", 10.0, false},
    {"death", "Death.png", 10.0, false},
}};

// Each base must name an entry of BASE_ANIMS, or the action has nothing to borrow. The speed and
// loop values here go with borrowed frames.
const std::array<SpriteSheets::CustomAction, 11> SpriteSheets::CUSTOM_ACTIONS = {{
    {"aim", "idle", 4.0, true},
    {"charge", "hurt", 8.0, true},
    {"fire", "jump", 14.0, false},
    {"throw", "jump", 12.0, false},
    {"punch", "hurt", 14.0, false},
    {"dig", "walk", 12.0, true},
    {"rope", "jump", 10.0, true},
    {"bat", "hurt", 12.0, false},
    {"victory", "idle", 7.0, true},
    {"drown", "death", 8.0, false},
    {"frozen", "hurt", 2.0, true},
}};

namespace {

// Keyed by the clamped hero index, so it holds at most three sets.
std::map<int, std::shared_ptr<const SpriteFrames>>& hero_cache() {
    static std::map<int, std::shared_ptr<const SpriteFrames>> cache;
    return cache;
}
std::shared_ptr<const SpriteFrames>& explosion_cache() {
    static std::shared_ptr<const SpriteFrames> cache;
    return cache;
}

}  // namespace

// A strip 170 wide with frames of 42 gives four frames, at x 0, 42, 84 and 126; the last 2 pixels
// are dropped.
std::shared_ptr<SpriteFrames> SpriteSheets::horizontal_strip(const std::string& path, int frame_w, int frame_h,
                                                             const std::string& anim_name, double fps, bool loop) {
    auto set = std::make_shared<SpriteFrames>();
    if (!resource_exists(path)) return set;
    std::shared_ptr<Texture> tex = load_resource_texture(path);
    if (!tex) return set;
    // Added before the size test, so a strip that is too small leaves an animation without frames,
    // while a missing picture leaves no animation at all.
    SpriteAnimation& anim = set->add_animation(anim_name);
    anim.speed = fps;
    anim.loop = loop;
    // A frame must lie inside the picture: a strip smaller than one frame has none.
    if (frame_w <= 0 || frame_h <= 0 || tex->width() < frame_w || tex->height() < frame_h) return set;
    const int columns = std::max(1, tex->width() / frame_w);
    for (int k = 0; k < columns; ++k)
        anim.frames.push_back(SpriteFrame{tex,
                                          Rect2{static_cast<double>(k * frame_w), 0.0, static_cast<double>(frame_w),
                                                static_cast<double>(frame_h)},
                                          1.0});
    return set;
}

// Frames are assigned, not appended, so merging the same name twice does not double them. A null
// source or an unknown name changes nothing.
void SpriteSheets::merge_anims(SpriteFrames& into, const SpriteFrames* from, const std::string& anim_name) {
    if (!from) return;
    const SpriteAnimation* src = from->find(anim_name);
    if (!src) return;
    SpriteAnimation& dst = into.add_animation(anim_name);
    dst.speed = src->speed;
    dst.loop = src->loop;
    dst.frames = src->frames;
}

std::shared_ptr<const SpriteFrames> SpriteSheets::hero_frames(int hero_index) {
    // Any index is accepted: 0 gives hero 1 and 7 gives hero 3.
    const int idx = std::clamp(hero_index, 1, 3);
    auto& cache = hero_cache();
    if (auto it = cache.find(idx); it != cache.end()) return it->second;

    auto set = std::make_shared<SpriteFrames>();
    const std::string generated = std::string(GENERATED_DIR) + std::to_string(idx) + "/";
    const std::string art = std::string(ART_PACK_DIR) + "/characters/hero" + std::to_string(idx) + "/";
    for (const BaseAnim& b : BASE_ANIMS) {
        std::string path = generated + b.name + ".png";
        // A generated strip wins over the art pack; with neither, the animation is skipped.
        if (!resource_exists(path)) path = art + b.art_file;
        if (!resource_exists(path)) continue;
        const auto strip = horizontal_strip(path, FRAME_SIZE, FRAME_SIZE, b.name, b.fps, b.loop);
        merge_anims(*set, strip.get(), b.name);
    }
    for (const CustomAction& a : CUSTOM_ACTIONS) {
        const std::string path = generated + a.name + ".png";
        if (!resource_exists(path)) continue;
        const auto strip = horizontal_strip(path, FRAME_SIZE, FRAME_SIZE, a.name, 12.0, false);
        merge_anims(*set, strip.get(), a.name);
    }
    // Runs after both loading passes, so an action's own strip wins and the bases are already
    // there. Without a strip, "charge" takes the frames of "hurt" at 8 per second, looping. An own
    // animation with no frames counts as missing.
    for (const CustomAction& a : CUSTOM_ACTIONS) {
        const SpriteAnimation* own = set->find(a.name);
        if (own && !own->frames.empty()) continue;
        const SpriteAnimation* base = set->find(a.base);
        if (!base || base->frames.empty()) continue;
        // Copied out before add_animation, so the copy does not depend on base staying valid while
        // the set grows.
        std::vector<SpriteFrame> frames = base->frames;
        SpriteAnimation& copy = set->add_animation(a.name);
        copy.frames = std::move(frames);
        copy.speed = a.fps;
        copy.loop = a.loop;
    }
    // Callers can count on "idle" being present, though it may hold no frames.
    if (!set->has_animation("idle")) set->add_animation("idle");
    // Kept even when strips were missing, so pictures that appear later are not seen until
    // clear_cache.
    cache[idx] = set;
    return set;
}

// Missing pictures are skipped and the rest close up, so the animation may have fewer than ten
// frames or none; the result is cached either way.
std::shared_ptr<const SpriteFrames> SpriteSheets::explosion_frames() {
    auto& cache = explosion_cache();
    if (cache) return cache;
    auto set = std::make_shared<SpriteFrames>();
    SpriteAnimation& boom = set->add_animation("boom");
    boom.speed = 18.0;
    boom.loop = false;
    for (int i = 1; i <= 10; ++i) {
        const std::string path = std::string(ART_PACK_DIR) + "/fx/explosion/Explosion" + std::to_string(i) + ".png";
        if (!resource_exists(path)) continue;
        if (auto tex = load_resource_texture(path)) boom.frames.push_back(SpriteFrame{tex, {}, 1.0});
    }
    cache = set;
    return set;
}

// Sets still held elsewhere live on through their shared pointers; the next request builds new
// ones.
void SpriteSheets::clear_cache() {
    hero_cache().clear();
    explosion_cache().reset();
}

}  // namespace zorps
