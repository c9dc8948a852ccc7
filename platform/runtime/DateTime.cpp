/*
 * Does calendar arithmetic on a single count of milliseconds from 1970-01-01, split into fields
 * only when a part or a text is needed. ToCivil and FromCivil convert between count and fields,
 * with FloorDiv keeping dates before 1970 on the right day. The current time and local offsets
 * come from the running engine's clock when there is one, else from the system. ToString and
 * ParseExact both hand callbacks to WalkFormat, so they split a pattern in the same way.
 */
#include "platform/runtime/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "platform/runtime/Runtime.h"

namespace Engine {
namespace {

using namespace std::chrono;

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kMinMs = -62135596800000;         // 0001-01-01 00:00:00
constexpr std::int64_t kMaxMs = 253402300799999;         // 9999-12-31 23:59:59.999
constexpr double kSpanLimit = 9.2e18;                    // inside int64 milliseconds

// Turns an amount in some unit into whole milliseconds: 1.5 with scale 1000 gives 1500. The limits
// apply before the cast, because converting a double outside int64 range is undefined.
TimeSpan Interval(double value, double scale) {
    if (std::isnan(value)) return TimeSpan::Zero;
    double ms = std::round(value * scale);
    if (ms > kSpanLimit) ms = kSpanLimit;
    if (ms < -kSpanLimit) ms = -kSpanLimit;
    return TimeSpan::FromWholeMilliseconds(static_cast<std::int64_t>(ms));
}

// Rounds towards minus infinity where plain division rounds towards zero: -1 over 86400000 gives
// -1, not 0. The correction applies only when there is a remainder and the signs differ.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Civil {
    int year, month, day, hour, minute, second, millisecond;
    int weekday; // 0 = Sunday
};

// Because the day is floored, the rest lies in 0 to 86399999 even before 1970. For -1 ms the day
// is -1 and the rest 86399999, which reads 1969-12-31 23:59:59.999.
Civil ToCivil(std::int64_t ms) {
    std::int64_t days = FloorDiv(ms, kMsPerDay);
    std::int64_t rest = ms - days * kMsPerDay;
    sys_days date{std::chrono::days{days}};
    year_month_day ymd{date};
    weekday wd{date};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(rest / 3600000),
            static_cast<int>(rest / 60000 % 60), static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000),
            static_cast<int>(wd.c_encoding())};
}

// The month test comes before the day test, which depends on the length of that month.
bool ValidDate(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DateTime::DaysInMonth(y, m);
}

// Checks nothing itself: callers pass fields already known to be valid, or 1 January of a year
// taken from ToCivil.
std::int64_t FromCivil(int y, int m, int d, int h, int mi, int s, int ms) {
    auto days = sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}.time_since_epoch().count();
    return static_cast<std::int64_t>(days) * kMsPerDay + ((h * 60 + mi) * 60 + s) * 1000LL + ms;
}

std::int64_t Clamp(std::int64_t ms) { return ms < kMinMs ? kMinMs : (ms > kMaxMs ? kMaxMs : ms); }

std::int64_t LocalOffsetMs(std::int64_t utcMs) {
    if (Runtime* runtime = Runtime::TryCurrent()) return runtime->Clock().LocalOffsetSeconds(utcMs) * 1000LL;
    std::time_t seconds = static_cast<std::time_t>(FloorDiv(utcMs, 1000));
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_gmtoff * 1000LL;
}

