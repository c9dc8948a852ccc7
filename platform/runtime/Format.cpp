/*
 * Formats numbers by way of decimal digit strings, so that rounding, grouping and padding work on
 * characters instead of binary fractions. FormatComposite finds the placeholders and asks
 * FormatArg::ToString for each value; numbers go on to FormatDecimal, while bools and strings
 * ignore the spec. FormatDecimal chooses between plain text, a standard letter and a custom
 * pattern, and the last two join their parts in Assemble. Specs that cannot be applied fall back
 * to the plain text.
 */
#include "platform/runtime/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Engine {
namespace {

// A decimal number as digits and the position of the decimal point: value = 0.d1d2d3… × 10^point.
struct Decimal {
    bool negative = false;
    std::string digits; // no leading zeros except for zero itself ("0")
    // May be negative or lie past the stored digits: 0.05 is "5" with point -1, and the double
    // 1200 is "12" with point 4.
    int point = 0;
};

Decimal FromInteger(std::uint64_t magnitude, bool negative) {
    Decimal d;
    d.negative = negative;
    d.digits = std::to_string(magnitude);
    d.point = static_cast<int>(d.digits.size());
    if (magnitude == 0) d.point = 1;
    return d;
}

// Doubles are first reduced to 15 significant digits, as the game's original runtime did, so
// that 2.345 formats as "2.35" with two decimals rather than exposing binary noise.
Decimal FromDouble(double value) {
    Decimal d;
    // True for -0.0 as well; Assemble later drops the sign when all the digits shown are zero.
    d.negative = std::signbit(value);
    value = std::fabs(value);
    if (value == 0) {
        d.digits.assign(1, '0');
        d.point = 1;
        return d;
    }
    char buf[64];
    // One digit before the point and 14 after make 15. For 2.345 this gives
    // "2.34500000000000e+00", which ends as digits "2345" with point 1.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string_view text(buf);
    auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    // The exponent places the decimal point after the first digit, while point counts from before
    // it, hence the one added.
    d.point = std::atoi(buf + e + 1) + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Rounds half away from zero, keeping `decimals` digits after the point.
void RoundTo(Decimal& d, int decimals) {
    // The number of leading digits that survive. For 2.345 with two decimals it is 1 + 2 = 3, the
    // next digit is 5, and "234" becomes "235".
    int keep = d.point + decimals;
    // The first digit lies beyond the one that decides the rounding, so the result is zero: 0.0004
    // with two decimals has point -3 and keep -1.
    if (keep < 0) {
        d.digits.assign(1, '0');
        d.point = 1;
        return;
    }
    // Nothing to cut off; this also guarantees that digits[keep] exists below.
    if (static_cast<int>(d.digits.size()) <= keep) return;
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        // The carry ran past the front. 9.99 with one decimal goes from "99" to "00", then "100"
        // with point 2, which is 10.0. With keep at 0 there are no digits to carry through, and
        // 0.005 with two decimals becomes "1" with point -1, or 0.01.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.point += 1;
        } else {
            d.digits[i] += 1;
        }
    }
    // Reached when keep is 0 and the value rounds down, as 0.004 does with two decimals.
    if (d.digits.empty()) {
        d.digits.assign(1, '0');
        d.point = 1;
    }
}

// Fills with zeros up to the point, then strips leading zeros. A value below one gives an empty
// string, which leaves it to Assemble's minimum whether a "0" is shown.
std::string IntegerPart(const Decimal& d) {
    std::string out;
    for (int i = 0; i < d.point; ++i)
        out.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0');
    auto first = out.find_first_not_of('0');
    out = first == std::string::npos ? "" : out.substr(first);
    return out;
}

