#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorps {

// A real number written in the whole of `text` ("2.5", "-1e3", "inf"), in the C locale; nothing
// for empty, partial or malformed text. Leading signs other than '-', spaces and hex are refused.
std::optional<double> parse_real(std::string_view text);

// The shortest text that reads back as exactly `d` ("0.1", "1", "1e+20"); "nan", "inf", "-inf"
// for the special values.
std::string format_real(double d);

}  // namespace zorps
