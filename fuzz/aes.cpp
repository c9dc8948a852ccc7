// The AES decryptors on arbitrary cipher texts: the first byte picks the key size, the next 16
// bytes are the CFB IV (as in the protocol's messages). Whatever decrypts must encrypt back to
// the same cipher text.
#include <cstdint>

#include "platform/crypto/Crypto.h"

using namespace Engine::Crypto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const Bytes keyMaterial = ToBytes("0123456789abcdefghijklmnopqrstuv");
    const std::size_t keySizes[] = {16, 24, 32, 20};
    const ByteSpan key(keyMaterial.data(), keySizes[data[0] % 4]);
    const ByteSpan rest(data + 1, size - 1);
    const bool validKey = key.size() != 20;

    std::string error;
    if (const auto plain = AesEcbDecrypt(key, rest, &error)) {
        if (AesEcbEncrypt(key, *plain) != Bytes(rest.begin(), rest.end())) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }

    const ByteSpan iv = rest.first(std::min<std::size_t>(16, rest.size()));
    const ByteSpan cipher = rest.subspan(iv.size());
    error.clear();
    if (const auto plain = AesCfbDecrypt(key, iv, cipher, &error)) {
        if (AesCfbEncrypt(key, iv, *plain) != Bytes(cipher.begin(), cipher.end())) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }

    // The same bytes as plain text always come back.
    if (validKey && iv.size() == 16) {
        if (AesEcbDecrypt(key, AesEcbEncrypt(key, cipher)) != Bytes(cipher.begin(), cipher.end())) __builtin_trap();
        if (AesCfbDecrypt(key, iv, AesCfbEncrypt(key, iv, cipher)) != Bytes(cipher.begin(), cipher.end()))
            __builtin_trap();
    }
    return 0;
}
