#pragma once

#include "engine/ui/container.hpp"

namespace zorps {

// Children in rows of `columns` cells, filled row by row. A column is as wide as its widest
// child, a row as tall as its tallest; columns (rows) holding a child that expands across
// (down) share the room left over equally. Theme: h_separation, v_separation.
class GridContainer : public Container {
public:
    explicit GridContainer(int columns = 1, std::string name = {});

    int columns() const { return _columns; }
    void set_columns(int n);

    Vec2 get_minimum_size() const override;
    void layout_children() override;
    std::vector<std::string_view> theme_types() const override { return {"GridContainer"}; }

private:
    struct Tracks {
        std::vector<double> widths, heights;
        std::vector<bool> expand_w, expand_h;
    };
    Tracks measure() const;
    int _columns;
};

}  // namespace zorps
