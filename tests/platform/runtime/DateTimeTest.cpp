/*
 * Checks the calendar, text, parsing, clock and arithmetic behaviour of DateTime, and the units
 * and text of TimeSpan, mostly with tables of inputs and hand-written results. Tests that depend
 * on "now" or on the local offset first build a FakeTimeRuntime, which fixes both, so their
 * results don't vary with the host's clock or zone. The rest work on explicit UTC or unspecified
 * values and make no runtime.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Runtime.h"

using namespace Engine;

// Each instant is split into fields and then rebuilt from the expected fields, so both directions
// of the calendar maths must agree. The -1 row needs division that rounds down: one millisecond
// before the epoch is 23:59:59.999 on the previous day, not a negative time on 1970-01-01. The two
// 29 February rows are day 31 + 29 = 60, and 2000 is a leap year although it is divisible by 100.
TEST(DateTime, CalendarFieldsOfUnixInstants) {
    struct Case {
        std::int64_t ms;
        int year, month, day, hour, minute, second, millisecond;
        DayOfWeek weekday;
        int dayOfYear;
    };
    const std::vector<Case> cases = {
        {0, 1970, 1, 1, 0, 0, 0, 0, DayOfWeek::Thursday, 1},
        {-1, 1969, 12, 31, 23, 59, 59, 999, DayOfWeek::Wednesday, 365},
        {1767225600000, 2026, 1, 1, 0, 0, 0, 0, DayOfWeek::Thursday, 1},
        {1709210096789, 2024, 2, 29, 12, 34, 56, 789, DayOfWeek::Thursday, 60},
        {951868799999, 2000, 2, 29, 23, 59, 59, 999, DayOfWeek::Tuesday, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        auto t = DateTime::FromUnixMilliseconds(c.ms);
        EXPECT_EQ(t.Kind(), DateTimeKind::Utc);
        EXPECT_EQ(t.Year(), c.year);
        EXPECT_EQ(t.Month(), c.month);
        EXPECT_EQ(t.Day(), c.day);
        EXPECT_EQ(t.Hour(), c.hour);
        EXPECT_EQ(t.Minute(), c.minute);
        EXPECT_EQ(t.Second(), c.second);
        EXPECT_EQ(t.Millisecond(), c.millisecond);
        EXPECT_EQ(t.DayOfWeek(), c.weekday);
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear);
        EXPECT_EQ(t.ToUnixMilliseconds(), c.ms);
        EXPECT_EQ(DateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond, DateTimeKind::Utc), t);
    }
}

// Fractions are cut, not rounded, and F drops trailing zeros where f keeps them. With 40 ms, f
// gives 0, ff gives 04, FFF turns 040 into 04, and fffffff pads to 0400000. Quotes and backslashes
// shield literal letters, a percent sign introduces a lone specifier, and characters that are no
// specifier, such as the Chinese ones, pass through as they are.
TEST(DateTime, CustomFormats) {
    DateTime t(2026, 3, 7, 9, 5, 3, 40, DateTimeKind::Utc);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"yyyy-MM-dd HH:mm:ss", "2026-03-07 09:05:03"},
        {"yyyyMMdd", "20260307"},
        {"HH:mm:ss.fff", "09:05:03.040"},
        {"yy/M/d H:m:s", "26/3/7 9:5:3"},
        {"hh:mm tt", "09:05 AM"},
        {"f ff FFF fffffff", "0 04 04 0400000"},
        {"dddd, MMMM d; ddd MMM", "Saturday, March 7; Sat Mar"},
        {"'Year' yyyy \"day\" dd", "Year 2026 day 07"},
        {"\\y\\e\\s yyyy", "yes 2026"},
        {"%d", "7"},
        {"yyyy年MM月dd日", "2026年03月07日"},
    };
    for (const auto& [format, text] : cases) EXPECT_EQ(t.ToString(format), text) << format;
    EXPECT_EQ(t.ToString(), "2026-03-07 09:05:03");
    // The 12-hour clock has no zero: 21:00 is 9 PM and midnight is 12. FFF writes nothing for a
    // zero fraction, so only the space before it remains.
    EXPECT_EQ(DateTime(2026, 3, 7, 21, 0, 0).ToString("h tt"), "9 PM");
    EXPECT_EQ(DateTime(2026, 3, 7, 0, 0, 0).ToString("h:mm FFF"), "12:00 ");
}

// A format without any date part takes today's date from the engine clock, hence 2026-01-06 for
// the time-only rows. Once a date part is present, the missing month and day become 1, as in the
// row that reads only a year. Doubled letters demand two digits, nothing may be left over at the
// end, and impossible values such as 29 February 2023, hour 24 or hh of 13 give nullopt.
TEST(DateTime, ParseExactReadsOnlyWhatMatches) {
    FakeTimeRuntime runtime(1767225600000 + 5 * 86400000LL); // 2026-01-06
    struct Case {
        std::string text, format;
        std::optional<std::string> read; // as "yyyy-MM-dd HH:mm:ss.fff"
    };
    const std::vector<Case> cases = {
        {"2026-03-07 09:05:03", "yyyy-MM-dd HH:mm:ss", "2026-03-07 09:05:03.000"},
        {"20240229", "yyyyMMdd", "2024-02-29 00:00:00.000"},
        {"7/3/26 9:5", "d/M/yy H:m", "2026-03-07 09:05:00.000"},
        {"12:30:15.25", "HH:mm:ss.ff", "2026-01-06 12:30:15.250"},
        {"01:02 PM", "hh:mm tt", "2026-01-06 13:02:00.000"},
        {"'2026'", "\\'yyyy\\'", "2026-01-01 00:00:00.000"},
        {"2026-1-07", "yyyy-MM-dd", std::nullopt},
        {"2023-02-29", "yyyy-MM-dd", std::nullopt},
        {"2026-03-07 24:00:00", "yyyy-MM-dd HH:mm:ss", std::nullopt},
        {"2026-03-07 ", "yyyy-MM-dd", std::nullopt},
        {"2026/03/07", "yyyy-MM-dd", std::nullopt},
        {"", "yyyy", std::nullopt},
        {"13:00 PM", "hh:mm tt", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " as " + c.format);
        auto parsed = DateTime::ParseExact(c.text, c.format, DateTimeKind::Local);
        // Both sides must agree on success before either optional is read; a rejected row has
        // nothing more to compare.
        ASSERT_EQ(parsed.has_value(), c.read.has_value());
        if (!parsed) continue;
        EXPECT_EQ(parsed->ToString("yyyy-MM-dd HH:mm:ss.fff"), *c.read);
        EXPECT_EQ(parsed->Kind(), DateTimeKind::Local);
    }
}

// One instant is seen through different kinds. 15:30 UTC plus eight hours reads 23:30 locally, yet
// both values must give the same Unix milliseconds, so the offset has to be taken off again for a
// Local value.
TEST(DateTime, LocalTimeFollowsTheEngineClockAndItsOffset) {
    // 2026-01-01 15:30 UTC, eight hours east of UTC.
    FakeTimeRuntime runtime(1767225600000 + 15 * 3600000LL + 30 * 60000LL, 8 * 3600);
    auto utc = DateTime::UtcNow();
    auto local = DateTime::Now();
    EXPECT_EQ(utc.ToString(), "2026-01-01 15:30:00");
    EXPECT_EQ(local.ToString(), "2026-01-01 23:30:00");
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::Today().ToString(), "2026-01-01 00:00:00");
    EXPECT_EQ(local.ToUniversalTime(), utc);
    EXPECT_EQ(local.ToUnixMilliseconds(), utc.ToUnixMilliseconds());
    EXPECT_EQ(utc.ToLocalTime(), local);
    // An unspecified reading is UTC to ToLocalTime and local to ToUniversalTime.
    auto plain = DateTime(2026, 1, 1, 15, 30, 0);
    EXPECT_EQ(plain.ToLocalTime().ToString(), "2026-01-01 23:30:00");
    EXPECT_EQ(plain.ToUniversalTime().ToString(), "2026-01-01 07:30:00");

    // 15:30 plus 31 minutes is 16:01 UTC, which is 00:01 on 2 January locally, so Today must
    // follow the local day and not the UTC one.
    runtime.Fake().Advance(31 * 60); // past local midnight, still the same UTC day
    EXPECT_EQ(DateTime::Today().ToString(), "2026-01-02 00:00:00");
    EXPECT_EQ(DateTime::UtcNow().Date().ToString(), "2026-01-01 00:00:00");
    // The offset is looked up at each call, not fixed at start: 16:01 UTC less five hours is
    // 11:01.
    runtime.Fake().SetLocalOffsetSeconds(-5 * 3600);
    EXPECT_EQ(DateTime::Now().ToString(), "2026-01-01 11:01:00");
}

TEST(DateTime, ArithmeticAndLimits) {
    DateTime t(2026, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc);
    EXPECT_EQ(t.AddMilliseconds(500).ToString("yyyy-MM-dd HH:mm:ss.fff"), "2027-01-01 00:00:00.000");
    EXPECT_EQ(t.AddDays(-365).ToString(), "2025-12-31 23:59:59");
    EXPECT_EQ(t.AddHours(1.5).ToString(), "2027-01-01 01:29:59");
    EXPECT_EQ(t.AddSeconds(0.0004), t); // rounds to the millisecond
    // The operands have different kinds, and only their readings are subtracted: 23:59:59.5 after
    // midnight is 86399.5 seconds.
    EXPECT_EQ((t - DateTime(2026, 12, 31)).TotalSeconds(), 86399.5);
    EXPECT_EQ(t + TimeSpan::FromMinutes(1) - TimeSpan::FromMinutes(1), t);
    EXPECT_LT(t, t.AddMilliseconds(1));
    EXPECT_EQ(t.Date().TimeOfDay(), TimeSpan::Zero);
    EXPECT_EQ(t.TimeOfDay(), TimeSpan(0, 23, 59, 59, 500));
    // Arithmetic that leaves the supported range stops at its ends, whereas the constructor below
    // throws std::out_of_range for fields that name no real date or time.
    EXPECT_EQ(t.AddDays(1e9), DateTime::MaxValue);
    EXPECT_EQ(t.AddDays(-1e9), DateTime::MinValue);
    EXPECT_EQ(DateTime(), DateTime::MinValue);
    EXPECT_EQ(DateTime::MinValue.ToString(), "0001-01-01 00:00:00");
    EXPECT_EQ(DateTime::MaxValue.ToString("yyyy-MM-dd HH:mm:ss.fff"), "9999-12-31 23:59:59.999");
    EXPECT_THROW(DateTime(2026, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(2026, 13, 1), std::out_of_range);
    EXPECT_THROW(DateTime(2026, 1, 1, 24, 0, 0), std::out_of_range);
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
}

// Spans hold whole milliseconds, rounded to the nearest: 1.0006 s is 1000.6 ms and becomes 1001.
// In a negative span each non-zero component carries the sign, so -61 s is -1 minute and -1
// second, but the text has a single leading minus. The day part and the seven-digit fraction
// appear only when they are not zero, and NaN becomes the zero span.
TEST(TimeSpan, ConstructionComponentsAndText) {
    struct Case {
        TimeSpan span;
        std::int64_t ms;
        int days, hours, minutes, seconds, milliseconds;
        std::string text;
    };
    const std::vector<Case> cases = {
        {TimeSpan::FromSeconds(1.0006), 1001, 0, 0, 0, 1, 1, "00:00:01.0010000"},
        {TimeSpan::FromDays(1.5), 129600000, 1, 12, 0, 0, 0, "1.12:00:00"},
        {TimeSpan::FromDays(-1.5), -129600000, -1, -12, 0, 0, 0, "-1.12:00:00"},
        {TimeSpan::FromHours(2) + TimeSpan::FromMinutes(3) + TimeSpan::FromMilliseconds(4.4), 7380004, 0, 2, 3, 0, 4,
         "02:03:00.0040000"},
        {TimeSpan(1, 2, 3, 4, 5), 93784005, 1, 2, 3, 4, 5, "1.02:03:04.0050000"},
        {-TimeSpan::FromSeconds(61), -61000, 0, 0, -1, -1, 0, "-00:01:01"},
        {TimeSpan::FromSeconds(std::nan("")), 0, 0, 0, 0, 0, 0, "00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.span.WholeMilliseconds(), c.ms);
        EXPECT_EQ(c.span.Days(), c.days);
        EXPECT_EQ(c.span.Hours(), c.hours);
        EXPECT_EQ(c.span.Minutes(), c.minutes);
        EXPECT_EQ(c.span.Seconds(), c.seconds);
        EXPECT_EQ(c.span.Milliseconds(), c.milliseconds);
        EXPECT_EQ(c.span.ToString(), c.text);
    }
    auto span = TimeSpan::FromMinutes(90);
    EXPECT_DOUBLE_EQ(span.TotalHours(), 1.5);
    EXPECT_DOUBLE_EQ(span.TotalDays(), 1.5 / 24);
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), 5400);
    EXPECT_DOUBLE_EQ(span.TotalMilliseconds(), 5400000);
    EXPECT_EQ(span * 2, TimeSpan::FromHours(3));
    // Dividing a span by a span gives a plain ratio, 90 / 30 = 3, while multiplying by a number
    // gives another span.
    EXPECT_DOUBLE_EQ(span / TimeSpan::FromMinutes(30), 3.0);
    EXPECT_GT(span, TimeSpan::Zero);
    EXPECT_EQ((-span).Duration(), span);
    EXPECT_EQ(TimeSpan::FromDays(1e300), TimeSpan::FromDays(1e301)); // stops at the largest span
}
