// Base64 (RFC 4648): encoding through OpenSSL; decoding is ours because OpenSSL's block decoder
// skips white space and does not account for the padding, and these decoders are strict.
#include <openssl/evp.h>

#include <array>

#include "platform/crypto/Crypto.h"
#include "platform/crypto/OpenSslError.h"

namespace Engine::Crypto {
namespace {

constexpr std::int8_t kInvalid = -1;

// Evaluated at compile time. Every byte value has an entry, its 6-bit value or kInvalid, so a char
// must be cast to unsigned char before it indexes the table. 'A' gives 0 and '/' gives 63; '='
// stays invalid, which is how padding in the wrong place is caught.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(kInvalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kDecodeTable = MakeDecodeTable();

std::string DescribeCharacter(char c, std::size_t position) {
    const auto code = static_cast<unsigned char>(c);
    // Visible ASCII is quoted; the rest appears as a number, so a space reads "byte 32" and no
    // control character gets into the message.
    std::string shown = code >= 0x21 && code < 0x7f ? std::string("'") + c + "'" : "byte " + std::to_string(code);
    return "Base64: " + shown + " at position " + std::to_string(position) + " is not allowed";
}

} // namespace

std::string Base64Encode(ByteSpan bytes) {
    // EVP counts in int: encode very large inputs in pieces of whole three-byte groups. Each
    // piece ends with a NUL that the next one overwrites; the last one is cut off.
    constexpr std::size_t kPiece = std::size_t{3} << 28;
    // One character more than the text needs, for the closing NUL: 4 bytes give (4 + 2) / 3 * 4 +
    // 1 = 9, which is 8 characters and the NUL.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPiece) {
        const std::size_t piece = std::min(kPiece, bytes.size() - offset);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()) + written,
                                                            bytes.data() + offset, static_cast<int>(piece)));
    }
    text.resize(written);
    return text;
}

std::optional<Bytes> Base64Decode(std::string_view text, std::string* error) {
    if (text.size() % 4 != 0)
        return SetError(error, "Base64: length " + std::to_string(text.size()) + " is not a multiple of 4");
    std::size_t padding = 0;
    // The length is a multiple of 4 by now, so a text that is not empty has at least 4 characters
    // and size() - 2 stays in range.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t dataLength = text.size() - padding;

    // "QQ==" has 2 data characters and gives 0 + 1 byte; "QUI=" has 3 and gives 0 + 2.
    Bytes bytes(dataLength / 4 * 3 + (padding == 0 ? 0 : 3 - padding));
    std::uint8_t* out = bytes.data();
    const auto valueAt = [&](std::size_t i) { return kDecodeTable[static_cast<unsigned char>(text[i])]; };
    // The search has no end test: call it only when a bad character is known to lie at or after
    // `from`.
    const auto firstBad = [&](std::size_t from) {
        while (valueAt(from) != kInvalid) ++from;
        return SetError(error, DescribeCharacter(text[from], from));
    };
    const std::size_t wholeGroups = dataLength / 4 * 4;
    for (std::size_t i = 0; i < wholeGroups; i += 4) {
        const std::int8_t a = valueAt(i), b = valueAt(i + 1), c = valueAt(i + 2), d = valueAt(i + 3);
        // Valid values are 0 to 63, so the OR is negative only if at least one of the four is
        // kInvalid.
        if ((a | b | c | d) < 0) return firstBad(i);
        const auto group = static_cast<std::uint32_t>(a) << 18 | static_cast<std::uint32_t>(b) << 12 |
                           static_cast<std::uint32_t>(c) << 6 | static_cast<std::uint32_t>(d);
        *out++ = static_cast<std::uint8_t>(group >> 16);
        *out++ = static_cast<std::uint8_t>(group >> 8);
        *out++ = static_cast<std::uint8_t>(group);
    }
    // The last group holds 2 or 3 characters before its padding; leftover low bits are ignored,
    // as most decoders do.
    if (padding != 0) {
        // "QUI=" gathers 16, 20 and 8 into 66824; >> 10 gives 65, and >> 2 cut to 8 bits gives 66.
        std::uint32_t group = 0;
        for (std::size_t i = wholeGroups; i < dataLength; ++i) {
            if (valueAt(i) == kInvalid) return firstBad(i);
            group = group << 6 | static_cast<std::uint32_t>(valueAt(i));
        }
        if (padding == 2) {
            *out = static_cast<std::uint8_t>(group >> 4);
        } else {
            *out++ = static_cast<std::uint8_t>(group >> 10);
            *out = static_cast<std::uint8_t>(group >> 2);
        }
    }
    return bytes;
}

std::string Base64UrlEncode(ByteSpan bytes) {
    std::string text = Base64Encode(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return text;
}

std::optional<Bytes> Base64UrlDecode(std::string_view text, std::string* error) {
    // A single leftover character carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1)
        return SetError(error, "URL-safe Base64: length " + std::to_string(text.size()) +
                                   " (1 more than a multiple of 4) is not a valid length");
    std::string standard(text);
    // Characters are swapped one for one, so a position in Base64Decode's message also fits the
    // caller's text.
    for (char& c : standard) {
        if (c == '-') c = '+';
        else if (c == '_') c = '/';
    }
    // The outer % 4 turns 4 into 0 when the groups are whole; a length of 6 gets two '='.
    standard.append((4 - standard.size() % 4) % 4, '=');
    return Base64Decode(standard, error);
}

} // namespace Engine::Crypto
