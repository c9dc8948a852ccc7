/*
 * Converts the loosely typed values of an Arguments bag into the type a caller asks for.
 * Arguments::Get picks one of the detail functions by its target type, and each of those handles
 * null first and then the stored forms it accepts, such as text, boolean, integer or floating
 * point. Failures are thrown as standard exceptions, which Get catches, logs through
 * LogConversionError and turns into the type's default. The integer conversions also check the
 * limits of the target, so the narrowing cast in Get's helper keeps the value.
 */
#include "framework/core/Arguments.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "framework/core/ODebug.h"
#include "platform/runtime/Text.h"

namespace OFramework {
namespace {

const std::string* TextOf(const Argument& value) { return value.As<std::string>(); }

[[noreturn]] void ThrowFormat() { throw std::invalid_argument("Input string was not in a correct format."); }
[[noreturn]] void ThrowOverflow(const char* typeName) {
    throw std::out_of_range(std::string("Value was either too large or too small for an ") + typeName + ".");
}
[[noreturn]] void ThrowNull() { throw std::invalid_argument("Null object cannot be converted to a value type."); }

// An integer text: optional surrounding white space and one leading sign.
bool ParseInteger(std::string_view text, bool& negative, std::uint64_t& magnitude, bool& overflow) {
    text = Engine::Text::Trim(text);
    negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Blank text and a lone sign both end here as a format failure.
    if (text.empty()) return false;
    // For an unsigned target from_chars accepts no sign, so a second one, as in "--5", stops it at
    // once and fails the end check below.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ptr != text.data() + text.size()) return false;
    // On overflow from_chars still consumes all the digits, so a number that is too long passes
    // the end check and is reported as out of range instead of badly formatted.
    overflow = ec == std::errc::result_out_of_range;
    return ec == std::errc() || overflow;
}

// A number text: digits with an optional fraction and exponent, group separators allowed.
double ParseDouble(std::string_view text) {
    std::string clean;
    // Commas are dropped wherever they stand, without checking the grouping: "1,234.5" becomes
    // 1234.5 and "1,2" becomes 12.
    for (char c : Engine::Text::Trim(text))
        if (c != ',') clean.push_back(c);
    if (clean.empty() || clean.find_first_of("0123456789") == std::string::npos) ThrowFormat();
    // strtod would also accept "inf", "nan" and hexadecimal such as "0x10"; this character check
    // keeps those out.
    for (char c : clean)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            ThrowFormat();
    errno = 0;
    char* end = nullptr;
    double result = std::strtod(clean.c_str(), &end);
    // Catches text made of allowed characters in the wrong order: "1-2" stops after the 1 and
    // leaves a tail.
    if (end != clean.c_str() + clean.size()) ThrowFormat();
    // ERANGE is also set on underflow, so the infinity test lets a tiny result through and rejects
    // only values that are too large.
    if (errno == ERANGE && std::isinf(result)) ThrowOverflow("Double");
    return result;
}

// Rounds to the nearest integer, halves to even, as integral conversions of fractions do.
double RoundHalfEven(double value) { return std::nearbyint(value); }

} // namespace

namespace detail {

std::int64_t ToInt64(const Argument& value, std::int64_t min, std::int64_t max, const char* typeName) {
    if (value.IsNull()) ThrowNull();
    if (const auto* text = TextOf(value)) {
        bool negative = false, overflow = false;
        std::uint64_t magnitude = 0;
        if (!ParseInteger(*text, negative, magnitude, overflow)) ThrowFormat();
        if (overflow) ThrowOverflow(typeName);
        if (negative) {
            // A negative number may be one larger in magnitude than max. For Int32 the limit is
            // 2147483648, so "-2147483648" converts and "-2147483649" overflows.
            if (magnitude > static_cast<std::uint64_t>(max) + 1) ThrowOverflow(typeName);
            // Negates while still unsigned, because the magnitude of the lowest 64-bit value,
            // 2^63, does not fit in a signed integer.
            return magnitude == 0 ? 0 : static_cast<std::int64_t>(0 - magnitude);
        }
        if (magnitude > static_cast<std::uint64_t>(max)) ThrowOverflow(typeName);
        return static_cast<std::int64_t>(magnitude);
    }
    const auto& number = value.NumberValue();
    if (const bool* b = std::get_if<bool>(&number)) return *b ? 1 : 0;
    if (const auto* i = std::get_if<std::int64_t>(&number)) {
        if (*i < min || *i > max) ThrowOverflow(typeName);
        return *i;
    }
    if (const auto* u = std::get_if<std::uint64_t>(&number)) {
        if (*u > static_cast<std::uint64_t>(max)) ThrowOverflow(typeName);
        return static_cast<std::int64_t>(*u);
    }
    if (const auto* d = std::get_if<double>(&number)) {
        // Rounding comes before the range check, so for Int32 2147483647.4 becomes 2147483647 and
        // passes, while 2147483647.5 rounds up to 2147483648 and overflows. The check is written
        // as a negated condition so that NaN, which fails both comparisons, overflows too instead
        // of reaching the cast.
        double rounded = RoundHalfEven(*d);
        // Compare in double: max + 1 is exact for every integral limit.
        if (!(rounded >= static_cast<double>(min) && rounded < static_cast<double>(max) + 1.0)) ThrowOverflow(typeName);
        return static_cast<std::int64_t>(rounded);
    }
    // Left for stored values with no numeric view, that is, neither text, number, boolean nor
    // enumeration.
    ThrowInvalidCast(value, typeName);
}

std::uint64_t ToUInt64(const Argument& value, std::uint64_t max, const char* typeName) {
    if (value.IsNull()) ThrowNull();
    if (const auto* text = TextOf(value)) {
        bool negative = false, overflow = false;
        std::uint64_t magnitude = 0;
        if (!ParseInteger(*text, negative, magnitude, overflow)) ThrowFormat();
        // A minus sign is accepted on zero alone: "-0" gives 0, while "-1" overflows.
        if (overflow || magnitude > max || (negative && magnitude != 0)) ThrowOverflow(typeName);
        return magnitude;
    }
    const auto& number = value.NumberValue();
    if (const bool* b = std::get_if<bool>(&number)) return *b ? 1 : 0;
    if (const auto* i = std::get_if<std::int64_t>(&number)) {
        if (*i < 0 || static_cast<std::uint64_t>(*i) > max) ThrowOverflow(typeName);
        return static_cast<std::uint64_t>(*i);
    }
    if (const auto* u = std::get_if<std::uint64_t>(&number)) {
        if (*u > max) ThrowOverflow(typeName);
        return *u;
    }
    if (const auto* d = std::get_if<double>(&number)) {
        double rounded = RoundHalfEven(*d);
        // A small negative fraction can still pass: -0.5 rounds to negative zero, which compares
        // equal to 0, while -0.6 rounds to -1 and overflows. NaN fails the comparisons and
        // overflows.
        if (!(rounded >= 0 && rounded < static_cast<double>(max) + 1.0)) ThrowOverflow(typeName);
        return static_cast<std::uint64_t>(rounded);
    }
    ThrowInvalidCast(value, typeName);
}

double ToDouble(const Argument& value) {
    if (value.IsNull()) ThrowNull();
    if (const auto* text = TextOf(value)) return ParseDouble(*text);
    const auto& number = value.NumberValue();
    if (const bool* b = std::get_if<bool>(&number)) return *b ? 1 : 0;
    if (const auto* i = std::get_if<std::int64_t>(&number)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&number)) return static_cast<double>(*u);
    if (const auto* d = std::get_if<double>(&number)) return *d;
    ThrowInvalidCast(value, "Double");
}

float ToSingle(const Argument& value) {
    double d = ToDouble(value);
    // Beyond the float range a conversion gives infinity rather than undefined behaviour.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    // NaN and stored infinities skip the range test above and keep their kind in the conversion.
    return static_cast<float>(d);
}

bool ToBoolean(const Argument& value) {
    if (value.IsNull()) ThrowNull();
    if (const auto* text = TextOf(value)) {
        std::string lower;
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values other than EOF.
        for (char c : Engine::Text::Trim(*text)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (lower == "true") return true;
        if (lower == "false") return false;
        throw std::invalid_argument("String was not recognized as a valid Boolean.");
    }
    const auto& number = value.NumberValue();
    if (const bool* b = std::get_if<bool>(&number)) return *b;
    if (const auto* i = std::get_if<std::int64_t>(&number)) return *i != 0;
    if (const auto* u = std::get_if<std::uint64_t>(&number)) return *u != 0;
    if (const auto* d = std::get_if<double>(&number)) return *d != 0;
    ThrowInvalidCast(value, "Boolean");
}

// Unlike the other conversions this one takes neither text nor fractions: "2" and 2.0 both throw.
// It does not check that the number names a member of the enumeration.
std::int64_t ToEnumValue(const Argument& value) {
    if (value.IsNull()) throw std::invalid_argument("Value cannot be null. (Parameter 'value')");
    const auto& number = value.NumberValue();
    if (const bool* b = std::get_if<bool>(&number)) return *b ? 1 : 0;
    if (const auto* i = std::get_if<std::int64_t>(&number)) return *i;
    // Values above the signed range wrap to negative here; casting back to an enumeration with a
    // 64-bit unsigned base restores them.
    if (const auto* u = std::get_if<std::uint64_t>(&number)) return static_cast<std::int64_t>(*u);
    throw std::invalid_argument(
        "The value passed in must be an enum base or an underlying type for an enum, such as an Int32.");
}

void ThrowInvalidCast(const Argument& value, const char* typeName) {
    const char* stored = value.IsNull() ? "null" : value.Value().type().name();
    throw std::invalid_argument(std::string("Invalid cast from '") + stored + "' to '" + typeName + "'.");
}

void LogConversionError(const std::exception& e) { ODebug::LogWarning("Conver Error:{0}", e.what()); }

} // namespace detail

const std::vector<Argument>& Arguments::args() const {
    // A static empty vector lets a default-constructed bag return a reference that stays valid
    // after the call.
    static const std::vector<Argument> none;
    return args_ ? *args_ : none;
}

} // namespace OFramework
