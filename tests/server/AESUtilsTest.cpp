/*
 * Checks the message format that AESUtils writes and reads: a 16-byte IV followed by AES-CFB
 * cipher text, carried as URL-safe Base64 without its padding. The tests move from round trips and
 * sizes, through empty text and the Base64 step alone, to texts that decryption must refuse. The
 * refusal cases build their message by hand from Crypto calls, so that its IV is known. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/AESUtils.h"
#include "server/ServerErrors.h"
#include "tests/server/ServerFixture.h"

namespace StarTest {
namespace {

using Star::Server::AESUtils;
using Star::Server::ResponseFormatException;
namespace Crypto = Engine::Crypto;

TEST(AESUtils, SixteenBytesOfTextMakeAFortyEightByteMessageOfSixtyFourCharacters) {
    const std::string text = "0123456789abcdef";
    const std::string message = *AESUtils::AesEncrypt(text, kDevAesKey);
    // 48 bytes are 384 bits, which is exactly 64 characters of 6 bits.
    EXPECT_EQ(message.size(), 64u);
    EXPECT_EQ(message.find_first_of("=+/"), std::string::npos);
    const Crypto::Bytes bytes = AESUtils::FromBase64StringURLSafe(message);
    ASSERT_EQ(bytes.size(), 48u); // 16 of IV, 32 of cipher text: a whole block of padding
    EXPECT_EQ(AESUtils::AesDecrypt(message, kDevAesKey), text);
}

TEST(AESUtils, EveryMessageHasAFreshIvAndAllDecryptToTheText) {
    const std::string text = "{\n    \"version\": \"1\"\n}";
    const std::string a = *AESUtils::AesEncrypt(text, kDevAesKey);
    const std::string b = *AESUtils::AesEncrypt(text, kDevAesKey);
    EXPECT_NE(a, b);
    // 22 characters carry 132 bits: the 128 of the IV and only the first four of the cipher text.
    EXPECT_NE(a.substr(0, 22), b.substr(0, 22)); // the IV's characters differ
    EXPECT_EQ(AESUtils::AesDecrypt(a, kDevAesKey), text);
    EXPECT_EQ(AESUtils::AesDecrypt(b, kDevAesKey), text);
}

TEST(AESUtils, CipherTextLengthIsTheNextWholeBlock) {
    for (size_t n : {1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
        SCOPED_TRACE(n);
        const auto bytes = AESUtils::FromBase64StringURLSafe(*AESUtils::AesEncrypt(std::string(n, 'x'), kDevAesKey));
        // The division rounds down and one block is added for padding: n = 15 gives 32 bytes, 16
        // and 17 give 48, and 100 gives 128.
        EXPECT_EQ(bytes.size(), 16 + 16 * (n / 16 + 1));
    }
}

TEST(AESUtils, EmptyTextIsAbsentBothWays) {
    EXPECT_EQ(AESUtils::AesEncrypt("", kDevAesKey), std::nullopt);
    EXPECT_EQ(AESUtils::AesDecrypt("", kDevAesKey), std::nullopt);
}

TEST(AESUtils, UrlSafeBase64RestoresThePaddingOfEveryLength) {
    // 1, 2 and 3 bytes encode to 2, 3 and 4 characters once the padding is gone.
    const struct {
        Crypto::Bytes bytes;
        std::string text;
    } cases[] = {
        {{0xfb}, "-w"},
        {{0xfb, 0xff}, "-_8"},
        {{0xfb, 0xff, 0xbf}, "-_-_"},
        {{0x00, 0x01, 0x02, 0x03, 0x04}, "AAECAwQ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 0xfb is 111110 11, filled with zeros to 111110 110000, which are the values 62 and 48:
        // "-" and "w".
        EXPECT_EQ(AESUtils::ToBase64StringURLSafe(c.bytes), c.text);
        EXPECT_EQ(AESUtils::FromBase64StringURLSafe(c.text), c.bytes);
    }
}

TEST(AESUtils, TextThatIsNoMessageUnderTheKeyIsRefusedWithItsReason) {
    // A fixed IV keeps the wrong-key case deterministic.
    const Crypto::Bytes iv(16, 7);
    Crypto::Bytes message = iv;
    const Crypto::Bytes cipher = Crypto::AesCfbEncrypt(Crypto::ToBytes(kDevAesKey), iv, Crypto::ToBytes("{\"cash\":1}"));
    message.insert(message.end(), cipher.begin(), cipher.end());
    const std::string good = AESUtils::ToBase64StringURLSafe(message); // 43 characters
    ASSERT_EQ(AESUtils::AesDecrypt(good, kDevAesKey), "{\"cash\":1}");
    // Lengths pick the failing stage. 43 + 2 characters is 45, or 1 modulo 4, which no byte count
    // encodes to. 14 characters are only 10 bytes. 30 characters are 22 bytes, a full IV with 6
    // bytes of cipher text.
    const struct {
        const char* name;
        std::string text;
        std::string key;
        const char* reason;
    } cases[] = {
        {"not Base64", "not*base64", kDevAesKey, "not URL-safe Base64"},
        {"a length of 1 modulo 4", good + "AA", kDevAesKey, "not URL-safe Base64"},
        {"shorter than an IV", "AAECAwQFBgcICQ", kDevAesKey, "shorter than its IV"},
        {"no whole block", good.substr(0, 30), kDevAesKey, "does not decrypt"},
        {"another key", good, std::string(32, 'k'), "does not decrypt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            AESUtils::AesDecrypt(c.text, c.key);
            // Reached only when nothing was thrown; an exception of another type passes the catch
            // and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const ResponseFormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace StarTest
