#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.hpp"

namespace zorps {

class StyleBox;

// Named looks by control type: colours, font sizes, constants and style boxes. A theme set on a
// control serves it and every control below it. A type variation ("HudButton") is a type of its
// own that falls back on its base type ("Button") for what it does not define.
class Theme {
public:
    void set_color(const std::string& name, const std::string& type, Color c) { _colors[{type, name}] = c; }
    void set_font_size(const std::string& name, const std::string& type, int size) { _font_sizes[{type, name}] = size; }
    void set_constant(const std::string& name, const std::string& type, double v) { _constants[{type, name}] = v; }
    void set_stylebox(const std::string& name, const std::string& type, std::shared_ptr<const StyleBox> box) {
        _styleboxes[{type, name}] = std::move(box);
    }
    void set_type_variation(const std::string& variation, const std::string& base_type) { _bases[variation] = base_type; }
    // The base of a variation, empty for a plain type.
    std::string variation_base(std::string_view variation) const;
    // Size used where neither the control's type nor its bases give one (0: none).
    void set_default_font_size(int size) { _default_font_size = size; }
    int default_font_size() const { return _default_font_size; }

    std::optional<Color> color(const std::string& name, std::string_view type) const;
    std::optional<int> font_size(const std::string& name, std::string_view type) const;
    std::optional<double> constant(const std::string& name, std::string_view type) const;
    std::optional<std::shared_ptr<const StyleBox>> stylebox(const std::string& name, std::string_view type) const;

private:
    using Key = std::pair<std::string, std::string>;  // (type, name)
    std::map<Key, Color, std::less<>> _colors;
    std::map<Key, int, std::less<>> _font_sizes;
    std::map<Key, double, std::less<>> _constants;
    std::map<Key, std::shared_ptr<const StyleBox>, std::less<>> _styleboxes;
    std::map<std::string, std::string, std::less<>> _bases;
    int _default_font_size = 0;
};

}  // namespace zorps
