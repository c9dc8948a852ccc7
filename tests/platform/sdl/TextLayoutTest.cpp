#include <gtest/gtest.h>

#include "platform/sdl/TextRenderer.h"

namespace Engine {
namespace {

// Lines as texts, with every character 10 pixels wide.
std::vector<std::string> Break(const std::string& text, float wrapWidth) {
    std::vector<std::string> out;
    for (const TextLine& line : BreakLines(text, wrapWidth, [](char32_t) { return 10.f; })) {
        std::string s;
        for (auto [begin, end] : line.pieces) s += text.substr(begin, end - begin);
        EXPECT_FLOAT_EQ(line.width, 10.f * static_cast<float>(line.pieces.size())) << s;
        out.push_back(s);
    }
    return out;
}

TEST(TextLayout, BreaksAtLineBreaksSpacesAndBetweenCjkCharacters) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        float wrapWidth;
        Lines lines;
    };
    const Case cases[] = {
        {"", 100, {""}},
        {"one line", 0, {"one line"}},                       // no wrapping
        {"first\nsecond\n", 0, {"first", "second", ""}},     // explicit breaks, a trailing one too
        {"hello world", 80, {"hello", "world"}},              // the space at the break goes
        {"hello world", 110, {"hello world"}},                // fits exactly
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}},           // a word longer than the line
        {"获得红包奖励", 40, {"获得红包", "奖励"}},           // CJK breaks anywhere
        {"金币 1.23万", 50, {"金币", "1.23万"}},
        {"a  b", 20, {"a ", "b"}},                            // only the space at the break goes
    };
    for (const Case& c : cases) EXPECT_EQ(Break(c.text, c.wrapWidth), c.lines) << c.text << " at " << c.wrapWidth;
}

} // namespace
} // namespace Engine
