/*
 * Checks the text helpers against fixed inputs: trimming and case folding touch ASCII characters
 * alone, and UTF-8 validation is judged by a table of byte strings, with the case's label printed
 * on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/Text.h"

using namespace Engine;

TEST(Text, TrimTakesTheAsciiWhiteSpaceOffBothEnds) {
    EXPECT_EQ(Text::Trim(" \t 12 34\r\n"), "12 34");
    EXPECT_EQ(Text::Trim("\f\v"), "");
    EXPECT_EQ(Text::Trim(""), "");
    EXPECT_EQ(Text::Trim("\u3000名字\u3000"), "\u3000名字\u3000") << "only ASCII white space";
    EXPECT_TRUE(Text::EqualsIgnoreCase("Content-Type", "content-TYPE"));
    EXPECT_FALSE(Text::EqualsIgnoreCase("Content-Type", "Content-Typ"));
    EXPECT_FALSE(Text::EqualsIgnoreCase("\xC3\x84", "\xC3\xA4")) << "only ASCII letters fold";
}

TEST(Text, IsUtf8AcceptsWellFormedTextOnly) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // The literals need care. The NUL case passes a length of 3, because building from a plain
    // char pointer would stop at the NUL. "\xE7" "ab" is split, because a hex escape would
    // otherwise swallow the a and b as further digits.
    const Case cases[] = {
        {"ASCII", "{\"code\":0}", true},
        {"Chinese", "红包 0.35元", true},
        {"beyond 16 bits", "\xF0\x9F\x98\x80", true},
        {"the largest code point", "\xF4\x8F\xBF\xBF", true},
        {"a NUL byte", std::string("a\0b", 3), true},
        {"a stray continuation byte", "a\x80", false},
        {"a sequence cut short", "\xE7\xBA", false},
        {"a lead byte followed by ASCII", "\xE7" "ab", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a UTF-16 surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a byte never used", "\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Text::IsUtf8(c.bytes), c.valid) << c.what;
}
