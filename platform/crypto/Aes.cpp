// AES over OpenSSL's EVP interface. ECB pads with EVP's own PKCS#7; CFB128 is a stream mode in
// EVP, so its padding is added and checked here.
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

#include "platform/crypto/Crypto.h"
#include "platform/crypto/OpenSslError.h"

namespace Engine::Crypto {
namespace {

// Ecb runs with EVP's padding on and without an IV; Cfb needs a 16-byte IV and runs with EVP's
// padding off.
enum class Mode { Ecb, Cfb };

// OpenSSL looks a cipher named by EVP_aes_256_cfb128() and the like up in its providers at every
// initialisation, which costs more than encrypting a short message; fetched once here, each
// handle serves every later call and thread.
struct Ciphers {
    // Falls back to the built-in cipher when no provider offers the name. Fetched handles are not
    // freed: they are meant to last as long as the process.
    static const EVP_CIPHER* Fetch(const char* name, const EVP_CIPHER* legacy) {
        const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, name, nullptr);
        return fetched ? fetched : legacy;
    }
    // Ordered by key size, as the index in CipherFor expects.
    const EVP_CIPHER* ecb[3] = {Fetch("AES-128-ECB", EVP_aes_128_ecb()), Fetch("AES-192-ECB", EVP_aes_192_ecb()),
                                Fetch("AES-256-ECB", EVP_aes_256_ecb())};
    const EVP_CIPHER* cfb[3] = {Fetch("AES-128-CFB", EVP_aes_128_cfb128()), Fetch("AES-192-CFB", EVP_aes_192_cfb128()),
                                Fetch("AES-256-CFB", EVP_aes_256_cfb128())};
};

const EVP_CIPHER* CipherFor(Mode mode, std::size_t keyLength) {
    // Initialised on the first call; the language makes other threads wait until that is done.
    static const Ciphers ciphers;
    // Must come before the subtraction, which would wrap for keys shorter than 16 bytes. Null
    // leaves it to the caller to throw or to report the error.
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) return nullptr;
    // 16, 24 and 32 bytes give 0, 1 and 2.
    const std::size_t index = (keyLength - 16) / 8;
    return mode == Mode::Ecb ? ciphers.ecb[index] : ciphers.cfb[index];
}

std::string KeyLengthError(std::size_t keyLength) {
    return "AES key must be 16, 24 or 32 bytes, not " + std::to_string(keyLength);
}

std::string IvLengthError(std::size_t ivLength) {
    return "AES-CFB IV must be 16 bytes, not " + std::to_string(ivLength);
}

// Lets unique_ptr free the context on every early return of RunCipher.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One whole encryption or decryption; nullopt when EVP refuses (for a padded decryption that
// means bad padding).
std::optional<Bytes> RunCipher(const EVP_CIPHER* cipher, ByteSpan key, const std::uint8_t* iv, ByteSpan input,
                               bool encrypt, bool padding) {
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    // EVP takes the key and IV as bare pointers and reads as many bytes as the cipher needs, so
    // callers must have checked both lengths.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds at most one block: 16 bytes of input become 32. The real length is set at the
    // end.
    Bytes output(input.size() + kAesBlockSize);
    std::size_t written = 0;
    // EVP counts in int: feed very large inputs in pieces.
    constexpr std::size_t kChunk = INT_MAX / 2;
    // The context carries an incomplete block from one piece to the next, so the cuts do not
    // change the result. Empty input skips the loop and leaves everything to the final call.
    for (std::size_t offset = 0; offset < input.size(); offset += kChunk) {
        const std::size_t piece = std::min(kChunk, input.size() - offset);
        int length = 0;
        if (EVP_CipherUpdate(ctx.get(), output.data() + written, &length, input.data() + offset,
                             static_cast<int>(piece)) != 1)
            return std::nullopt;
        written += static_cast<std::size_t>(length);
    }
    int length = 0;
    // With padding on, this writes the last padded block when encrypting, and checks and strips
    // the padding when decrypting. Without padding in CFB it adds no bytes.
    if (EVP_CipherFinal_ex(ctx.get(), output.data() + written, &length) != 1) return std::nullopt;
    output.resize(written + static_cast<std::size_t>(length));
    return output;
}

