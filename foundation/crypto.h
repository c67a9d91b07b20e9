// crypto: text digests (OpenSSL EVP SHA-256).
#pragma once

#include <cstddef>
#include <string>

namespace crypto {

// The SHA-256 digest of the text's bytes as 64 lower-case hexadecimal
// digits; the same text always gives the same digest.
std::string HashText(const std::string& text);
std::string HashBytes(const void* data, std::size_t length);

} // namespace crypto
