#include <gtest/gtest.h>

#include "platform/ui/LineBreaking.h"
#include "platform/ui/RichText.h"
#include "tests/platform/ui/UiFixture.h"

namespace Engine {
namespace {
using Testing::UiFixture;

using Lines = std::vector<std::string>;

// Lines as texts, with every character 10 pixels wide.
Lines Break(const std::string& text, float wrapWidth) {
    Lines out;
    for (const TextLine& line : BreakLines(text, wrapWidth, 0.5f, [](char32_t) { return 10.f; })) {
        std::string s;
        for (auto [begin, end] : line.pieces) s += text.substr(begin, end - begin);
        EXPECT_FLOAT_EQ(line.width, 10.f * static_cast<float>(line.pieces.size())) << s;
        out.push_back(s);
    }
    return out;
}

struct Case {
    const char* text;
    float wrapWidth;
    Lines lines;
};

TEST(LineBreaking, BreaksAtLineBreaksSpacesAndBetweenCjkCharacters) {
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
        {"ab c", 30, {"ab", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Break(c.text, c.wrapWidth), c.lines) << c.text << " at " << c.wrapWidth;
}

TEST(LineBreaking, ClosingPunctuationStaysOnTheLineBeforeAndOpeningBracketsMoveDown) {
    const Case cases[] = {
        // Each closing mark that would start the second line hangs at the end of the first.
        {"一二三四、五", 40, {"一二三四、", "五"}},
        {"一二三四，五", 40, {"一二三四，", "五"}},
        {"一二三四。五", 40, {"一二三四。", "五"}},
        {"一二三四！五", 40, {"一二三四！", "五"}},
        {"一二三四？五", 40, {"一二三四？", "五"}},
        {"一二三四：五", 40, {"一二三四：", "五"}},
        {"一二三四；五", 40, {"一二三四；", "五"}},
        {"一二三四）五", 40, {"一二三四）", "五"}},
        {"一二三四」五", 40, {"一二三四」", "五"}},
        {"一二三四…五", 40, {"一二三四…", "五"}},
        {"一二三四……」五六", 40, {"一二三四……」", "五六"}}, // a run of them hangs whole
        {"一二三 。", 40, {"一二三 。"}},                     // after a space at the end, too
        {"得到1.5万", 30, {"得到1.", "5万"}},                 // and in a number
        // An opening bracket at the end goes down with what it opens.
        {"一二三（四）", 40, {"一二三", "（四）"}},
        {"一二「『三四", 40, {"一二", "「『三四"}},
        {"（（（（（", 40, {"（（（（", "（"}},                // unless nothing else is on the line
        {"，，，", 10, {"，，，"}},
        {"一二三四五六七八", 40, {"一二三四", "五六七八"}},   // other characters as before
    };
    for (const Case& c : cases) EXPECT_EQ(Break(c.text, c.wrapWidth), c.lines) << c.text << " at " << c.wrapWidth;
}

// The headless label measures with its own advances but breaks by the same rule.
TEST(LineBreaking, HeadlessLabelsBreakLikeTheRenderer) {
    UiFixture ui;
    Node* node = Node::Create("label", ui.canvasNode);
    auto* label = node->AddComponent<RichText>();
    label->fontSize = 20;
    label->SetText("<color=#ff0000>恭喜获得</color>，已存入账户中。（每日限领）");
    EXPECT_EQ(label->Lines(80), (Lines{"恭喜获得，", "已存入账", "户中。", "（每日限", "领）"}));
    node->SetSizeDelta({80, 0});
    EXPECT_FLOAT_EQ(label->PreferredHeight(), 5 * 24);
}

} // namespace
} // namespace Engine