std::string FractionPart(const Decimal& d, int decimals) {
    std::string out;
    for (int i = 0; i < decimals; ++i) {
        // Negative for the zeros between the point and the first digit: 0.05 has point -1, so the
        // indexes -1 and 0 give "05".
        int index = d.point + i;
        out.push_back(index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0');
    }
    return out;
}

std::string Group(const std::string& integer) {
    std::string out;
    int count = 0;
    for (auto it = integer.rbegin(); it != integer.rend(); ++it) {
        // The count is tested for zero first, so that no comma follows the last digit.
        if (count && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return out;
}

bool IsZero(const std::string& integer, const std::string& fraction) {
    return integer.find_first_not_of('0') == std::string::npos &&
           fraction.find_first_not_of('0') == std::string::npos;
}

std::string Assemble(bool negative, std::string integer, const std::string& fraction,
                     int minInteger, bool grouped) {
    while (static_cast<int>(integer.size()) < minInteger) integer.insert(integer.begin(), '0');
    // Grouping comes after the zero padding, so the padding is grouped too: 12 with "0,000" gives
    // "0,012".
    if (grouped) integer = Group(integer);
    // The sign depends on the digits left after rounding, so -0.001 with "F2" reads "0.00".
    std::string out = (negative && !IsZero(integer, fraction)) ? "-" : "";
    out += integer;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// Parses a standard spec letter with an optional precision ("N2"); false for custom patterns.
bool ParseStandard(std::string_view spec, char& letter, int& precision) {
    // The cast matters because isalpha is undefined for negative char values, which bytes outside
    // ASCII can be.
    if (spec.empty() || !std::isalpha(static_cast<unsigned char>(spec[0]))) return false;
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    precision = -1;
    if (spec.size() > 1) {
        int p = 0;
        auto [ptr, ec] = std::from_chars(spec.data() + 1, spec.data() + spec.size(), p);
        // The whole rest must be a number of at most 99, so "N2x" and "N100" are refused.
        if (ec != std::errc() || ptr != spec.data() + spec.size() || p > 99) return false;
        precision = p;
    }
    return letter == 'N' || letter == 'F' || letter == 'D';
}

std::string FormatStandard(Decimal d, char letter, int precision, bool integral) {
    if (letter == 'D') {
        // An empty result tells FormatDecimal that the spec does not apply, and the plain text is
        // used instead.
        if (!integral) return {};
        std::string integer = IntegerPart(d);
        // Here the precision is a minimum digit count: 7 with "D3" gives "007". The floor of 1
        // makes zero print as "0", as its integer part is empty.
        return Assemble(d.negative, integer, "", std::max(precision, 1), false);
    }
    int decimals = precision < 0 ? 2 : precision;
    RoundTo(d, decimals);
    return Assemble(d.negative, IntegerPart(d), FractionPart(d, decimals), 1, letter == 'N');
}

// Custom numeric pattern built of '0', '#', ',' and '.', with literal text before and after.
std::string FormatCustom(Decimal d, std::string_view spec) {
    auto first = spec.find_first_of("0#");
    // Without a digit position the pattern is returned as it stands and the number does not
    // appear.
    if (first == std::string_view::npos) return std::string(spec);
    auto last = spec.find_last_of("0#");
    std::string_view prefix = spec.substr(0, first);
    // The body runs from the first to the last digit position: "(0.0#)" splits into "(", "0.0#"
    // and ")".
    std::string_view body = spec.substr(first, last - first + 1);
    std::string_view suffix = spec.substr(last + 1);
    auto dot = body.find('.');
    std::string_view intPart = body.substr(0, dot);
    std::string_view fracPart = dot == std::string_view::npos ? std::string_view{} : body.substr(dot + 1);
    int minInteger = 0;
    for (char c : intPart) minInteger += c == '0';
    int maxDecimals = 0, minDecimals = 0;
    for (char c : fracPart) {
        if (c == '0' || c == '#') ++maxDecimals;
        // Everything up to the last '0' is mandatory. "0.0#" gives at most 2 and at least 1
        // decimals, so 1.5 stays "1.5" and 2 becomes "2.0".
        if (c == '0') minDecimals = maxDecimals;
    }
    // Only the presence of a comma counts; the groups are always of three digits.
    bool grouped = intPart.find(',') != std::string_view::npos;
    // Rounding must precede the split, since a carry can reach the integer part: 0.996 with "0.00"
    // becomes "1.00".
    RoundTo(d, maxDecimals);
    std::string fraction = FractionPart(d, maxDecimals);
    while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();
    std::string integer = IntegerPart(d);
    std::string number = Assemble(d.negative, integer, fraction, minInteger, grouped);
    return std::string(prefix) + number + std::string(suffix);
}

std::string FormatDecimal(const Decimal& d, std::string_view spec, bool integral,
                          const std::string& plain) {
    if (spec.empty()) return plain;
    char letter = 0;
    int precision = -1;
    if (ParseStandard(spec, letter, precision)) {
        std::string out = FormatStandard(d, letter, precision, integral);
        return out.empty() ? plain : out;
    }
    // A spec that starts with a letter but was refused above, such as "X4", must not be echoed as
    // a literal pattern.
    if (std::isalpha(static_cast<unsigned char>(spec[0]))) return plain;
    return FormatCustom(d, spec);
}

std::string GeneralText(double value, int precision) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    std::string out(buf);
    for (char& c : out)
        if (c == 'e') c = 'E';
    if (out == "-0") out = "0";
    return out;
}

// The width after the comma of "{0,-5}": a whole number below a million either way, as the
// game's runtime allows; anything else makes the placeholder malformed.
bool ParseAlignment(std::string_view text, int& alignment) {
    constexpr int kWidthLimit = 1000000;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars takes a leading minus but no plus, so "+5" is malformed.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), alignment);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && alignment > -kWidthLimit &&
           alignment < kWidthLimit;
}

} // namespace

