#pragma once

#include <string_view>

#include "engine/input/input_binding.hpp"
#include "engine/scene/node.hpp"

namespace zorps {

class InputMap;

// Node "InputBootstrap": when it starts, makes sure every action of the game exists and adds the
// standard gamepad's bindings to them, next to whatever the input configuration holds. It never
// removes or changes a binding, so running it again adds nothing.
class InputBootstrap : public Node {
public:
    static constexpr const char* NAME = "InputBootstrap";

    struct ButtonRow {
        std::string_view action;
        int button;
    };
    struct AxisRow {
        std::string_view action;
        int axis;
        double value;
    };

    InputBootstrap();
    void ready() override;

    // The whole start-up pass on one input map.
    static void apply(InputMap& map);
    // One binding, with its skip rule: a button already bound on the action (any pad), or an
    // axis already bound on the action leaning the same way, is not added again.
    static void add_button(InputMap& map, std::string_view action, int button);
    static void add_axis(InputMap& map, std::string_view action, int axis, double value);
};

// The game's keyboard and mouse bindings (its input configuration), added to `map` before the
// gamepad pass. Equal bindings already present are kept once.
void install_default_key_bindings(InputMap& map);

}  // namespace zorps
