/*
 * Checks the composite formatter and its number formats against exact expected texts. Format
 * replaces indexed placeholders, optionally with a width and a number format, and leaves a
 * malformed placeholder in the output as it was written. FormatNumber is called directly for the
 * table of doubles.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Format.h"

using Engine::Format;

TEST(Format, CompositePlaceholdersAndEscapes) {
    EXPECT_EQ(Format("{0} + {1} = {2}", 1, 2.5, "3.5"), "1 + 2.5 = 3.5");
    EXPECT_EQ(Format("{1}{0}{1}", "a", "b"), "bab");
    EXPECT_EQ(Format("{{0}} is {0}", 7), "{0} is 7");
    // A positive width aligns to the right and a negative one to the left.
    EXPECT_EQ(Format("[{0,5}][{0,-5}]", 42), "[   42][42   ]");
    EXPECT_EQ(Format("{0} {1}", true, false), "True False");
}

TEST(Format, BadPlaceholdersStayVisible) {
    EXPECT_EQ(Format("{1} missing", 1), "{1} missing");
    EXPECT_EQ(Format("{x} and {0", 1), "{x} and {0");
    EXPECT_EQ(Format("no args {0}"), "no args {0}");
}

// A width that is not a whole number, or of a million or more, is as malformed as a bad index.
TEST(Format, BadAlignmentsStayVisible) {
    const char* cases[] = {"{0,abc}", "{0,5x}", "{0,}", "{0,1000000}", "{0,-2147483648}", "{0,99999999999}"};
    for (const char* format : cases) EXPECT_EQ(Format(format, 42), format);
    // A space before the width is accepted, and a width can be combined with a number format.
    EXPECT_EQ(Format("[{0, 3}][{0,-3:N0}]", 7), "[  7][7  ]");
}

struct NumberCase {
    double value;
    const char* spec;
    const char* expected;
};

// Exact halves round away from zero: 2.5 becomes 3 and -1234.5 becomes -1,235. A negative value
// that rounds to zero loses its sign, N alone means two decimals, and # prints a digit only where
// one is needed.
TEST(Format, NumericSpecsOfDoubles) {
    const NumberCase cases[] = {
        {1234.5, "N", "1,234.50"},      {1234567.891, "N2", "1,234,567.89"}, {0.5, "N0", "1"},
        {1.5, "N0", "2"},               {2.5, "N0", "3"},                    {-1234.5, "N0", "-1,235"},
        {2.345, "N2", "2.35"},          {999.999, "N2", "1,000.00"},         {0.0, "N2", "0.00"},
        {-0.001, "N2", "0.00"},         {3.14159, "F3", "3.142"},            {12, "F0", "12"},
        {1.25, "0.0", "1.3"},           {5, "00", "05"},                     {1234.5, "#,##0.00", "1,234.50"},
        {0.1, "0.##", "0.1"},           {7, "0", "7"},                       {0.456, "0.0", "0.5"},
        {123456789012.0, "N0", "123,456,789,012"},
    };
    for (auto& c : cases) EXPECT_EQ(Engine::FormatNumber(c.value, c.spec), c.expected) << c.value << " " << c.spec;
}

TEST(Format, IntegersWithSpecs) {
    EXPECT_EQ(Format("{0:N0}", 1234567), "1,234,567");
    EXPECT_EQ(Format("{0:N}", 1234), "1,234.00");
    EXPECT_EQ(Format("{0:D5}", 42), "00042");
    // The extreme integers must not pass through double, whose 53-bit precision would turn the
    // second one into ...616. The smallest one also has no positive counterpart in 64 signed bits.
    EXPECT_EQ(Format("{0:N0}", INT64_MIN), "-9,223,372,036,854,775,808");
    EXPECT_EQ(Format("{0:N0}", UINT64_MAX), "18,446,744,073,709,551,615");
    EXPECT_EQ(Format("{0:D2}", 1.5), "1.5"); // D is for integers only
}

TEST(Format, PlainTextOfFloatingPoint) {
    // The sum is really 0.30000000000000004, so plain text shows fewer digits than an exact round
    // trip needs. The float 0.1f must likewise not show the digits it gains when widened to
    // double.
    EXPECT_EQ(Format("{0}", 0.1 + 0.2), "0.3");
    EXPECT_EQ(Format("{0}", 1e20), "1E+20");
    EXPECT_EQ(Format("{0}", 0.1f), "0.1");
    EXPECT_EQ(Format("{0}", 3.0), "3");
}