// 15 and 7 digits hide the binary tail of each type: both 0.1 and 0.1f print as "0.1".
std::string ShortestText(double value) { return GeneralText(value, 15); }
std::string ShortestText(float value) { return GeneralText(value, 7); }

std::string FormatNumber(double value, std::string_view spec) {
    // Infinities and NaN have no decimal digits for FromDouble to extract, so the spec is ignored.
    if (!std::isfinite(value)) return ShortestText(value);
    return FormatDecimal(FromDouble(value), spec, false, ShortestText(value));
}

std::string FormatInteger(std::int64_t value, std::string_view spec) {
    // Negating in unsigned arithmetic keeps the lowest value correct: its magnitude,
    // 9223372036854775808, does not fit in int64.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return FormatDecimal(FromInteger(magnitude, value < 0), spec, true, std::to_string(value));
}

std::string FormatArg::ToString(std::string_view spec) const {
    struct Visitor {
        std::string_view spec;
        std::string operator()(std::int64_t v) const { return FormatInteger(v, spec); }
        // Kept apart from the signed case so that values above the int64 maximum do not turn
        // negative.
        std::string operator()(std::uint64_t v) const {
            return FormatDecimal(FromInteger(v, false), spec, true, std::to_string(v));
        }
        std::string operator()(double v) const { return FormatNumber(v, spec); }
        std::string operator()(float v) const {
            return spec.empty() ? ShortestText(v) : FormatNumber(static_cast<double>(v), spec);
        }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{spec}, value_);
}

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}".
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out.push_back('}');
            i += 2;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        auto close = format.find('}', i);
        // An opening brace that is never closed ends the scan, and the rest is copied unchanged.
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view spec;
        // The spec is cut off before the comma is looked for; otherwise the comma in "{0:#,##0}"
        // would be taken for an alignment.
        if (auto colon = item.find(':'); colon != std::string_view::npos) {
            spec = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int alignment = 0;
        bool alignmentOk = true;
        if (auto comma = item.find(','); comma != std::string_view::npos) {
            alignmentOk = ParseAlignment(item.substr(comma + 1), alignment);
            item = item.substr(0, comma);
        }
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        size_t index = 0;
        auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), index);
        // The index must fill the item completely. Trailing spaces were removed above, but a
        // leading space makes it malformed because from_chars does not skip blanks.
        if (!alignmentOk || item.empty() || ec != std::errc() || ptr != item.data() + item.size() ||
            index >= args.size()) {
            out.append(format.substr(i, close - i + 1));
            i = close + 1;
            continue;
        }
        std::string text = args[index].ToString(spec);
        // A positive width pads on the left and a negative one on the right: 42 becomes "   42"
        // for 5 and "42   " for -5. The width counts bytes, and longer text is not cut.
        size_t width = static_cast<size_t>(std::abs(alignment));
        if (text.size() < width) {
            std::string pad(width - text.size(), ' ');
            text = alignment > 0 ? pad + text : text + pad;
        }
        // Inserted text is not scanned again, so braces inside an argument stay as they are.
        out += text;
        i = close + 1;
    }
    return out;
}

} // namespace Engine
