#pragma once

#include "engine/scene/node2d.hpp"

namespace zorps::vfx {

// A full-window flash on its own screen layer above the HUD; pointer input passes through.
class ScreenFlash : public CanvasLayer {
public:
    static constexpr int LAYER = 80;
    static constexpr double LIFETIME = 0.3;
    explicit ScreenFlash(double strength);
    double strength() const { return _strength; }
    double age() const { return _age; }
    double opacity() const;
    void process(double dt) override;

private:
    double _strength;
    double _age = 0.0;
    Node2D* _rect = nullptr;
};

}  // namespace zorps::vfx
