#pragma once
// The wire cipher: AES-256-CFB128 with PKCS#7 padding under a fresh 16-byte IV per message, sent
// as URL-safe Base64 (no padding) of IV followed by the ciphertext.
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/Crypto.h"

namespace Star::Server {

class AESUtils {
public:
    // Absent for an empty text. The key's UTF-8 bytes are the AES key (32 bytes: AES-256);
    // another length throws std::invalid_argument.
    static std::optional<std::string> AesEncrypt(std::string_view str, std::string_view key);
    // Absent for an empty text; throws ResponseFormatException, saying why, for text that is not
    // such a message under this key.
    static std::optional<std::string> AesDecrypt(std::string_view str, std::string_view key);

    static std::string ToBase64StringURLSafe(Engine::Crypto::ByteSpan bytes);
    // Restores the padding of texts 2 or 3 modulo 4 long; throws ResponseFormatException for text
    // that is not URL-safe Base64.
    static Engine::Crypto::Bytes FromBase64StringURLSafe(std::string_view javaURLSafeString);
};

} // namespace Star::Server
