// MD5, the secure random source and the byte/text conversions.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/crypto/Crypto.h"
#include "platform/crypto/OpenSslError.h"

namespace Engine::Crypto {

std::string LastOpenSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "no OpenSSL error recorded";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string ToString(ByteSpan bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string Md5Hex(ByteSpan data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 failed: " + LastOpenSslError());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0f];
    }
    return hex;
}

std::string Md5Hex(std::string_view data) {
    return Md5Hex(ByteSpan(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

Bytes RandomBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t offset = 0; offset < count;) {
        const std::size_t piece = std::min<std::size_t>(count - offset, INT_MAX);
        if (RAND_bytes(bytes.data() + offset, static_cast<int>(piece)) != 1)
            throw std::runtime_error("the secure random source failed: " + LastOpenSslError());
        offset += piece;
    }
    return bytes;
}

} // namespace Engine::Crypto
