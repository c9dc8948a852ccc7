#pragma once
// The cipher, digest and text-encoding primitives of the save files and of the back-end
// protocol: AES (ECB and CFB128, PKCS#7 padded), MD5, SHA-256, Base64 and the OS random source.
// Decoders and decryptors answer bad input with nullopt and, when asked, the reason in `error`.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline constexpr std::size_t kAesBlockSize = 16;

Bytes ToBytes(std::string_view text);
std::string ToString(ByteSpan bytes);

// AES-ECB with PKCS#7 padding; a 16-, 24- or 32-byte key selects AES-128/192/256, any other
// length throws std::invalid_argument. The cipher text is 16 × (n / 16 + 1) bytes.
Bytes AesEcbEncrypt(ByteSpan key, ByteSpan plain);
// nullopt on a bad key length, a length that is no positive multiple of 16, or bad padding.
std::optional<Bytes> AesEcbDecrypt(ByteSpan key, ByteSpan cipher, std::string* error = nullptr);

// AES-CFB128 over the PKCS#7-padded plain text, so the cipher text is a multiple of 16 bytes
// (16 bytes of plain text give 32). Key lengths as for ECB; the IV is 16 bytes, else
// std::invalid_argument.
Bytes AesCfbEncrypt(ByteSpan key, ByteSpan iv16, ByteSpan plain);
// Decrypts and removes the padding; nullopt on a bad key or IV size, length or padding.
std::optional<Bytes> AesCfbDecrypt(ByteSpan key, ByteSpan iv16, ByteSpan cipher, std::string* error = nullptr);

// MD5 as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view data);
std::string Md5Hex(ByteSpan data);
// SHA-256: the 32 bytes of the digest.
Bytes Sha256(std::string_view data);

// Standard alphabet with '=' padding, one line.
std::string Base64Encode(ByteSpan bytes);
// Strict: the length is a multiple of 4, only the standard alphabet, '=' only as the last one
// or two characters. White space is not accepted.
std::optional<Bytes> Base64Decode(std::string_view text, std::string* error = nullptr);
// URL-safe alphabet ('-' and '_'), no padding.
std::string Base64UrlEncode(ByteSpan bytes);
// Maps '-' and '_' back, restores the padding for lengths of 2 and 3 modulo 4 (a length of 1
// modulo 4 is invalid) and decodes as standard Base64.
std::optional<Bytes> Base64UrlDecode(std::string_view text, std::string* error = nullptr);

// `count` bytes from the operating system's secure random source; throws std::runtime_error
// when the source fails rather than return weak bytes.
Bytes RandomBytes(std::size_t count);

} // namespace Engine::Crypto
