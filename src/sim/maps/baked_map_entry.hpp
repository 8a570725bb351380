#pragma once

#include <optional>
#include <string>

#include "engine/io/image.hpp"

namespace zorps {

// A picked pre-baked or cached map; the empty record (no image) when there was none.
struct BakedMapEntry {
    std::optional<Image> image;
    std::optional<double> water_line_y;
    std::string layout_id;
    std::string id;      // the file name without ".png", whatever the side file says
    std::string source;  // "builtin" or "cache"

    bool empty() const { return !image.has_value(); }
};

}  // namespace zorps
