/*
 * Fixes the exact texts StarTools makes for money, cash, countdowns and unit letters. The tests
 * run tables of inputs through it, chosen mostly around the values where the unit or the format
 * changes, and check that the number and text versions follow the same rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/roster/StarTools.h"
#include "platform/bigint/BigInteger.h"

using Star::StarTools;

namespace {

struct Case {
    std::string input;
    std::string shown;
};

// A number of `digits` digits that starts with `head`, the rest 9s and 0s.
std::string Digits(std::size_t digits, const std::string& head = "123") {
    // After the head 123 the length is odd, so a 9 comes first and then a 0: five digits give
    // 12390. That is why 89 digits show as 123.9z, with the 0 after the 9 dropped.
    std::string text = head;
    while (text.size() < digits) text += text.size() % 2 ? '9' : '0';
    return text;
}

} // namespace

TEST(StarTools, MoneyIsShownWithChineseThenLetterUnitsDroppingDigitsNeverRounding) {
    // At most two decimals stay and their trailing zeros go: 12000 is 1.2万, 10500 is 1.05万.
    // Letters start at 12 digits and change every three, so z starts at 12 + 25 * 3 = 87 digits
    // and aa at 90. The 676 pairs end with zz, which covers 2115 to 2117 digits; anything longer
    // is 999+zz.
    const std::vector<Case> cases = {
        {"0", "0"},
        {"9999", "9999"},
        {"10000", "1万"},
        {"12000", "1.2万"},
        {"12345", "1.23万"},
        {"10500", "1.05万"},
        {"19999", "1.99万"},
        {"99999999", "9999.99万"},
        {"100000000", "1亿"},
        {"123456789", "1.23亿"},
        {"99999999999", "999.99亿"},
        {"100000000000", "1a"},
        {"123456789012", "1.23a"},
        {"1234567890123", "12.34a"},
        {"12345678901234", "123.45a"},
        {Digits(15), "1.23b"},
        {Digits(87), "1.23z"},
        {Digits(89), "123.9z"},
        {Digits(90), "1.23aa"},
        {Digits(93), "1.23ab"},
        {Digits(2117), "123.9zz"},
        {Digits(2118), "999+zz"},
        {Digits(5000), "999+zz"},
        {"-12345", "-1.23万"},
    };
    for (const auto& c : cases) EXPECT_EQ(StarTools::Money2Str(c.input), c.shown) << c.input.size() << " digits: " << c.input.substr(0, 20);
}

TEST(StarTools, TheMoneyTextsOfNumbersAndTextsAgree) {
    const Engine::BigInteger hundredBillion = Engine::BigInteger::Pow(10, 11);
    EXPECT_EQ(StarTools::ToMoneyShowStr(hundredBillion), "1a");
    EXPECT_EQ(StarTools::ToMoneyShowStr(Engine::BigInteger::Pow(10, 14) * 2), "2b");
    EXPECT_EQ(StarTools::ToMoneyShowStr(std::string("12345")), "1.23万");
    EXPECT_EQ(StarTools::ToMoneyShowStr(Engine::BigInteger(0)), "0");
}

TEST(StarTools, CashInFenIsShownInYuan) {
    // Unlike money, cash keeps both decimals unless they are both zero: 150 is 1.50, while 100 is
    // 1. Zero is 0.00, but an empty text is 0. From 10000000 fen, which is 100000 yuan, the text
    // switches to 万 and cuts: 12345678 fen is 123456.78 yuan and shows as 12.34万.
    const std::vector<Case> cases = {
        {"", "0"},
        {"0", "0.00"},
        {"5", "0.05"},
        {"50", "0.50"},
        {"100", "1"},
        {"105", "1.05"},
        {"150", "1.50"},
        {"12345", "123.45"},
        {"9999999", "99999.99"},
        {"10000000", "10万"},
        {"12345678", "12.34万"},
        {"-5", "-0.05"},
        {"-150", "-1.50"},
    };
    for (const auto& c : cases) EXPECT_EQ(StarTools::Cash2Str(c.input), c.shown) << "\"" << c.input << "\"";
    EXPECT_EQ(StarTools::ToCashShowStr(150), "1.50");
    EXPECT_EQ(StarTools::ToCashShowStr(0), "0.00");
    EXPECT_EQ(StarTools::ToCashShowStr(Engine::BigInteger(10000000)), "10万");
    EXPECT_EQ(StarTools::ToCashShowStr(std::string("5")), "0.05");
}

TEST(StarTools, CountdownsWriteSecondsOnlyWithMinutes) {
    // 3630 is one hour and 30 seconds with no full minute, so the seconds are left out, and 59
    // gives an empty text. Hours have no upper limit: 90000 / 3600 is 25.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {3661, "1小时1分1秒"}, {125, "2分5秒"},     {3600, "1小时"}, {3630, "1小时"}, {59, ""},
        {0, ""},               {60, "1分0秒"},      {7325, "2小时2分5秒"}, {-5, ""}, {90000, "25小时"},
    };
    for (const auto& [seconds, shown] : cases) EXPECT_EQ(StarTools::CovertCountDown2MinSec(seconds), shown) << seconds;
}

TEST(StarTools, UnitLettersWrapAroundTheAlphabet) {
    // Counts wrap into 0 to 25 in both directions. The remainder operator alone would leave -1 as
    // -1, outside the alphabet, where z is expected.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {{0, "a"}, {25, "z"}, {26, "a"}, {27, "b"}, {-1, "z"}};
    for (const auto& [count, letter] : cases) EXPECT_EQ(StarTools::GetUnitByOffsetCount(count), letter) << count;
}
