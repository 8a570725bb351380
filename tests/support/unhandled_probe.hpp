#pragma once

#include <vector>

#include "engine/scene/input_event.hpp"
#include "engine/scene/node.hpp"

namespace zorps::test {

// Records what reaches the game after the interface: the tree's unhandled_input.
class UnhandledProbe : public Node {
public:
    UnhandledProbe() : Node("Probe") {}
    void unhandled_input(const InputEvent& e) override { seen.push_back(e); }
    std::vector<InputEvent> seen;
};

}  // namespace zorps::test
