#pragma once

#include "engine/ui/box_container.hpp"

namespace zorps {

// Children in a column, top to bottom.
class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = {}) : BoxContainer(true, std::move(name)) {}
};

}  // namespace zorps
