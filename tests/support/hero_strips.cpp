/*
 * Builds a temporary resource folder of plain grey PNG strips, points the resource roots at it and
 * drops cached sheets; the destructor empties the root list, clears the cache again and deletes
 * the folder.
 */
#include "tests/support/hero_strips.hpp"

#include <unistd.h>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "sim/creature/zorp_look.hpp"
#include "visual/sprite_sheets.hpp"

namespace zorps::testing {

ScopedHeroStrips::ScopedHeroStrips(std::initializer_list<const char*> animations) {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, and the counter keeps objects
    // within one program apart: the second object in process 4711 gets zorps_hero_strips_4711_2.
    _root = std::filesystem::temp_directory_path() /
            ("zorps_hero_strips_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    // Process ids are reused, so a folder left by a killed run could otherwise add its strips to
    // this set.
    std::filesystem::remove_all(_root);
    const int size = SpriteSheets::FRAME_SIZE;
    for (int body = 1; body <= 3; ++body) {
        const std::filesystem::path dir =
            _root / (std::string(SpriteSheets::GENERATED_DIR) + std::to_string(body));
        std::filesystem::create_directories(dir);
        for (const char* anim : animations) {
            Image strip(size * 2, size, Rgba8{200, 200, 200, 255});
            strip.save_png(dir / (std::string(anim) + ".png"));
        }
    }
    std::filesystem::create_directories(_root);
    set_resource_roots({_root});
    // Cleared after the roots change, so the next lookup reads from the new folder.
    SpriteSheets::clear_cache();
}

ScopedHeroStrips::~ScopedHeroStrips() {
    set_resource_roots({});
    SpriteSheets::clear_cache();
    // With an error code, a failed delete is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_root, ec);
}

void ScopedHeroStrips::add_fallback_picture() {
    const std::filesystem::path file = _root / ZorpLook::FALLBACK_SPRITE;
    std::filesystem::create_directories(file.parent_path());
    Image(64, 64, Rgba8{255, 255, 255, 255}).save_png(file);
}

}  // namespace zorps::testing
