/*
 * Wraps libsodium for random values, token digests and password hashes. crypto_ready() must
 * succeed before the other functions are used; calling it again does no harm.
 */
#include "webservice/web_crypto.hpp"

#include <sodium.h>

#include <vector>

namespace zorps::web {

bool crypto_ready() { return sodium_init() >= 0; }

std::string random_hex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex also writes a closing zero: 16 bytes need 33 characters, and pop_back()
    // leaves 32.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

// randombytes_uniform gives each position the same chance, which a plain remainder would not. The
// alphabet must not be empty.
std::string random_code(std::size_t length, std::string_view alphabet) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
        out += alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
    return out;
}

// Uses no key or salt, so a token gives the same digest each time and can be looked up by it.
std::string token_digest(std::string_view token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// A fresh salt goes into each result, so equal passwords give different strings and only
// verify_password() can compare them. Fails when the memory it needs cannot be had.
std::optional<std::string> hash_password(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool verify_password(const std::string& hash, std::string_view password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace zorps::web
