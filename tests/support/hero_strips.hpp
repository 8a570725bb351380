#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace zorps::testing {

// Points the game resources at a fresh folder holding creature sprite strips (one row of
// 42 x 42 frames, two frames each) for the three bodies, with only the named animations, and
// forgets the sprite sheets read before. Everything is put back on destruction.
class ScopedHeroStrips {
public:
    // With no names at all (an empty list) the bodies have no strips, so no "idle" frames.
    explicit ScopedHeroStrips(std::initializer_list<const char*> animations = {"idle", "walk", "jump", "hurt",
                                                                              "death"});
    ~ScopedHeroStrips();
    ScopedHeroStrips(const ScopedHeroStrips&) = delete;
    ScopedHeroStrips& operator=(const ScopedHeroStrips&) = delete;

    const std::filesystem::path& root() const { return _root; }
    // Also writes the still fallback picture of the creature.
    void add_fallback_picture();

private:
    std::filesystem::path _root;
};

}  // namespace zorps::testing
