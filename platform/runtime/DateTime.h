#pragma once
// Date-times and time spans in the style the game is written in, with millisecond precision.
// A DateTime is a wall-clock reading of one kind (UTC, local or unspecified); local readings
// come from the running engine's clock and its local offset, so the fake clock moves them.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class TimeSpan {
public:
    constexpr TimeSpan() = default;
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
        : ms_(((((static_cast<std::int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000) + milliseconds) {}

    // Fractional amounts round to the nearest millisecond; NaN gives Zero and out-of-range
    // amounts stop at the largest span.
    static TimeSpan FromMilliseconds(double milliseconds);
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMinutes(double minutes);
    static TimeSpan FromHours(double hours);
    static TimeSpan FromDays(double days);
    static constexpr TimeSpan FromWholeMilliseconds(std::int64_t milliseconds) {
        TimeSpan span;
        span.ms_ = milliseconds;
        return span;
    }
    static const TimeSpan Zero;

    constexpr std::int64_t WholeMilliseconds() const { return ms_; }
    double TotalMilliseconds() const { return static_cast<double>(ms_); }
    double TotalSeconds() const { return static_cast<double>(ms_) / 1000.0; }
    double TotalMinutes() const { return static_cast<double>(ms_) / 60000.0; }
    double TotalHours() const { return static_cast<double>(ms_) / 3600000.0; }
    double TotalDays() const { return static_cast<double>(ms_) / 86400000.0; }
    // Components of the span; each carries the span's sign.
    int Days() const { return static_cast<int>(ms_ / 86400000); }
    int Hours() const { return static_cast<int>(ms_ / 3600000 % 24); }
    int Minutes() const { return static_cast<int>(ms_ / 60000 % 60); }
    int Seconds() const { return static_cast<int>(ms_ / 1000 % 60); }
    int Milliseconds() const { return static_cast<int>(ms_ % 1000); }

    TimeSpan Duration() const { return FromWholeMilliseconds(ms_ < 0 ? -ms_ : ms_); }
    TimeSpan operator-() const { return FromWholeMilliseconds(-ms_); }
    TimeSpan operator+(TimeSpan other) const { return FromWholeMilliseconds(ms_ + other.ms_); }
    TimeSpan operator-(TimeSpan other) const { return FromWholeMilliseconds(ms_ - other.ms_); }
    TimeSpan operator*(double factor) const { return FromMilliseconds(static_cast<double>(ms_) * factor); }
    TimeSpan operator/(double divisor) const { return FromMilliseconds(static_cast<double>(ms_) / divisor); }
    double operator/(TimeSpan other) const { return static_cast<double>(ms_) / static_cast<double>(other.ms_); }
    TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }
    constexpr auto operator<=>(const TimeSpan&) const = default;

    // "[-][d.]hh:mm:ss[.fffffff]", seven fraction digits as the game's runtime prints them.
    std::string ToString() const;

private:
    std::int64_t ms_ = 0;
};

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
public:
    // 0001-01-01 00:00:00, unspecified.
    DateTime();
    // Throws std::out_of_range for a date or time that does not exist.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
        : DateTime(year, month, day, hour, minute, second, 0, kind) {}

    static const DateTime MinValue; // 0001-01-01 00:00:00.000
    static const DateTime MaxValue; // 9999-12-31 23:59:59.999

    // The running engine's wall clock (its local offset for Now and Today).
    static DateTime UtcNow();
    static DateTime Now();
    static DateTime Today();
    static DateTime FromUnixMilliseconds(std::int64_t milliseconds);
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind);
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    // Milliseconds since 1970-01-01 UTC; a local or unspecified reading counts as local time.
    std::int64_t ToUnixMilliseconds() const;
    // An unspecified reading counts as UTC for ToLocalTime and as local for ToUniversalTime.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    DateTimeKind Kind() const { return kind_; }
    DateTime Date() const;
    TimeSpan TimeOfDay() const;
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    Engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;

    // Fractional amounts round to the nearest millisecond; results stop at MinValue/MaxValue.
    DateTime Add(TimeSpan span) const;
    DateTime AddMilliseconds(double value) const { return Add(TimeSpan::FromMilliseconds(value)); }
    DateTime AddSeconds(double value) const { return Add(TimeSpan::FromSeconds(value)); }
    DateTime AddMinutes(double value) const { return Add(TimeSpan::FromMinutes(value)); }
    DateTime AddHours(double value) const { return Add(TimeSpan::FromHours(value)); }
    DateTime AddDays(double value) const { return Add(TimeSpan::FromDays(value)); }

    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    // Readings compare and subtract as they read, whatever their kinds.
    TimeSpan operator-(const DateTime& other) const { return TimeSpan::FromWholeMilliseconds(ms_ - other.ms_); }
    bool operator==(const DateTime& other) const { return ms_ == other.ms_; }
    std::strong_ordering operator<=>(const DateTime& other) const { return ms_ <=> other.ms_; }

    // Custom patterns: yyyy yy MM M dd d HH H hh h mm m ss s fff (1-7 f) FFF tt, text in quotes
    // or after a backslash, any other character as itself. ToString() is "yyyy-MM-dd HH:mm:ss".
    std::string ToString(std::string_view format) const;
    std::string ToString() const;
    // Reads `text` that matches `format` exactly (numeric patterns only); the result has `kind`.
    static std::optional<DateTime> ParseExact(std::string_view text, std::string_view format,
                                              DateTimeKind kind = DateTimeKind::Unspecified);

private:
    DateTime(std::int64_t wallMilliseconds, DateTimeKind kind) : ms_(wallMilliseconds), kind_(kind) {}

    std::int64_t ms_; // milliseconds since 1970-01-01 00:00 on this reading's own clock
    DateTimeKind kind_;
};

} // namespace Engine
