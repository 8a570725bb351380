#pragma once

#include "engine/ui/container.hpp"

namespace zorps {

// Children in a row (or a column), `separation` units apart (theme constant). Children whose
// size flags along the row say EXPAND share the room left over in proportion to their stretch
// ratios, never below their minimum sizes; without any, the row sits at its alignment.
class BoxContainer : public Container {
public:
    enum class Alignment : unsigned char { BEGIN, CENTER, END };

    BoxContainer(bool vertical, std::string name) : Container(std::move(name)), _vertical(vertical) {}

    bool vertical() const { return _vertical; }
    Alignment alignment() const { return _align; }
    void set_alignment(Alignment a) {
        _align = a;
        queue_layout();
    }

    Vec2 get_minimum_size() const override;
    void layout_children() override;
    std::vector<std::string_view> theme_types() const override;

private:
    bool _vertical;
    Alignment _align = Alignment::BEGIN;
};

}  // namespace zorps
