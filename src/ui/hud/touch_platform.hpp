#pragma once

#include <optional>

namespace zorps {

class SceneTree;

// The one test that decides both the HUD's touch layout and whether the on-screen touch
// controls show: a mobile platform, or a touchscreen attached to the window.
class TouchPlatform {
public:
    static bool detect(const SceneTree* tree);

    // Tests pretend to be (or not to be) a touch device for the life of the object.
    class Scoped {
    public:
        explicit Scoped(bool touch);
        ~Scoped();
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        std::optional<bool> _previous;
    };

private:
    static std::optional<bool>& forced();
};

}  // namespace zorps