std::int64_t UtcNowMs() {
    if (Runtime* runtime = Runtime::TryCurrent()) return runtime->Clock().UtcNowMilliseconds();
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The width is a minimum and never cuts: 7 at width 2 gives "07", 123 stays "123".
void AppendPadded(std::string& out, long long value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
    out += buffer;
}

// Walks a custom format: `onField(letter, count)` for each pattern, `onLiteral(text)` for the
// rest. Answers false when a callback does.
template <class Field, class Literal>
bool WalkFormat(std::string_view format, Field onField, Literal onLiteral) {
    for (size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '\'' || c == '"') {
            size_t end = format.find(c, i + 1);
            // An unclosed quote takes the rest of the format as literal text; i then lands past
            // the end and the loop stops.
            if (end == std::string_view::npos) end = format.size();
            if (!onLiteral(format.substr(i + 1, end - i - 1))) return false;
            i = end + 1;
        } else if (c == '\\' && i + 1 < format.size()) {
            if (!onLiteral(format.substr(i + 1, 1))) return false;
            i += 2;
        } else if (c == '%' && i + 1 < format.size()) {
            ++i; // "%d" is the single pattern d
        } else if (std::string_view("yMdHhmsfFt").find(c) != std::string_view::npos) {
            // A run of one letter is one field, so "yyyy" arrives as ('y', 4).
            size_t run = i;
            while (run < format.size() && format[run] == c) ++run;
            if (!onField(c, static_cast<int>(run - i))) return false;
            i = run;
        } else {
            if (!onLiteral(format.substr(i, 1))) return false;
            ++i;
        }
    }
    return true;
}

// Reads between `minDigits` and `maxDigits` decimal digits.
bool ReadNumber(std::string_view text, size_t& pos, int minDigits, int maxDigits, int& value) {
    // Stops at maxDigits even if more digits follow, which lets "yyyyMMdd" split text without
    // separators. On failure pos may already have moved, so the caller has to give up the parse.
    int digits = 0;
    value = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits;
}

} // namespace

const TimeSpan TimeSpan::Zero{};

TimeSpan TimeSpan::FromMilliseconds(double milliseconds) { return Interval(milliseconds, 1); }
TimeSpan TimeSpan::FromSeconds(double seconds) { return Interval(seconds, 1000); }
TimeSpan TimeSpan::FromMinutes(double minutes) { return Interval(minutes, 60000); }
TimeSpan TimeSpan::FromHours(double hours) { return Interval(hours, 3600000); }
TimeSpan TimeSpan::FromDays(double days) { return Interval(days, 86400000); }

std::string TimeSpan::ToString() const {
    std::string out;
    // Works on the magnitude after writing the sign, so the parts carry no sign of their own. For
    // example -90061500 gives "-1.01:01:01.5000000"; the day part and the fraction are left out
    // when zero.
    std::int64_t ms = ms_;
    if (ms < 0) {
        out += '-';
        ms = -ms;
    }
    if (ms >= kMsPerDay) out += std::to_string(ms / kMsPerDay) + ".";
    AppendPadded(out, ms / 3600000 % 24, 2);
    out += ':';
    AppendPadded(out, ms / 60000 % 60, 2);
    out += ':';
    AppendPadded(out, ms / 1000 % 60, 2);
    if (ms % 1000 != 0) {
        out += '.';
        AppendPadded(out, (ms % 1000) * 10000, 7);
    }
    return out;
}

const DateTime DateTime::MinValue{kMinMs, DateTimeKind::Unspecified};
const DateTime DateTime::MaxValue{kMaxMs, DateTimeKind::Unspecified};

DateTime::DateTime() : ms_(kMinMs), kind_(DateTimeKind::Unspecified) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : kind_(kind) {
    if (!ValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59 || millisecond < 0 || millisecond > 999)
        throw std::out_of_range("Year, Month, and Day parameters describe an un-representable DateTime.");
    ms_ = FromCivil(year, month, day, hour, minute, second, millisecond);
}

DateTime DateTime::UtcNow() { return DateTime(Clamp(UtcNowMs()), DateTimeKind::Utc); }
DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }
DateTime DateTime::Today() { return Now().Date(); }
DateTime DateTime::FromUnixMilliseconds(std::int64_t milliseconds) { return DateTime(Clamp(milliseconds), DateTimeKind::Utc); }
// Only relabels the reading; the milliseconds are not shifted by an offset.
DateTime DateTime::SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.ms_, kind); }

bool DateTime::IsLeapYear(int year) { return std::chrono::year{year}.is_leap(); }

