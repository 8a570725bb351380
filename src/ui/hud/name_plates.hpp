#pragma once

#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class MatchController;

// Keeps the creatures' name plates apart and readable, each frame: with the camera far out a
// plate grows so its text stays the size it has at the normal zoom (up to MAX_SCALE), and a
// plate that would cover another is lifted above it. The active creature's plate stays where
// it is; the others stack around it from left to right. Looks only.
class NamePlates : public Node {
public:
    static constexpr const char* NAME = "NamePlates";
    static constexpr double MAX_SCALE = 2.4;
    // Between two stacked plates, in world units.
    static constexpr double GAP = 2.0;

    explicit NamePlates(MatchController* match);

    void process(double dt) override;
    // One layout pass at the given camera zoom.
    void arrange(double zoom);

private:
    NodeRef<MatchController> _match;
};

}  // namespace zorps
