/*
 * Turns text into encrypted Base64 and back for the save files, with plain Base64 and MD5 helpers
 * beside it. The cryptographic work is done by Engine::Crypto; this layer converts text to bytes
 * and turns reported decoding errors into exceptions.
 */
#include "framework/data/SecurityUtils.h"

#include <stdexcept>

#include "platform/crypto/Crypto.h"

namespace OFramework::Data {

namespace Crypto = Engine::Crypto;

namespace {
// A view, not a copy: the text must outlive the span.
Crypto::ByteSpan BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
} // namespace

std::string SecurityUtils::AesEncrypt(std::string_view text, std::string_view key) {
    // Padding would turn even an empty text into a full cipher block; returning early keeps empty
    // as empty in both directions.
    if (text.empty()) return {};
    return Crypto::Base64Encode(Crypto::AesEcbEncrypt(BytesOf(key), BytesOf(text)));
}

std::string SecurityUtils::AesDecrypt(std::string_view base64, std::string_view key) {
    if (base64.empty()) return {};
    std::string error;
    auto cipher = Crypto::Base64Decode(base64, &error);
    // DataBase::ReadText relies on this throw to fall back to the file's raw text.
    if (!cipher) throw std::runtime_error(error);
    auto plain = Crypto::AesEcbDecrypt(BytesOf(key), *cipher, &error);
    if (!plain) throw std::runtime_error(error);
    return Crypto::ToString(*plain);
}

std::string SecurityUtils::Base64Encode(std::string_view text) { return Crypto::Base64Encode(BytesOf(text)); }

std::string SecurityUtils::Base64Dncode(std::string_view text) {
    std::string error;
    auto bytes = Crypto::Base64Decode(text, &error);
    if (!bytes) throw std::runtime_error(error);
    return Crypto::ToString(*bytes);
}

std::string SecurityUtils::GetMd5Hash(std::string_view text) { return Crypto::Md5Hex(text); }

} // namespace OFramework::Data