int DateTime::DaysInMonth(int year, int month) {
    // A month outside 1 to 12 has no days, so the answer is 0 instead of an error.
    if (month < 1 || month > 12) return 0;
    year_month_day_last last{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

std::int64_t DateTime::ToUnixMilliseconds() const { return ToUniversalTime().ms_; }

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(Clamp(ms_ + LocalOffsetMs(ms_)), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // The offset that applies at the UTC instant this local reading stands for.
    std::int64_t guess = ms_ - LocalOffsetMs(ms_);
    // The guess looks up the offset as if the local reading were UTC, which can fall on the wrong
    // side of an offset change. Say the offset goes from +1 h to +2 h at 01:00 UTC: local 01:30
    // first finds +2 h and guesses 23:30 the day before, where the offset is +1 h, so the result
    // is 00:30.
    return DateTime(Clamp(ms_ - LocalOffsetMs(guess)), DateTimeKind::Utc);
}

DateTime DateTime::Date() const { return DateTime(FloorDiv(ms_, kMsPerDay) * kMsPerDay, kind_); }
// Floored like Date(), so the time of day is never negative and Hour() to Millisecond() stay in
// their normal ranges before 1970 too.
TimeSpan DateTime::TimeOfDay() const { return TimeSpan::FromWholeMilliseconds(ms_ - FloorDiv(ms_, kMsPerDay) * kMsPerDay); }
int DateTime::Year() const { return ToCivil(ms_).year; }
int DateTime::Month() const { return ToCivil(ms_).month; }
int DateTime::Day() const { return ToCivil(ms_).day; }
int DateTime::Hour() const { return TimeOfDay().Hours(); }
int DateTime::Minute() const { return TimeOfDay().Minutes(); }
int DateTime::Second() const { return TimeOfDay().Seconds(); }
int DateTime::Millisecond() const { return TimeOfDay().Milliseconds(); }
DayOfWeek DateTime::DayOfWeek() const { return static_cast<Engine::DayOfWeek>(ToCivil(ms_).weekday); }

int DateTime::DayOfYear() const {
    auto c = ToCivil(ms_);
    // Whole days since 1 January, counted from 1: for 1 February that is 31 + 1 = 32.
    return static_cast<int>((ms_ - FromCivil(c.year, 1, 1, 0, 0, 0, 0)) / kMsPerDay) + 1;
}

DateTime DateTime::Add(TimeSpan span) const {
    // A span longer than the whole calendar passes its end from whatever start, so it is settled
    // before the addition; shorter ones are added and then clamped.
    std::int64_t delta = span.WholeMilliseconds();
    // Both sides stay far inside int64, so only the calendar range needs a check.
    if (delta > kMaxMs - kMinMs) return DateTime(kMaxMs, kind_);
    if (delta < kMinMs - kMaxMs) return DateTime(kMinMs, kind_);
    return DateTime(Clamp(ms_ + delta), kind_);
}

std::string DateTime::ToString() const { return ToString("yyyy-MM-dd HH:mm:ss"); }

std::string DateTime::ToString(std::string_view format) const {
    Civil c = ToCivil(ms_);
    std::string out;
    WalkFormat(
        format,
        [&](char letter, int n) {
            switch (letter) {
            // One or two letters keep the last two digits of the year, 2026 giving "26"; longer
            // runs write the full year padded to n.
            case 'y': AppendPadded(out, n <= 2 ? c.year % 100 : c.year, n); break;
            case 'M':
                if (n >= 4) out += kMonthNames[c.month - 1];
                else if (n == 3) out += std::string_view(kMonthNames[c.month - 1]).substr(0, 3);
                else AppendPadded(out, c.month, n);
                break;
            case 'd':
                if (n >= 4) out += kDayNames[c.weekday];
                else if (n == 3) out += std::string_view(kDayNames[c.weekday]).substr(0, 3);
                else AppendPadded(out, c.day, n);
                break;
            case 'H': AppendPadded(out, c.hour, n > 2 ? 2 : n); break;
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            case 'h': AppendPadded(out, c.hour % 12 == 0 ? 12 : c.hour % 12, n > 2 ? 2 : n); break;
            case 'm': AppendPadded(out, c.minute, n > 2 ? 2 : n); break;
            case 's': AppendPadded(out, c.second, n > 2 ? 2 : n); break;
            case 'f':
            case 'F': {
                std::string digits;
                // Seven digits are written and then cut to n, never rounded: 120 ms becomes
                // "1200000", so "fff" gives "120". 'F' also drops trailing zeros, giving "12", or
                // nothing at all for 0 ms; a point before it in the format is a literal and stays.
                AppendPadded(digits, c.millisecond * 10000LL, 7);
                digits.resize(n > 7 ? 7 : n);
                if (letter == 'F') digits.erase(digits.find_last_not_of('0') + 1);
                out += digits;
                break;
            }
            case 't': out += std::string_view(c.hour < 12 ? "AM" : "PM").substr(0, n == 1 ? 1 : 2); break;
            }
            return true;
        },
        [&](std::string_view literal) {
            out += literal;
            return true;
        });
    return out;
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view format, DateTimeKind kind) {
    // -1 marks a date part the format did not supply, filled in after the walk; missing time parts
    // stay 0.
    int y = -1, mo = -1, d = -1, h = 0, mi = 0, s = 0, ms = 0;
    int pm = -1;
    bool hour12 = false;
    size_t pos = 0;
    bool matched = WalkFormat(
        format,
        [&](char letter, int n) {
            int value = 0;
            int fixed = n == 1 ? 1 : n; // one letter takes one or two digits, more take exactly n
            int most = n == 1 ? 2 : n;
            switch (letter) {
            case 'y':
                if (!ReadNumber(text, pos, fixed, most, value)) return false;
                // Short years below 30 fall in the 2000s and the others in the 1900s: 29 gives
                // 2029, 30 gives 1930.
                y = n <= 2 ? (value < 30 ? 2000 + value : 1900 + value) : value;
                return true;
            case 'f':
            case 'F':
            {
                size_t start = pos;
                // 'f' needs exactly n digits, while 'F' takes up to n and accepts none. The limit
                // of 7 keeps the value inside an int.
                if (n > 7 || !ReadNumber(text, pos, letter == 'f' ? n : 0, n, value)) return false;
                // Digits past the third are below our precision.
                for (size_t k = pos - start; k > 3; --k) value /= 10;
                // Scales short fractions up to milliseconds: "5" becomes 500, while "1234567" was
                // cut to 123 above.
                for (size_t k = pos - start; k < 3; ++k) value *= 10;
                ms = value;
                return true;
            }
            case 't':
                if (text.substr(pos, 2) == "AM" || text.substr(pos, 2) == "PM") {
                    pm = text[pos] == 'P';
                    pos += 2;
                    return true;
                }
                return false;
            default: break;
            }
            // The remaining letters share this read; runs over two, such as the month name "MMM",
            // are refused because only numbers are read.
            if (n > 2 || !ReadNumber(text, pos, fixed, most, value)) return false;
            switch (letter) {
            case 'M': mo = value; break;
            case 'd': d = value; break;
            case 'H': h = value; break;
            case 'h': h = value, hour12 = true; break;
            case 'm': mi = value; break;
            case 's': s = value; break;
            }
            return true;
        },
        [&](std::string_view literal) {
            // substr shortens at the end of the text, so a text that runs out early compares
            // unequal and fails.
            if (text.substr(pos, literal.size()) != literal) return false;
            pos += literal.size();
            return true;
        });
    // Text left over after the format is used up counts as a mismatch.
    if (!matched || pos != text.size()) return std::nullopt;
    if (hour12) {
        if (h < 1 || h > 12) return std::nullopt;
        // Makes 12 the zero hour before PM adds its 12: 12 AM gives 0, 12 PM gives 12 and 3 PM
        // gives 15.
        h %= 12;
    }
    if (pm == 1 && h < 12) h += 12;
    // A format with only a time takes today's local date. If some date part was given, a missing
    // year becomes the current one and a missing month or day becomes 1.
    if (y < 0 && mo < 0 && d < 0) {
        auto today = ToCivil(Today().ms_);
        y = today.year, mo = today.month, d = today.day;
    }
    if (y < 0) y = ToCivil(Now().ms_).year;
    if (mo < 0) mo = 1;
    if (d < 0) d = 1;
    // Only upper limits are tested for the time, since ReadNumber never yields a negative. An
    // impossible date such as 30 February gives nothing here, where the public constructor would
    // throw.
    if (!ValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return DateTime(FromCivil(y, mo, d, h, mi, s, ms), kind);
}

} // namespace Engine
