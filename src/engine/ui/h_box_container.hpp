#pragma once

#include "engine/ui/box_container.hpp"

namespace zorps {

// Children in a row, left to right.
class HBoxContainer : public BoxContainer {
public:
    explicit HBoxContainer(std::string name = {}) : BoxContainer(false, std::move(name)) {}
};

}  // namespace zorps
