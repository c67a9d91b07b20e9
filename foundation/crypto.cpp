/*
 * Computes SHA-256 digests through OpenSSL's EVP calls; an empty result means that one of those
 * calls failed, not that the input was empty.
 */
#include "foundation/crypto.h"

#include <openssl/evp.h>

#include <memory>

namespace crypto {

std::string HashBytes(const void* data, std::size_t length) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data, length) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
        return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // The high half comes first, so the byte 0x3f gives "3f" and 32 bytes give 64 digits.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string HashText(const std::string& text) {
    return HashBytes(text.data(), text.size());
}

} // namespace crypto
