#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/render/sprite_frames.hpp"

namespace zorps {

// Turns picture strips of the game resources into animation sets, kept for the life of the
// process: one set per creature body and one explosion set, shared by every user. Every strip is
// optional; a missing one only leaves its animation out.
class SpriteSheets {
public:
    struct BaseAnim {
        const char* name;
        const char* art_file;
        double fps;
        bool loop;
    };
    struct CustomAction {
        const char* name;
        const char* base;
        double fps;
        bool loop;
    };
    static const std::array<BaseAnim, 5> BASE_ANIMS;
    static const std::array<CustomAction, 11> CUSTOM_ACTIONS;
    static constexpr int FRAME_SIZE = 42;
    static constexpr const char* GENERATED_DIR = "assets/generated/characters/hero";
    static constexpr const char* ART_PACK_DIR = "assets/artpack";

    // One animation cut from the top row of a strip; an empty set when the strip is missing.
    // A strip narrower or shorter than one frame gives the animation no frames.
    static std::shared_ptr<SpriteFrames> horizontal_strip(const std::string& path, int frame_w, int frame_h,
                                                          const std::string& anim_name = "default",
                                                          double fps = 8.0, bool loop = true);
    static void merge_anims(SpriteFrames& into, const SpriteFrames* from, const std::string& anim_name);
    static std::shared_ptr<const SpriteFrames> hero_frames(int hero_index);
    static std::shared_ptr<const SpriteFrames> explosion_frames();

    // Forgets the cached sets (tests that swap the resource folders).
    static void clear_cache();
};

}  // namespace zorps
