#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorps::web {

// libsodium's start-up; false when it cannot start (then nothing here may be used).
bool crypto_ready();
// `bytes` random bytes from the system's generator, as lowercase hex.
std::string random_hex(std::size_t bytes);
// `length` characters drawn uniformly from `alphabet`.
std::string random_code(std::size_t length, std::string_view alphabet);
// The hex BLAKE2b-256 digest of a token: what storage keeps instead of the token.
std::string token_digest(std::string_view token);
// An argon2id hash string (salt and parameters inside); nullopt when out of memory.
std::optional<std::string> hash_password(std::string_view password);
bool verify_password(const std::string& hash, std::string_view password);

}  // namespace zorps::web
