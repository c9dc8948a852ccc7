/*
 * Checks AES in ECB and CFB mode against published vectors and against the openssl command line,
 * then feeds both modes bad input. Both modes pad the plaintext to whole 16-byte blocks before
 * encrypting and take the padding off after decrypting, which is why the ciphertext is longer than
 * the text. Encryption throws on a bad key or IV, while decryption returns an empty result and can
 * write a reason to a string. Keys for the openssl comparisons are random, the others fixed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/platform/crypto/OpenSslCli.h"

using namespace Engine::Crypto;
using CryptoTest::FromHex;
using CryptoTest::Hex;
using CryptoTest::Openssl;

namespace {

// NIST SP 800-38A, appendix F: the four plaintext blocks shared by all its examples.
const Bytes kNistPlain = FromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const Bytes kNistIv = FromHex("000102030405060708090a0b0c0d0e0f");
// Kept as hex text so that a failure message can print them; the tests turn them into bytes with
// FromHex.
const char* const kNistKey128 = "2b7e151628aed2a6abf7158809cf4f3c";
const char* const kNistKey192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const char* const kNistKey256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";

// Test-side PKCS#7, written out so that openssl can run over the padded text with -nopad.
Bytes Padded(Bytes plain) {
    // The result is 1 to 16 and not 0: 5 bytes get 11 more, and 16 bytes get a whole extra block.
    // Without that block, the end of a full text could be mistaken for padding.
    const std::size_t pad = 16 - plain.size() % 16;
    plain.insert(plain.end(), pad, static_cast<std::uint8_t>(pad));
    return plain;
}

} // namespace

TEST(Aes, MatchesNistVectors) {
    struct Case {
        const char* mode;
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"ECB", kNistKey128,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
         "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
        {"ECB", kNistKey192,
         "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
         "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e"},
        {"ECB", kNistKey256,
         "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
         "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
        {"CFB", kNistKey128,
         "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
         "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
        {"CFB", kNistKey256,
         "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
         "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471"},
    };
    for (const auto& c : cases) {
        const Bytes key = FromHex(c.key);
        // Compared as a std::string, since == on two char pointers would compare addresses.
        const bool ecb = std::string(c.mode) == "ECB";
        const Bytes cipher = ecb ? AesEcbEncrypt(key, kNistPlain) : AesCfbEncrypt(key, kNistIv, kNistPlain);
        // Four whole blocks gain one block of padding; the first four are the published ones.
        ASSERT_EQ(cipher.size(), 80u) << c.mode << " " << c.key;
        EXPECT_EQ(Hex(std::span(cipher).first(64)), c.cipher) << c.mode << " " << c.key;
        const auto plain = ecb ? AesEcbDecrypt(key, cipher) : AesCfbDecrypt(key, kNistIv, cipher);
        ASSERT_TRUE(plain) << c.mode << " " << c.key;
        EXPECT_EQ(*plain, kNistPlain);
    }
}

TEST(Aes, EcbAgreesWithOpensslAcrossPaddingEdges) {
    for (std::size_t keySize : {16u, 24u, 32u}) {
        const Bytes key = RandomBytes(keySize);
        // -K passes the raw key in hex, so no key is derived from a password. Openssl pads ECB
        // with PKCS#7 by default, so its output can be compared byte for byte.
        const std::string cipherName = "-aes-" + std::to_string(keySize * 8) + "-ecb -K " + Hex(key);
        // The lengths lie at and around the block edge, where the padding changes from one byte to
        // a whole block.
        for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
            const Bytes plain = RandomBytes(length);
            const Bytes cipher = AesEcbEncrypt(key, plain);
            // Integer division makes 15 bytes give 16, 16 give 32 and 100 give 112.
            EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16) << length;
            EXPECT_EQ(Hex(cipher), Hex(Openssl("enc " + cipherName + " -nosalt", plain))) << keySize << "/" << length;
            // Running openssl on our ciphertext, and not just comparing the two encryptions,
            // checks that another program can read it.
            EXPECT_EQ(Hex(Openssl("enc -d " + cipherName + " -nosalt", cipher)), Hex(plain))
                << keySize << "/" << length;
            // For length 0 this needs a result that holds no bytes; an empty optional, which means
            // failure, would not be equal.
            EXPECT_EQ(AesEcbDecrypt(key, cipher), plain) << keySize << "/" << length;
        }
    }
}

TEST(Aes, CfbAgreesWithOpensslOverThePaddedText) {
    for (std::size_t keySize : {16u, 32u}) {
        const Bytes key = RandomBytes(keySize);
        const Bytes iv = RandomBytes(16);
        // Openssl treats CFB as a stream and adds no padding, whereas AesCfbEncrypt does. The test
        // therefore pads the text itself on the way in and expects the padding to be still there
        // on the way out.
        const std::string cipherName =
            "-aes-" + std::to_string(keySize * 8) + "-cfb -K " + Hex(key) + " -iv " + Hex(iv) + " -nopad";
        for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
            const Bytes plain = RandomBytes(length);
            const Bytes cipher = AesCfbEncrypt(key, iv, plain);
            EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16) << length;
            EXPECT_EQ(Hex(cipher), Hex(Openssl("enc " + cipherName, Padded(plain)))) << keySize << "/" << length;
            EXPECT_EQ(Hex(Openssl("enc -d " + cipherName, cipher)), Hex(Padded(plain))) << keySize << "/" << length;
            EXPECT_EQ(AesCfbDecrypt(key, iv, cipher), plain) << keySize << "/" << length;
        }
    }
}

TEST(Aes, RejectsBadKeysAndIvsOnEncryption) {
    const Bytes plain = ToBytes("money");
    // The sizes are empty, one byte away from a valid key size, or beyond the largest. The key is
    // not cut or filled up to fit.
    for (std::size_t keySize : {0u, 15u, 17u, 31u, 33u, 64u}) {
        EXPECT_THROW(AesEcbEncrypt(Bytes(keySize, 1), plain), std::invalid_argument) << keySize;
        EXPECT_THROW(AesCfbEncrypt(Bytes(keySize, 1), Bytes(16, 0), plain), std::invalid_argument) << keySize;
    }
    // The IV must match the block size of 16 and not the key size: 32 bytes are refused even
    // beside a 32-byte key.
    for (std::size_t ivSize : {0u, 15u, 17u, 32u})
        EXPECT_THROW(AesCfbEncrypt(Bytes(32, 1), Bytes(ivSize, 0), plain), std::invalid_argument) << ivSize;
}

TEST(Aes, DecryptionOfBadInputGivesNothingAndAReason) {
    const Bytes key = FromHex(kNistKey256);
    const Bytes iv = kNistIv;
    const Bytes text = ToBytes("{\"_money\":\"123\"}, a record of some length");
    const Bytes ecb = AesEcbEncrypt(key, text);
    const Bytes cfb = AesCfbEncrypt(key, iv, text);

    struct Case {
        const char* what;
        Bytes key, ecbCipher, cfbCipher;
        const char* reason;
    };
    // Takes its argument by value, so the good ciphertext stays usable for the other cases.
    auto flipLast = [](Bytes b) {
        b.back() ^= 0x01;
        return b;
    };
    auto cutLast = [](Bytes b) {
        b.pop_back();
        return b;
    };
    // The text has 41 bytes and so gets seven padding bytes of value 7. In CFB the flipped bit
    // turns the last 7 into a 6, which no longer agrees with the sevens before it. In ECB the flip
    // scrambles the whole last block. Key and text are fixed, so the outcome does not vary between
    // runs.
    const Case cases[] = {
        {"empty", key, {}, {}, "not a positive multiple of 16"},
        {"15 bytes", key, Bytes(15, 7), Bytes(15, 7), "not a positive multiple of 16"},
        {"17 bytes", key, Bytes(17, 7), Bytes(17, 7), "not a positive multiple of 16"},
        {"cut by one byte", key, cutLast(ecb), cutLast(cfb), "not a positive multiple of 16"},
        {"short key", Bytes(10, 1), ecb, cfb, "AES key must be 16, 24 or 32 bytes, not 10"},
        {"last byte flipped", key, flipLast(ecb), flipLast(cfb), "bad padding"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AesEcbDecrypt(c.key, c.ecbCipher, &error)) << "ECB " << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "ECB " << c.what << ": " << error;
        // Cleared so that the CFB check cannot pass on the reason left by the ECB call.
        error.clear();
        EXPECT_FALSE(AesCfbDecrypt(c.key, iv, c.cfbCipher, &error)) << "CFB " << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "CFB " << c.what << ": " << error;
    }
    for (std::size_t ivSize : {0u, 8u, 17u}) {
        std::string error;
        EXPECT_FALSE(AesCfbDecrypt(key, Bytes(ivSize, 0), cfb, &error)) << ivSize;
        EXPECT_NE(error.find("IV must be 16 bytes, not " + std::to_string(ivSize)), std::string::npos) << error;
    }
}

TEST(Aes, TamperedOrWrongKeyedCipherNeverGivesTheOriginal) {
    const Bytes key = FromHex(kNistKey128);
    const Bytes iv = kNistIv;
    const Bytes text = ToBytes("{\"_cash\":150,\"_name\":\"艺人\"}");
    const Bytes ecb = AesEcbEncrypt(key, text);
    const Bytes cfb = AesCfbEncrypt(key, iv, text);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < ecb.size(); ++i) {
        Bytes tampered = ecb;
        tampered[i] ^= 0x80;
        const auto plain = AesEcbDecrypt(key, tampered);
        // An empty result counts as unequal to the text, so refusal and altered output both pass.
        EXPECT_NE(plain, text) << "ECB byte " << i;
        refused += !plain;
        tampered = cfb;
        tampered[i] ^= 0x80;
        // Inequality is what can be promised here: the text is 30 bytes, and a flip at byte 16
        // changes that one byte while the padding stays intact, so altered text is returned
        // instead of a refusal.
        EXPECT_NE(AesCfbDecrypt(key, iv, tampered), text) << "CFB byte " << i;
    }
    // A damaged last ECB block breaks its padding; earlier blocks decrypt to garbage.
    EXPECT_GE(refused, 16u);

    // Two keys have another valid length and one has the right length with other bytes, so the key
    // size alone cannot explain the mismatch.
    for (const Bytes& wrongKey : {FromHex(kNistKey192), FromHex(kNistKey256), RandomBytes(16)}) {
        EXPECT_NE(AesEcbDecrypt(wrongKey, ecb), text);
        EXPECT_NE(AesCfbDecrypt(wrongKey, iv, cfb), text);
    }
    // In CFB the IV affects just the first block, as later blocks depend on the ciphertext before
    // them. The first 16 bytes come out wrong while the padding in the second block still fits, so
    // the check is for a different text and not for an empty result.
    EXPECT_NE(AesCfbDecrypt(key, RandomBytes(16), cfb), text) << "a wrong IV";
}
