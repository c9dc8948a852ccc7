// MD5, SHA-256, the secure random source and the byte/text conversions.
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
    // ERR_get_error takes the oldest entry of the calling thread's queue. The rest is then
    // dropped, so that a later failure does not report an error left over from this one.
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

namespace {

// Fetched from the providers once, not at every digest (see the ciphers in Aes.cpp).
const EVP_MD* FetchedDigest(const char* name, const EVP_MD* legacy) {
    // A null result means that no provider offers the digest under this name; the built-in method
    // then takes its place. The callers keep the result in a function-local static, so the fetch
    // happens at the first digest only.
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, name, nullptr);
    return fetched ? fetched : legacy;
}

} // namespace

std::string Md5Hex(ByteSpan data) {
    static const EVP_MD* const md5 = FetchedDigest("MD5", EVP_md5());
    // Sized for the largest digest OpenSSL has; `length` receives the bytes really used, 16 for
    // MD5.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, md5, nullptr) != 1)
        throw std::runtime_error("MD5 failed: " + LastOpenSslError());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: 0x4f becomes "4f".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0f];
    }
    return hex;
}

std::string Md5Hex(std::string_view data) {
    return Md5Hex(ByteSpan(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

Bytes Sha256(std::string_view data) {
    static const EVP_MD* const sha256 = FetchedDigest("SHA256", EVP_sha256());
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, sha256, nullptr) != 1)
        throw std::runtime_error("SHA-256 failed: " + LastOpenSslError());
    // Cuts the buffer from EVP_MAX_MD_SIZE down to the 32 bytes written.
    digest.resize(length);
    return digest;
}

Bytes RandomBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t offset = 0; offset < count;) {
        // RAND_bytes counts in int, so larger requests are filled in pieces. A failure in any
        // piece throws, and the bytes gathered so far are discarded. A count of 0 never enters the
        // loop.
        const std::size_t piece = std::min<std::size_t>(count - offset, INT_MAX);
        if (RAND_bytes(bytes.data() + offset, static_cast<int>(piece)) != 1)
            throw std::runtime_error("the secure random source failed: " + LastOpenSslError());
        offset += piece;
    }
    return bytes;
}

} // namespace Engine::Crypto
