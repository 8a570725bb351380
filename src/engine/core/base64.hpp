#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorps {

// Base64 of RFC 4648 (standard alphabet, '=' padding, no line breaks).
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// Strict: nullopt for a length not a multiple of 4, a character outside the alphabet
// (whitespace included), misplaced padding or non-zero padding bits.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace zorps
