/*
 * Checks the digest and Base64 functions first against fixed tables of known answers. Where chance
 * data is used, MD5 and Base64 are also compared with the openssl tool, so an encoder and decoder
 * that share a mistake cannot agree their way through. SHA-256 rests on its table alone. Base64 is
 * exercised in both alphabets, in both directions and with malformed text, where the wording of
 * the error is part of what is checked.
 */
#include <gtest/gtest.h>

#include "tests/platform/crypto/OpenSslCli.h"

using namespace Engine::Crypto;
using CryptoTest::Openssl;

TEST(Md5, MatchesPublishedVectorsAndOpenssl) {
    struct Case {
        const char* text;
        const char* md5;
    };
    // RFC 1321, appendix A.5.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        // The text and byte overloads have to agree, so each row goes through both.
        EXPECT_EQ(Md5Hex(c.text), c.md5) << c.text;
        EXPECT_EQ(Md5Hex(ToBytes(c.text)), c.md5) << c.text;
    }
    // The first input holds multi-byte UTF-8 characters. The second spans several 64-byte MD5
    // blocks: 1000 bytes are 15 full blocks and 40 bytes over.
    for (const Bytes& data : {ToBytes("https://cdn.example/头像/a.png"), RandomBytes(1000)}) {
        // "-r" prints "<hex> *<file>".
        const std::string line = ToString(Openssl("dgst -md5 -r", data, ""));
        // The cut drops the file name, which differs from run to run. If the tool failed, the line
        // is empty and the comparison fails without an exception.
        EXPECT_EQ(Md5Hex(data), line.substr(0, 32));
    }
}

TEST(Sha256, MatchesPublishedVectors) {
    struct Case {
        const char* text;
        const char* digest;  // hexadecimal
    };
    // FIPS 180-2, appendix B, and the empty message.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        const Bytes digest = Sha256(c.text);
        ASSERT_EQ(digest.size(), 32u);
        std::string hex;
        // High half first: byte 0xba gives 0xba >> 4 = 11, 'b', then 0xba & 15 = 10, 'a'. The
        // comma keeps both appends inside the loop body.
        for (const std::uint8_t byte : digest) hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
        EXPECT_EQ(hex, c.digest) << c.text;
    }
}

TEST(Base64, EncodesPublishedVectorsAndAgreesWithOpenssl) {
    struct Case {
        const char* plain;
        const char* standard;
        const char* urlSafe;
    };
    // RFC 4648, section 10, and bytes that use the last two letters of each alphabet.
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/", "-_-_"},
        {"\xfb\xef", "++8=", "--8"},
    };
    // Bytes fb ff bf split into the six-bit values 62, 63, 62, 63, which are the two letters that
    // differ between the alphabets: "+/+/" against "-_-_".
    for (const auto& c : cases) {
        const Bytes plain = ToBytes(c.plain);
        EXPECT_EQ(Base64Encode(plain), c.standard);
        EXPECT_EQ(Base64UrlEncode(plain), c.urlSafe);
        EXPECT_EQ(Base64Decode(c.standard), plain) << c.standard;
        EXPECT_EQ(Base64UrlDecode(c.urlSafe), plain) << c.urlSafe;
        EXPECT_EQ(Base64UrlDecode(c.standard), plain) << "padded input is read too: " << c.standard;
    }
    // Lengths 1, 2 and 3 cover the three padding cases. 48 bytes make exactly 64 characters, the
    // width at which openssl breaks lines unless -A is given.
    for (std::size_t length : {1u, 2u, 3u, 47u, 48u, 1000u}) {
        const Bytes data = RandomBytes(length);
        const std::string encoded = ToString(Openssl("base64 -A", data));
        EXPECT_EQ(Base64Encode(data), encoded) << length;
        EXPECT_EQ(Base64Decode(encoded), data) << length;
        EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(data)), data) << length;
    }
}

TEST(Base64, UrlSafeTextOfAProtocolMessageHasNoPadding) {
    // A 16-byte IV and the 32-byte cipher text of a 16-byte plain text.
    const Bytes message = RandomBytes(48);
    const std::string text = Base64UrlEncode(message);
    // 48 bytes are 16 groups of three, so 16 * 4 = 64 characters come out with nothing to pad.
    EXPECT_EQ(text.size(), 64u);
    EXPECT_EQ(text.find_first_of("=+/"), std::string::npos) << text;
    // Lengths 2 and 3 modulo 4 get their padding back; 1 modulo 4 cannot be Base64.
    for (std::size_t length = 0; length < 40; ++length) {
        const Bytes data = RandomBytes(length);
        const std::string url = Base64UrlEncode(data);
        // A tail of one byte takes two characters and a tail of two takes three, so a remainder of
        // one cannot arise.
        EXPECT_NE(url.size() % 4, 1u);
        EXPECT_EQ(Base64UrlDecode(url), data) << url;
    }
    std::string error;
    // The fifth character carries six bits, too few for a byte.
    EXPECT_FALSE(Base64UrlDecode("Zm9vY", &error));
    EXPECT_NE(error.find("length 5"), std::string::npos) << error;
}

TEST(Base64, StrictDecodingRefusesMalformedText) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Length is judged before content: " Zm9v" is refused for its five characters, not for the
    // space. With a valid length, the first offending position is named, and 0xff is reported as
    // 255, not as a negative char.
    const Case cases[] = {
        {"Zg=", "length 3"},
        {"Zm9vY", "length 5"},
        {"Zm9v\n", "length 5"},
        {" Zm9v", "length 5"},
        {"Zm 9", "byte 32 at position 2"},
        {"Zm9v\nZm9", "byte 10 at position 4"},
        {"Zm9-", "'-' at position 3"},
        {"Zm9_", "'_' at position 3"},
        {"=Zm9", "'=' at position 0"},
        {"Zm=v", "'=' at position 2"},
        {"Zg==Zg==", "'=' at position 2"},
        {"====", "'=' at position 0"},
        {"Z===", "'=' at position 1"},
        {"Zm9v\xff\xff\xff\xff", "byte 255"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Base64Decode(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
    // Unused low bits of the last character are ignored, as common decoders do.
    EXPECT_EQ(Base64Decode("Zh=="), ToBytes("f"));
}

TEST(Crypto, RandomBytesAndTextConversions) {
    EXPECT_TRUE(RandomBytes(0).empty());
    EXPECT_EQ(RandomBytes(1000).size(), 1000u);
    // Two equal draws of 256 random bits are too unlikely to make this check unstable.
    EXPECT_NE(RandomBytes(32), RandomBytes(32));
    // The bytes 01 and ff show that the conversions copy raw bytes and do not need valid UTF-8.
    const std::string text = "艺人 red packet \x01\xff";
    EXPECT_EQ(ToString(ToBytes(text)), text);
    EXPECT_EQ(ToBytes("ab"), (Bytes{'a', 'b'}));
}
