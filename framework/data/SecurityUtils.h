#pragma once
// The save files' cipher: AES-ECB with PKCS#7 under the UTF-8 bytes of a key, as Base64 text.
#include <string>
#include <string_view>

namespace OFramework::Data {

class SecurityUtils {
public:
    // Empty for an empty text. Throws std::invalid_argument for a key that is not 16, 24 or 32 bytes.
    static std::string AesEncrypt(std::string_view text, std::string_view key);
    // Empty for an empty text. Throws std::runtime_error, saying why, for text that does not decrypt.
    static std::string AesDecrypt(std::string_view base64, std::string_view key);
    static std::string Base64Encode(std::string_view text);
    // Throws std::runtime_error for text that is not Base64.
    static std::string Base64Dncode(std::string_view text);
    // Lower-case hexadecimal MD5 of the text's bytes.
    static std::string GetMd5Hash(std::string_view text);
};

} // namespace OFramework::Data
