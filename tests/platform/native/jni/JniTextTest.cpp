#include <gtest/gtest.h>

#include <string>

#include "platform/native/jni/JniText.h"

using Engine::Jni::Utf16ToUtf8;
using Engine::Jni::Utf8ToUtf16;

TEST(JniText, WellFormedTextsRoundTrip) {
    const std::u16string texts[] = {u"", u"plain {\"a\":1}", u"\u827A\u4EBA", u"\u00E9\u0800\uFFFF", u"\U0001F600\U0010FFFF",
                                    std::u16string(u"nul\0inside", 10)};
    for (const auto& text : texts) {
        EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    }
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"\0", 1)), std::string("\0", 1)); // not JNI's two-byte form
}

TEST(JniText, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a\x80z", u"a\uFFFDz"},                     // a lone continuation byte
        {"a\xE8\x89", u"a\uFFFD"},                   // cut short at the end
        {"\xE8\x89z", u"\uFFFDz"},                   // cut short before a good character
        {"\xC0\xAF", u"\uFFFD\uFFFD"},               // an overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},     // an overlong '/' in three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(JniText, UnpairedSurrogatesBecomeReplacementCharacters) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"a\xD83D", "a\xEF\xBF\xBD"},            // a high surrogate at the end
        {u"\xD83Dz", "\xEF\xBF\xBDz"},            // a high surrogate before a plain unit
        {u"\xDE00z", "\xEF\xBF\xBDz"},            // a low surrogate alone
        {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"}, // the second high one pairs
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}
