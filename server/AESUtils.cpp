/*
 * Turns text into a self-contained encrypted message and back. Both directions rely on the same
 * layout, the IV in the first 16 bytes and the ciphertext after it, so they must be changed
 * together.
 */
#include "server/AESUtils.h"

#include "server/ServerErrors.h"

namespace Star::Server {

namespace Crypto = Engine::Crypto;

namespace {
constexpr std::size_t kIvSize = 16;
}

std::optional<std::string> AESUtils::AesEncrypt(std::string_view str, std::string_view key) {
    if (str.empty()) return std::nullopt;
    // The buffer starts as the IV and then grows into the whole message. The fresh IV makes equal
    // texts give different messages.
    Crypto::Bytes message = Crypto::RandomBytes(kIvSize);
    const Crypto::Bytes cipher = Crypto::AesCfbEncrypt(Crypto::ToBytes(key), message, Crypto::ToBytes(str));
    message.insert(message.end(), cipher.begin(), cipher.end());
    return ToBase64StringURLSafe(message);
}

std::optional<std::string> AESUtils::AesDecrypt(std::string_view str, std::string_view key) {
    if (str.empty()) return std::nullopt;
    const Crypto::Bytes bytes = FromBase64StringURLSafe(str);
    // Needed before the split below, because taking the first 16 bytes of a shorter span is
    // undefined. Exactly 16 bytes pass and leave an empty ciphertext for the decryption to judge.
    if (bytes.size() < kIvSize) throw ResponseFormatException("the message is shorter than its IV");
    const Crypto::ByteSpan all(bytes);
    std::string error;
    const auto plain = Crypto::AesCfbDecrypt(Crypto::ToBytes(key), all.first(kIvSize), all.subspan(kIvSize), &error);
    if (!plain) throw ResponseFormatException("the message does not decrypt: " + error);
    return Crypto::ToString(*plain);
}

std::string AESUtils::ToBase64StringURLSafe(Crypto::ByteSpan bytes) { return Crypto::Base64UrlEncode(bytes); }

Crypto::Bytes AESUtils::FromBase64StringURLSafe(std::string_view javaURLSafeString) {
    std::string error;
    auto bytes = Crypto::Base64UrlDecode(javaURLSafeString, &error);
    if (!bytes) throw ResponseFormatException("the text is not URL-safe Base64: " + error);
    return std::move(*bytes);
}

} // namespace Star::Server
