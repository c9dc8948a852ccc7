#include "backend/Envelope.h"

#include <openssl/crypto.h>

#include "platform/crypto/Crypto.h"

namespace Star::Backend {
namespace {

namespace Crypto = Engine::Crypto;

constexpr size_t kIvSize = 16;
constexpr size_t kBlockSize = 16;

std::string Sign(std::string_view inner, std::string_view signKey, std::int64_t t) {
    std::string text;
    text.reserve(inner.size() + signKey.size() + 20);
    text.append(inner).append(signKey).append(std::to_string(t));
    return Crypto::Md5Hex(text);
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Encrypt(std::string_view plain, const ProtocolKeys& keys) {
    const Crypto::Bytes iv = Crypto::RandomBytes(kIvSize);
    Crypto::Bytes message = iv;
    const Crypto::Bytes cipher = Crypto::AesCfbEncrypt(Crypto::ToBytes(keys.aesKey), iv, Crypto::ToBytes(plain));
    message.insert(message.end(), cipher.begin(), cipher.end());
    return Crypto::Base64UrlEncode(message);
}

Reply Malformed(Code code, std::string message) { return Reply::Refuse(code, std::move(message)); }

struct Decrypted {
    std::string plain;
    Crypto::Bytes iv;
};

std::optional<Decrypted> DecryptWithIv(std::string_view data, const ProtocolKeys& keys) {
    const auto bytes = Crypto::Base64UrlDecode(data);
    if (!bytes || bytes->size() < kIvSize + kBlockSize || (bytes->size() - kIvSize) % kBlockSize != 0) return std::nullopt;
    Crypto::Bytes iv(bytes->begin(), bytes->begin() + kIvSize);
    const Crypto::Bytes cipher(bytes->begin() + kIvSize, bytes->end());
    const auto plain = Crypto::AesCfbDecrypt(Crypto::ToBytes(keys.aesKey), iv, cipher);
    if (!plain) return std::nullopt;
    return Decrypted{Crypto::ToString(*plain), std::move(iv)};
}

} // namespace

std::optional<std::string> DecryptData(std::string_view data, const ProtocolKeys& keys) {
    auto decrypted = DecryptWithIv(data, keys);
    if (!decrypted) return std::nullopt;
    return std::move(decrypted->plain);
}

std::variant<DecodedRequest, Reply> DecodeEnvelope(std::string_view body, const ProtocolKeys& keys) {
    const std::optional<Json> parsed = Engine::ParseJson(body);
    if (!parsed || !parsed->is_object()) return Malformed(Code::MalformedEnvelope, "the body is not a JSON object");
    const Json& envelope = *parsed;
    const auto t = envelope.find("t");
    const auto sign = envelope.find("sign");
    const auto params = envelope.find("params");
    if (t == envelope.end() || !t->is_number_integer() || (t->is_number_unsigned() && t->get<std::uint64_t>() > INT64_MAX)) {
        return Malformed(Code::MalformedEnvelope, "\"t\" must be an integer");
    }
    if (sign == envelope.end() || !sign->is_string()) return Malformed(Code::MalformedEnvelope, "\"sign\" must be a string");
    if (params == envelope.end() || !params->is_string()) return Malformed(Code::MalformedEnvelope, "\"params\" must be a string");

    const auto decrypted = DecryptWithIv(params->get_ref<const std::string&>(), keys);
    if (!decrypted) return Malformed(Code::MalformedParams, "\"params\" is not valid encrypted text");
    const std::string& inner = decrypted->plain;

    DecodedRequest request;
    request.t = t->get<std::int64_t>();
    request.sign = sign->get<std::string>();
    // The signature covers the exact decrypted bytes; nothing is parsed before it is checked.
    if (!SameText(request.sign, Sign(inner, keys.signKey, request.t))) return Malformed(Code::BadSignature, "bad signature");
    request.replayKey = request.sign + ":" + Crypto::Base64UrlEncode(decrypted->iv);
    std::optional<Json> object = Engine::ParseJson(inner);
    if (!object || !object->is_object()) return Malformed(Code::MalformedParams, "\"params\" does not hold a JSON object");
    request.params = std::move(*object);
    return request;
}

std::string EncodeAnswer(const Reply& reply, const ProtocolKeys& keys) {
    Json answer = {{"code", static_cast<int>(reply.code)}, {"message", reply.message}, {"data", ""}};
    if (reply.Ok()) answer["data"] = Encrypt(Engine::ToJsonText(reply.data), keys);
    return Engine::ToJsonText(answer);
}

std::string EncodeEnvelope(std::string_view innerText, std::int64_t t, const ProtocolKeys& keys) {
    Json envelope = {{"t", t}, {"sign", Sign(innerText, keys.signKey, t)}, {"params", Encrypt(innerText, keys)}};
    return Engine::ToJsonText(envelope, true);
}

} // namespace Star::Backend
