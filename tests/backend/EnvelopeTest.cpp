/*
 * Checks the envelope in both directions: request bodies are decoded into parameters or refused
 * with a code, and replies are encoded as JSON with encrypted data. The helpers build a request by
 * hand: the inner text is encrypted into params, hashed with the sign key and t into sign, and the
 * three fields are wrapped in an outer JSON object. As each field is made separately, a test can
 * spoil one and leave the others valid.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "backend/Envelope.h"
#include "platform/crypto/Crypto.h"

namespace {

using namespace Star::Backend;
namespace Crypto = Engine::Crypto;

// The AES key is used as its raw characters, 32 of them, which is the key length of AES-256.
const ProtocolKeys kKeys{"0123456789abcdefghijklmnopqrstuv", "testsignkey0123456789abcdefghijk"};

// The message starts as the random IV alone and is passed as such to the cipher; the cipher text
// is appended only afterwards. The receiver finds the IV in the first 16 bytes, and encrypting the
// same text twice gives different results.
std::string Encrypted(std::string_view plain) {
    Crypto::Bytes message = Crypto::RandomBytes(16);
    const auto cipher = Crypto::AesCfbEncrypt(Crypto::ToBytes(kKeys.aesKey), message, Crypto::ToBytes(plain));
    message.insert(message.end(), cipher.begin(), cipher.end());
    return Crypto::Base64UrlEncode(message);
}

// The three parts are hashed with no separator between them, t as decimal text, so a t of 100 ends
// the hashed text with "100".
std::string Signed(std::string_view inner, std::int64_t t) {
    return Crypto::Md5Hex(std::string(inner) + kKeys.signKey + std::to_string(t));
}

// The signature covers the inner text and not this outer object, so the indentation here does not
// affect it.
std::string Body(std::int64_t t, const std::string& sign, const std::string& params) {
    return Json{{"t", t}, {"sign", sign}, {"params", params}}.dump(2);
}

TEST(Envelope, DecodesWhatTheGameSends) {
    const std::string inner = "{\n  \"add_cash\": 30,\n  \"version\": \"1\",\n  \"token\": \"abc\"\n}";
    // The lowest 32-bit value shows that a negative t is accepted and is signed with its minus
    // sign.
    const auto decoded = DecodeEnvelope(Body(-2147483648LL, Signed(inner, -2147483648LL), Encrypted(inner)), kKeys);
    ASSERT_TRUE(std::holds_alternative<DecodedRequest>(decoded)) << std::get<Reply>(decoded).message;
    const auto& request = std::get<DecodedRequest>(decoded);
    EXPECT_EQ(request.t, -2147483648LL);
    EXPECT_EQ(request.params.at("add_cash"), 30);
    EXPECT_EQ(request.params.at("token"), "abc");
    // Ties the encoder to the handmade form: the same inner text under another t must decode to
    // equal parameters.
    EXPECT_EQ(std::get<DecodedRequest>(DecodeEnvelope(EncodeEnvelope(inner, 5, kKeys), kKeys)).params, request.params);
}

// Most cases start from one valid request, signed for t = 100, and spoil a single part, so the
// code returned shows which check refused it. Where the inner text itself is bad, it is signed
// correctly, or the signature check could refuse it first.
TEST(Envelope, RefusesEveryMalformedBody) {
    const std::string inner = R"({"version": "1"})";
    const std::string good = Encrypted(inner);
    const std::string sign = Signed(inner, 100);
    const auto params = Crypto::Base64UrlDecode(good).value();
    // One byte less leaves a cipher text that is no multiple of the 16-byte block.
    Crypto::Bytes truncated(params.begin(), params.end() - 1);
    Crypto::Bytes ivOnly(params.begin(), params.begin() + 16);
    Crypto::Bytes flipped = params;
    // In CFB mode a change to the last cipher byte alters just the last plain byte, which belongs
    // to the padding.
    flipped.back() ^= 0x5a;  // the padding no longer checks out
    const std::string notJsonInner = "version=1";
    const std::string arrayInner = "[1, 2]";
    std::string upperSign = sign;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& c : upperSign) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Case {
        const char* name;
        std::string body;
        Code expected;
    };
    // The oversized t is 2^64 - 1, beyond a signed 64-bit integer. For the length case, the
    // 16-byte inner text is padded to 32 bytes and makes 48 with the IV, which is 64 characters;
    // the added "A" makes 65, a length no Base64 text can have.
    const Case cases[] = {
        {"empty body", "", Code::MalformedEnvelope},
        {"not JSON", "t=1&sign=x", Code::MalformedEnvelope},
        {"JSON array", "[1, 2, 3]", Code::MalformedEnvelope},
        {"t missing", Json{{"sign", sign}, {"params", good}}.dump(), Code::MalformedEnvelope},
        {"t as text", Json{{"t", "100"}, {"sign", sign}, {"params", good}}.dump(), Code::MalformedEnvelope},
        {"t fractional", Json{{"t", 100.5}, {"sign", sign}, {"params", good}}.dump(), Code::MalformedEnvelope},
        {"t too large", R"({"t": 18446744073709551615, "sign": "x", "params": "x"})", Code::MalformedEnvelope},
        {"sign missing", Json{{"t", 100}, {"params", good}}.dump(), Code::MalformedEnvelope},
        {"params a number", Json{{"t", 100}, {"sign", sign}, {"params", 7}}.dump(), Code::MalformedEnvelope},
        {"params not Base64", Body(100, sign, "***not base64***"), Code::MalformedParams},
        {"params of length 1 mod 4", Body(100, sign, good + "A"), Code::MalformedParams},
        {"params shorter than IV and a block", Body(100, sign, Crypto::Base64UrlEncode(ivOnly)), Code::MalformedParams},
        {"cipher text not whole blocks", Body(100, sign, Crypto::Base64UrlEncode(truncated)), Code::MalformedParams},
        {"bad padding", Body(100, sign, Crypto::Base64UrlEncode(flipped)), Code::MalformedParams},
        {"signature of another t", Body(101, sign, good), Code::BadSignature},
        {"signature in capitals", Body(100, upperSign, good), Code::BadSignature},
        {"signature cut short", Body(100, sign.substr(0, 31), good), Code::BadSignature},
        {"inner text not JSON", Body(100, Signed(notJsonInner, 100), Encrypted(notJsonInner)), Code::MalformedParams},
        {"inner text not an object", Body(100, Signed(arrayInner, 100), Encrypted(arrayInner)), Code::MalformedParams},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeEnvelope(c.body, kKeys);
        // Stops here if a body was accepted, since reading the Reply below would then throw.
        ASSERT_TRUE(std::holds_alternative<Reply>(decoded)) << c.name;
        EXPECT_EQ(std::get<Reply>(decoded).code, c.expected) << c.name;
        EXPECT_FALSE(std::get<Reply>(decoded).message.empty()) << c.name;
    }
}

// Both texts parse to the same object but differ in spacing, 20 bytes against 15. A decoder that
// parsed the text and hashed a fresh dump of it could not tell them apart, so the hash must be
// taken over the decrypted text as it came.
TEST(Envelope, SignatureCoversTheExactDecryptedBytes) {
    const std::string signedText = "{\n  \"version\": \"1\"\n}";
    const std::string sameObjectOtherSpacing = "{\"version\":\"1\"}";
    const auto decoded = DecodeEnvelope(Body(7, Signed(signedText, 7), Encrypted(sameObjectOtherSpacing)), kKeys);
    ASSERT_TRUE(std::holds_alternative<Reply>(decoded));
    EXPECT_EQ(std::get<Reply>(decoded).code, Code::BadSignature);
}

TEST(Envelope, AnswerCarriesTheRecordUnderAFreshIv) {
    const Reply reply = Reply::Success(Json{{"cash", 130}});
    const Json first = Json::parse(EncodeAnswer(reply, kKeys));
    const Json second = Json::parse(EncodeAnswer(reply, kKeys));
    EXPECT_EQ(first.at("code"), 0);
    EXPECT_NE(first.at("data"), second.at("data"));
    for (const Json& answer : {first, second}) {
        const std::string data = answer.at("data").get<std::string>();
        // The data uses the URL-safe alphabet and carries no trailing "=" padding.
        EXPECT_EQ(data.find_first_of("+/="), std::string::npos);
        EXPECT_EQ(Json::parse(DecryptData(data, kKeys).value()), reply.data);
    }
    // The record {"cash":130} is 12 bytes and pads to one block of 16; with the IV that makes 32.
    // An indented dump would take 17 bytes and need a second block, so this also holds the record
    // to its compact form.
    EXPECT_EQ(Crypto::Base64UrlDecode(first.at("data").get<std::string>())->size(), 32u);  // IV + one block

    const Json refusal = Json::parse(EncodeAnswer(Reply::Refuse(Code::WeChatAlreadyBound, "bound"), kKeys));
    // A refusal carries its code and message in the clear, and its data is a plain empty string,
    // not an encrypted empty record.
    EXPECT_EQ(refusal, (Json{{"code", 20101}, {"message", "bound"}, {"data", ""}}));
}

} // namespace
