#include "engine/core/real_text.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zorps {

// Through strtod and printf rather than the floating-point <charconv>: not every standard library
// the game is built with (the browser build's among them) has it.
std::optional<double> parse_real(std::string_view text) {
    if (text.empty() || text.size() > 128) return std::nullopt;
    const char first = text.front();
    if (!(first == '-' || first == '.' || (first >= '0' && first <= '9') || first == 'i' || first == 'n' ||
          first == 'I' || first == 'N'))
        return std::nullopt;
    if (text.find_first_of("xX") != std::string_view::npos) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
    return v;
}

std::string format_real(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buf[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

}  // namespace zorps
