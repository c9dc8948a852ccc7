/*
 * Pins down BigInteger as a value type: reading and printing decimal text, arithmetic, comparison,
 * conversion to machine types, hashing and JSON. Most tests walk a table of cases and compare
 * printed text, so that expected values can exceed 64 bits. Many cases sit at the edges of the
 * 64-bit ranges, where a result stops fitting a machine integer. Failure is covered too: what is
 * thrown, and what the target holds afterwards.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "platform/bigint/BigInteger.h"
#include "platform/json/Json.h"
#include "platform/runtime/Format.h"

using Engine::BigInteger;

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Parse throws on bad text, so a mistyped literal in a test shows up as an exception and not as a
// wrong value.
BigInteger Big(std::string_view text) { return BigInteger::Parse(text); }

} // namespace

TEST(BigInteger, ParsesDecimalText) {
    struct Case {
        const char* text;
        const char* printed;
    };
    // Blank text reads as 0, outer white space and leading zeros are dropped, and zero prints
    // without a sign. The long values lie on both sides of 2^63 and at 2^64, so text must not pass
    // through a machine integer.
    const Case cases[] = {
        {"", "0"},
        {"   ", "0"},
        {"0", "0"},
        {"-0", "0"},
        {"+0", "0"},
        {"007", "7"},
        {"-42", "-42"},
        {"+42", "42"},
        {"  \t123\n", "123"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "9223372036854775808"},
        {"-9223372036854775809", "-9223372036854775809"},
        {"18446744073709551616", "18446744073709551616"},
        {"9999999999999999999", "9999999999999999999"},
        {"-123456789012345678901234567890", "-123456789012345678901234567890"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Big(c.text).ToString(), c.printed) << '"' << c.text << '"';
        // Starting from 99 shows that TryParse really writes its result, even when that result is
        // 0.
        BigInteger out(99);
        EXPECT_TRUE(BigInteger::TryParse(c.text, out)) << c.text;
        EXPECT_EQ(out.ToString(), c.printed);
    }
}

TEST(BigInteger, RejectsBadTextNamingIt) {
    // White space is allowed around a number but not after its sign or between digits. One sign at
    // most is accepted, and digits of other scripts are refused.
    const char* bad[] = {"-", "+", "abc", "12a", "1 2", "- 5", "+-5", "--5", "1.5", "1e5", "0x10", "١٢", "5-"};
    for (const char* text : bad) {
        BigInteger out(99);
        EXPECT_FALSE(BigInteger::TryParse(text, out)) << text;
        EXPECT_EQ(out, 0) << "a failed TryParse leaves 0, as C# does";
        try {
            BigInteger::Parse(text);
            // Reached just when Parse returned normally; this records a failure and throws
            // nothing, so the handler below does not hide it.
            ADD_FAILURE() << "no exception for " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos) << e.what();
        }
    }
    // A very long bad text is quoted in part, so the message stays readable.
    const std::string longText = std::string(5000, '7') + "x";
    try {
        BigInteger::Parse(longText);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_LT(std::string(e.what()).size(), 200u);
        EXPECT_NE(std::string(e.what()).find("5001 characters"), std::string::npos);
    }
}

TEST(BigInteger, ConvertsFromMachineIntegers) {
    EXPECT_EQ(BigInteger(std::int32_t{-7}).ToString(), "-7");
    EXPECT_EQ(BigInteger(kInt64Max).ToString(), "9223372036854775807");
    // The magnitude of this value, 2^63, does not fit a signed 64-bit integer, so it cannot be
    // found by simply negating the input.
    EXPECT_EQ(BigInteger(kInt64Min).ToString(), "-9223372036854775808");
    // An unsigned maximum must keep its value; read as signed it would be -1.
    EXPECT_EQ(BigInteger(std::numeric_limits<std::uint64_t>::max()).ToString(), "18446744073709551615");
    // A character type counts as a number here: 200 stays 200, neither a letter nor the negative
    // value a signed byte would give.
    EXPECT_EQ(BigInteger(static_cast<unsigned char>(200)).ToString(), "200");
    EXPECT_EQ(BigInteger().ToString(), "0");
}

TEST(BigInteger, ArithmeticAgainstKnownValues) {
    struct Case {
        const char* a;
        const char* b;
        const char* sum;
        const char* difference;
        const char* product;
    };
    // The rows cover zero, mixed signs, and carries past 2^63 and 2^64. The fourth squares 2^64 -
    // 1, the largest value of 64 bits, and its difference must come back to a plain 0.
    const Case cases[] = {
        {"0", "0", "0", "0", "0"},
        {"2", "-3", "-1", "5", "-6"},
        {"9223372036854775807", "1", "9223372036854775808", "9223372036854775806", "9223372036854775807"},
        {"-9223372036854775808", "-1", "-9223372036854775809", "-9223372036854775807", "9223372036854775808"},
        {"18446744073709551615", "18446744073709551615", "36893488147419103230", "0",
         "340282366920938463426481119284349108225"},
        {"123456789012345678901234567890", "987654321098765432109876543210", "1111111110111111111011111111100",
         "-864197532086419753208641975320",
         "121932631137021795226185032733622923332237463801111263526900"},
    };
    for (const auto& c : cases) {
        const BigInteger a = Big(c.a), b = Big(c.b);
        EXPECT_EQ((a + b).ToString(), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ((a - b).ToString(), c.difference) << c.a << " - " << c.b;
        EXPECT_EQ((a * b).ToString(), c.product) << c.a << " * " << c.b;
        // Adding and then subtracting b must restore a exactly, so the final product equals the
        // one already in the table. For 2 and -3 the steps are -1, 2 and -6.
        BigInteger compound = a;
        compound += b;
        compound -= b;
        compound *= b;
        EXPECT_EQ(compound.ToString(), c.product);
    }
    EXPECT_EQ((-Big("5")).ToString(), "-5");
    // A plain integer may stand on the left of an operator, not just on the right.
    EXPECT_EQ((BigInteger(1) + 2 * Big("3")).ToString(), "7");
    EXPECT_EQ(BigInteger::Pow(10, 30).ToString(), "1" + std::string(30, '0'));
    EXPECT_EQ(BigInteger::Pow(-2, 3), -8);
    EXPECT_EQ(BigInteger::Pow(7, 0), 1);
}

TEST(BigInteger, DivisionTruncatesTowardZero) {
    struct Case {
        std::int64_t a, b, quotient, remainder;
    };
    // The remainder takes the sign of the dividend, so that quotient * b + remainder gives a back.
    // For -7 and 2 that is -3 * 2 - 1 = -7; rounding down would give -4 and 1 instead.
    const Case cases[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {6, 3, 2, 0}, {0, 5, 0, 0}, {1, 5, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BigInteger(c.a) / BigInteger(c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(BigInteger(c.a) % BigInteger(c.b), c.remainder) << c.a << " % " << c.b;
    }
    // The added 3 is lost in the quotient, 10^20, but is what remains after division by 10.
    const BigInteger huge = BigInteger::Pow(10, 40) + 3;
    EXPECT_EQ((huge / BigInteger::Pow(10, 20)).ToString(), "100000000000000000000");
    EXPECT_EQ(huge % 10, 3);
    EXPECT_THROW(huge / 0, std::domain_error);
    EXPECT_THROW(huge % BigInteger(), std::domain_error);
    BigInteger unchanged = 5;
    // The zero check must come before the value is touched: a failed compound division leaves the
    // 5 in place.
    EXPECT_THROW(unchanged /= 0, std::domain_error);
    EXPECT_EQ(unchanged, 5);
}

TEST(BigInteger, ComparesWithEachOtherAndWithIntegers) {
    // One more than the signed maximum, while its negative is exactly the signed minimum. A
    // comparison that cut the value to 64 bits would get the checks below wrong.
    const BigInteger beyond = Big("9223372036854775808"); // 2^63
    EXPECT_GT(beyond, kInt64Max);
    EXPECT_LT(-beyond - 1, kInt64Min);
    EXPECT_EQ(-beyond, kInt64Min);
    EXPECT_GT(beyond, std::numeric_limits<std::uint32_t>::max());
    EXPECT_LT(beyond, std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(5 < BigInteger(6));
    // Between built-in types this would be false, since -1 turns into a huge unsigned number.
    // BigInteger compares the mathematical values.
    EXPECT_TRUE(BigInteger(-1) < 0u);
    EXPECT_EQ(BigInteger(3), 3);
    EXPECT_NE(BigInteger(3), 4);
    EXPECT_EQ(Big("12") <=> Big("-12"), std::strong_ordering::greater);
    EXPECT_EQ(Big("-12") <=> Big("-12"), std::strong_ordering::equal);
    // The two differ by 1 but also in length; comparing them as text would put the one starting
    // with 9 last.
    EXPECT_EQ(Big("100000000000000000000") <=> Big("99999999999999999999"), std::strong_ordering::greater);
}

TEST(BigInteger, DigitsSignAndConversions) {
    struct Case {
        const char* text;
        std::size_t digits;
        int sign;
        bool fitsInt64;
        std::int64_t saturated;
    };
    // The sign is not counted as a digit, and zero has one digit. Values outside the signed 64-bit
    // range are clamped to the nearer end. The one marked -(2^63 + 2^62) would wrap to +2^62, so a
    // check on the wrapped value alone would miss that it does not fit.
    const Case cases[] = {
        {"0", 1, 0, true, 0},
        {"9", 1, 1, true, 9},
        {"-10", 2, -1, true, -10},
        {"99", 2, 1, true, 99},
        {"100", 3, 1, true, 100},
        {"999999999999999999", 18, 1, true, 999999999999999999},
        {"1000000000000000000", 19, 1, true, 1000000000000000000},
        {"9223372036854775807", 19, 1, true, kInt64Max},
        {"9223372036854775808", 19, 1, false, kInt64Max},
        {"-9223372036854775808", 19, -1, true, kInt64Min},
        {"-9223372036854775809", 19, -1, false, kInt64Min},
        {"-13835058055282163712", 20, -1, false, kInt64Min}, // -(2^63 + 2^62)
        {"100000000000000000000000000000", 30, 1, false, kInt64Max},
    };
    for (const auto& c : cases) {
        const BigInteger v = Big(c.text);
        EXPECT_EQ(v.DigitCount(), c.digits) << c.text;
        EXPECT_EQ(v.Sign(), c.sign) << c.text;
        EXPECT_EQ(v.FitsInt64(), c.fitsInt64) << c.text;
        EXPECT_EQ(v.ToInt64(), c.saturated) << c.text;
    }
    // 10^1999 and the number just below it have the same bit length but 2000 and 1999 digits, so
    // an estimate from bits is not enough for the count.
    EXPECT_EQ(BigInteger::Pow(10, 1999).DigitCount(), 2000u);
    EXPECT_EQ((BigInteger::Pow(10, 1999) - 1).DigitCount(), 1999u);
    EXPECT_DOUBLE_EQ(Big("-12345").ToDouble(), -12345.0);
    EXPECT_DOUBLE_EQ(BigInteger::Pow(10, 30).ToDouble(), 1e30);
    // A double ends near 1.8e308, so larger magnitudes become infinity with the sign kept; nothing
    // is thrown.
    EXPECT_EQ(BigInteger::Pow(10, 400).ToDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ((-BigInteger::Pow(10, 400)).ToDouble(), -std::numeric_limits<double>::infinity());
}

TEST(BigInteger, ValueSemanticsAndHashing) {
    BigInteger a = Big("123456789012345678901234567890");
    BigInteger copy = a;
    // Changing the copy must leave the source alone, so the two may not share storage that is
    // written in place.
    copy += 1;
    EXPECT_EQ(a.ToString(), "123456789012345678901234567890");
    BigInteger moved = std::move(copy);
    EXPECT_EQ(moved.ToString(), "123456789012345678901234567891");
    copy = a; // a moved-from value can be assigned again
    EXPECT_EQ(copy, a);
    const BigInteger& self = a;
    a = self; // self-assignment keeps the value
    EXPECT_EQ(a, copy);

    // Equal values must hash alike however they were made: one is parsed, the other is a sum.
    EXPECT_EQ(std::hash<BigInteger>{}(Big("42")), std::hash<BigInteger>{}(BigInteger(40) + 2));
    // The parsed 1 and the integer 1 are the same element, while -1 is another, which leaves three
    // of the four.
    std::unordered_set<BigInteger> set{Big("1"), Big("-1"), BigInteger::Pow(2, 100), BigInteger(1)};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(BigInteger::Pow(2, 100)));
    EXPECT_EQ(Engine::Format("{0} coins", Big("-77")), "-77 coins");
}

TEST(BigInteger, JsonFormIsDecimalTextAndAcceptsNumbers) {
    // The value is written as a quoted string, because many JSON readers hold numbers as doubles
    // and would lose digits.
    EXPECT_EQ(Engine::ToJsonText(Engine::Json(Big("-123456789012345678901234567890"))),
              "\"-123456789012345678901234567890\"");
    struct Case {
        const char* json;
        const char* value;
    };
    // Quoted text follows the same rules as Parse, so an empty string is 0. A number with a
    // fraction part or exponent is accepted if it is whole; 1e20 is exact as a double, so no digit
    // is off.
    const Case good[] = {
        {"\"\"", "0"}, {"\"  77 \"", "77"}, {"\"-5\"", "-5"}, {"12", "12"}, {"-12", "-12"},
        {"18446744073709551615", "18446744073709551615"}, {"3.0", "3"}, {"1e20", "100000000000000000000"},
    };
    for (const auto& c : good) {
        BigInteger v(99);
        EXPECT_TRUE(Engine::FromJsonText(c.json, v)) << c.json;
        EXPECT_EQ(v.ToString(), c.value) << c.json;
        // Both object models read it the same way.
        EXPECT_EQ(nlohmann::json::parse(c.json).get<BigInteger>().ToString(), c.value) << c.json;
    }
    for (const char* bad : {"\"12x\"", "1.5", "true", "null", "[1]", "{}"}) {
        BigInteger v(99);
        EXPECT_FALSE(Engine::FromJsonText(bad, v)) << bad;
        // A failed JSON read leaves the target at 99, unlike TryParse, which sets it to 0.
        EXPECT_EQ(v, 99) << bad;
    }
}