Bytes Pkcs7Pad(ByteSpan plain) {
    // The result is 1 to 16, never 0: 13 bytes get three bytes of value 3, and 16 bytes get a
    // whole block of value 16. Pkcs7Unpad can therefore always read a count from the last byte.
    const std::size_t pad = kAesBlockSize - plain.size() % kAesBlockSize;
    Bytes padded(plain.begin(), plain.end());
    padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
    return padded;
}

bool Pkcs7Unpad(Bytes& data) {
    if (data.empty()) return false;
    const std::size_t pad = data.back();
    // The count must also fit the data, or the start index below would wrap. On failure the data
    // is left as it was.
    if (pad == 0 || pad > kAesBlockSize || pad > data.size()) return false;
    for (std::size_t i = data.size() - pad; i < data.size(); ++i)
        if (data[i] != pad) return false;
    data.resize(data.size() - pad);
    return true;
}

bool CheckCipherLength(std::size_t length, std::string* error) {
    // Padding makes even an empty plain text one block long, so cipher text of length 0 is refused
    // as well.
    if (length != 0 && length % kAesBlockSize == 0) return true;
    SetError(error, "AES cipher text length " + std::to_string(length) + " is not a positive multiple of 16");
    return false;
}

// Encryption reports failure by throwing, while the decrypt functions answer nullopt with an error
// text, since damaged input is an expected case there.
Bytes EncryptOrThrow(const EVP_CIPHER* cipher, ByteSpan key, const std::uint8_t* iv, ByteSpan input, bool padding) {
    auto result = RunCipher(cipher, key, iv, input, true, padding);
    if (!result) throw std::runtime_error("AES encryption failed: " + LastOpenSslError());
    return std::move(*result);
}

} // namespace

Bytes AesEcbEncrypt(ByteSpan key, ByteSpan plain) {
    const EVP_CIPHER* cipher = CipherFor(Mode::Ecb, key.size());
    if (!cipher) throw std::invalid_argument(KeyLengthError(key.size()));
    return EncryptOrThrow(cipher, key, nullptr, plain, true);
}

std::optional<Bytes> AesEcbDecrypt(ByteSpan key, ByteSpan cipherText, std::string* error) {
    const EVP_CIPHER* cipher = CipherFor(Mode::Ecb, key.size());
    if (!cipher) return SetError(error, KeyLengthError(key.size()));
    // Checked before the cipher runs, so that a cut-off text is reported by its length and not as
    // bad padding.
    if (!CheckCipherLength(cipherText.size(), error)) return std::nullopt;
    auto plain = RunCipher(cipher, key, nullptr, cipherText, false, true);
    if (!plain) return SetError(error, "AES-ECB: bad padding (wrong key or damaged cipher text)");
    return plain;
}

Bytes AesCfbEncrypt(ByteSpan key, ByteSpan iv16, ByteSpan plain) {
    const EVP_CIPHER* cipher = CipherFor(Mode::Cfb, key.size());
    if (!cipher) throw std::invalid_argument(KeyLengthError(key.size()));
    if (iv16.size() != kAesBlockSize) throw std::invalid_argument(IvLengthError(iv16.size()));
    // The text is padded to whole blocks first, so 20 bytes become 32, and EVP is told not to pad.
    return EncryptOrThrow(cipher, key, iv16.data(), Pkcs7Pad(plain), false);
}

std::optional<Bytes> AesCfbDecrypt(ByteSpan key, ByteSpan iv16, ByteSpan cipherText, std::string* error) {
    const EVP_CIPHER* cipher = CipherFor(Mode::Cfb, key.size());
    if (!cipher) return SetError(error, KeyLengthError(key.size()));
    if (iv16.size() != kAesBlockSize) return SetError(error, IvLengthError(iv16.size()));
    if (!CheckCipherLength(cipherText.size(), error)) return std::nullopt;
    // With EVP's padding off, a wrong key does not fail here; it shows up only in the Pkcs7Unpad
    // check below, which also strips the padding in place.
    auto plain = RunCipher(cipher, key, iv16.data(), cipherText, false, false);
    if (!plain) return SetError(error, "AES-CFB decryption failed: " + LastOpenSslError());
    if (!Pkcs7Unpad(*plain)) return SetError(error, "AES-CFB: bad padding (wrong key or damaged cipher text)");
    return plain;
}

} // namespace Engine::Crypto
