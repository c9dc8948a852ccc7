// The helpers around the pipeline: sign-text unescaping, the auxiliary token and form, the
// reversed Base64 decoder and form encoding.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/data/SecurityUtils.h"
#include "server/RegexUnescape.h"
#include "tests/server/ServerFixture.h"

namespace StarTest {
namespace {

using Engine::Json;
using Star::Server::RegexUnescape;
using Star::Server::ServerManager;

TEST(RegexUnescape, EscapesBecomeTheCharactersTheyStandFor) {
    const struct {
        std::string text;
        // A std::string rather than a C string, because one expected value holds a NUL: "A\0" is
        // built with its length of 2 and would otherwise be compared as "A".
        std::string plain;
    } cases[] = {
        {R"(appid=wx\u0026scope=a)", "appid=wx&scope=a"},
        {R"(a\nb\tc\rd)", "a\nb\tc\rd"},
        {R"(\a\b\v\f\e)", "\a\b\v\f\x1b"},
        {R"(\x41\x7a)", "Az"},
        {R"(\101\0)", std::string("A\0", 2)},
        {R"(\cJ)", "\n"},
        {R"(\u661f\u63a2)", "星探"},
        {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"}, // a surrogate pair is one character
        {R"(\ud83dx)", "\xEF\xBF\xBDx"},         // a lone half is the replacement character
        {R"(\.\\\"\{)", R"(.\"{)"},
        {"no escapes: 星", "no escapes: 星"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RegexUnescape(c.text), c.plain);
    }
}

TEST(RegexUnescape, EscapesWithoutMeaningAreRefused) {
    for (const char* text : {"trailing\\", R"(\q)", R"(\x4)", R"(\u12)", R"(\c)"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(RegexUnescape(text), std::invalid_argument);
    }
}

using AuxiliaryTest = ServerTest;

TEST_F(AuxiliaryTest, TheAuxiliaryTokenJoinsTheValuesInNameOrderWithTheSalt) {
    WriteSettings("https://api.example.com/prod");
    // The members are deliberately out of order, so the result depends on the sorting. Sorted, the
    // values are "x", "2", "True" and nothing for null, which joins to "x2True" before the salt.
    const Json para = {{"b", 2}, {"a", "x"}, {"B", true}, {"c", nullptr}};
    // a, b, B, c: names without case first, lower case before upper case.
    EXPECT_EQ(ServerManager::CreateToken(para), ServerManager::GetMd5Hash(std::string("x2True") + kDevTokenSalt));
    // Without members the salt alone is hashed.
    EXPECT_EQ(ServerManager::CreateToken(Json::object()), ServerManager::GetMd5Hash(kDevTokenSalt));
}

TEST_F(AuxiliaryTest, TheAuxiliaryFormKeepsTheOrderAndEndsWithTheDigest) {
    const auto form = ServerManager::CreateForm(Json{{"uid", 7}, {"name", "星 探"}}, "secret");
    EXPECT_EQ(form, (Vesko::VeskoWebRequest::Form{{"uid", "7"}, {"name", "星 探"}, {"digest", "secret"}}));
    // The space becomes %20, not a plus sign, and each Chinese character becomes its three UTF-8
    // bytes. The digest is passed through as given and stays last.
    EXPECT_EQ(Vesko::VeskoWebRequest::EncodeForm(form), "uid=7&name=%E6%98%9F%20%E6%8E%A2&digest=secret");
    const auto request = Vesko::VeskoWebRequest::Post("https://api.example.com/form", form);
    EXPECT_EQ(request.method(), "POST");
    EXPECT_EQ(request.uploadHandler(), "uid=7&name=%E6%98%9F%20%E6%8E%A2&digest=secret");
    EXPECT_EQ(request.mRequest.headers.at(0).second, "application/x-www-form-urlencoded");
}

TEST_F(AuxiliaryTest, AReversedBase64TextDecodesToItsString) {
    const std::string base64 = OFramework::Data::SecurityUtils::Base64Encode("{\"code\":0}");
    // The reverse iterators build the text back to front, so the decoder has to turn it round
    // before decoding.
    EXPECT_EQ(ServerManager::DncodeServerResponse(std::string(base64.rbegin(), base64.rend())), "{\"code\":0}");
    // An asterisk is in no Base64 alphabet, so this text fails in either direction.
    EXPECT_THROW(ServerManager::DncodeServerResponse("*not base64*"), std::runtime_error);
}

} // namespace
} // namespace StarTest
