// Both Base64 decoders on arbitrary text: no crash, a reason for every refusal, and whatever
// decodes survives a second round through the encoder.
#include <cstdint>
#include <string>

#include "platform/crypto/Crypto.h"

using namespace Engine::Crypto;

namespace {

void CheckDecoder(std::optional<Bytes> (*decode)(std::string_view, std::string*), std::string (*encode)(ByteSpan),
                  std::string_view text) {
    std::string error;
    const auto bytes = decode(text, &error);
    if (!bytes) {
        if (error.empty()) __builtin_trap();
        return;
    }
    if (decode(encode(*bytes), nullptr) != bytes) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckDecoder(Base64Decode, Base64Encode, text);
    CheckDecoder(Base64UrlDecode, Base64UrlEncode, text);
    const ByteSpan raw(data, size);
    if (Base64Decode(Base64Encode(raw)) != Bytes(raw.begin(), raw.end())) __builtin_trap();
    if (Base64UrlDecode(Base64UrlEncode(raw)) != Bytes(raw.begin(), raw.end())) __builtin_trap();
    return 0;
}
