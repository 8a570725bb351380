/*
 * Looks up theme values by control type and name, giving nullopt for an entry that was never set
 * so that it differs from a stored value. The lookups don't fall back on a base type themselves;
 * variation_base names the base to try next.
 */
#include "engine/ui/theme.hpp"

namespace zorps {

namespace {

template <typename M>
auto find_in(const M& map, const std::string& name, std::string_view type)
    -> std::optional<typename M::mapped_type> {
    // The type comes first in the key, in the same order as the setters store it.
    const auto it = map.find(std::pair<std::string, std::string>{std::string(type), name});
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::string Theme::variation_base(std::string_view variation) const {
    const auto it = _bases.find(variation);
    return it == _bases.end() ? std::string() : it->second;
}

std::optional<Color> Theme::color(const std::string& name, std::string_view type) const {
    return find_in(_colors, name, type);
}
std::optional<int> Theme::font_size(const std::string& name, std::string_view type) const {
    return find_in(_font_sizes, name, type);
}
std::optional<double> Theme::constant(const std::string& name, std::string_view type) const {
    return find_in(_constants, name, type);
}
std::optional<std::shared_ptr<const StyleBox>> Theme::stylebox(const std::string& name, std::string_view type) const {
    return find_in(_styleboxes, name, type);
}

}  // namespace zorps
