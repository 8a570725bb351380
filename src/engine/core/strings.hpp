#pragma once

#include <string>
#include <string_view>

namespace zorps {

// The text without the spaces, tabs and line breaks around it.
inline std::string trim_whitespace(std::string_view s) {
    constexpr std::string_view WS = " \t\r\n";
    const auto b = s.find_first_not_of(WS);
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(WS) - b + 1));
}

}  // namespace zorps
