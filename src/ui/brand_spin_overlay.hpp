#pragma once

#include <functional>
#include <memory>

#include "engine/scene/node2d.hpp"

namespace zorps {

class Panel;
class Texture;
class TextureRect;

// The spin-out's layer: a veil over the whole window that swallows pointer and touch, and the
// logo. It holds the completion of the spin that made it until someone takes it.
class BrandSpinOverlay : public CanvasLayer {
public:
    static constexpr Color VEIL_COLOR{0.02, 0.06, 0.04, 1.0};

    BrandSpinOverlay(std::shared_ptr<const Texture> logo, std::function<void()> completion);

    // Places the veil and the logo on the visible area, then runs the two phases.
    void ready() override;
    std::function<void()> take_completion() { return std::exchange(_completion, nullptr); }
    bool has_completion() const { return static_cast<bool>(_completion); }

    Panel* veil() const { return _veil; }
    TextureRect* logo() const { return _logo; }
    double veil_alpha() const { return _veil_alpha; }

private:
    void set_veil_alpha(double a);
    void set_logo_alpha(double a);
    void start_second_phase();
    void finish();

    std::function<void()> _completion;
    Panel* _veil = nullptr;
    TextureRect* _logo = nullptr;
    double _veil_alpha = 0.0;
};

}  // namespace zorps
