/*
 * Implements the big integer over one GMP mpz_t. Values of up to 64 bits enter through SetInt64
 * and SetUint64, which allow for platforms where long has only 32 bits. Text enters through
 * TryParse, on which Parse is built. The compound operators work in place, and the binary ones in
 * the header are made from them.
 */
#include "platform/bigint/BigInteger.h"

#include <cmath>
#include <ostream>

#include "platform/runtime/Text.h"

namespace Engine {
namespace {

// Bad texts are quoted in error messages up to this many characters.
constexpr std::size_t kQuotedTextLimit = 64;
// Up to this many digits the value fits in a uint64 and skips GMP's string conversion.
constexpr std::size_t kFastDigits = 19;

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string Quoted(std::string_view text) {
    if (text.size() <= kQuotedTextLimit) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, kQuotedTextLimit)) + "...\" (" + std::to_string(text.size()) +
           " characters)";
}

} // namespace

void BigInteger::SetInt64(std::int64_t v) {
    if (v >= std::numeric_limits<long>::min() && v <= std::numeric_limits<long>::max()) {
        mpz_set_si(value_, static_cast<long>(v));
        return;
    }
    // Negating in unsigned arithmetic cannot overflow: the smallest int64 gives the magnitude
    // 2^63, which no int64 holds. The sign is put back afterwards.
    SetUint64(v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
    if (v < 0) mpz_neg(value_, value_);
}

// Where unsigned long is too narrow, the value is imported as one 8-byte word in native byte
// order.
void BigInteger::SetUint64(std::uint64_t v) {
    if (v <= std::numeric_limits<unsigned long>::max())
        mpz_set_ui(value_, static_cast<unsigned long>(v));
    else
        mpz_import(value_, 1, -1, sizeof v, 0, 0, &v);
}

bool BigInteger::TryParse(std::string_view text, BigInteger& out) {
    std::string_view body = Text::Trim(text);
    if (body.empty()) {
        out = BigInteger();
        return true;
    }
    const bool negative = body.front() == '-';
    // Only one sign is removed, so "+-5" fails the digit check and a lone "-" leaves an empty
    // body, which is refused too.
    if (negative || body.front() == '+') body.remove_prefix(1);
    if (body.empty() || !AllDigits(body)) {
        out = BigInteger();
        return false;
    }
    // The largest 19-digit number, just under 10^19, is below 2^64 (about 1.8 * 10^19); 20 digits
    // could overflow the loop.
    if (body.size() <= kFastDigits) {
        std::uint64_t magnitude = 0;
        for (char c : body) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        out.SetUint64(magnitude);
    } else {
        // Digits are checked above: GMP itself would skip embedded white space.
        mpz_set_str(out.value_, std::string(body).c_str(), 10);
    }
    // GMP has no negative zero, so "-0" reads as plain 0.
    if (negative) mpz_neg(out.value_, out.value_);
    return true;
}

BigInteger BigInteger::Parse(std::string_view text) {
    BigInteger result;
    if (!TryParse(text, result))
        throw std::invalid_argument("BigInteger.Parse: " + Quoted(text) + " is not a decimal integer");
    return result;
}

BigInteger BigInteger::FromDouble(double value) {
    // NaN and the infinities must be stopped here, as mpz_set_d cannot take them.
    if (!std::isfinite(value) || std::trunc(value) != value)
        throw std::invalid_argument("BigInteger: " + std::to_string(value) + " is not a whole number");
    BigInteger result;
    mpz_set_d(result.value_, value);
    return result;
}

std::string BigInteger::ToString() const {
    // The two extra characters are for a minus sign and the terminating null.
    std::string text(mpz_sizeinbase(value_, 10) + 2, '\0');
    mpz_get_str(text.data(), 10, value_);
    // The size estimate can be one too high and the sign may be absent, so the text is cut at the
    // null.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

std::size_t BigInteger::DigitCount() const {
    // GMP's estimate is exact or one too many.
    const std::size_t estimate = mpz_sizeinbase(value_, 10);
    if (estimate <= 1) return 1;
    mpz_t bound;
    mpz_init(bound);
    // The smallest number with `estimate` digits settles it: if 999 is estimated at 4 digits, it
    // is below 10^3, so it has 3. The comparison ignores the sign.
    mpz_ui_pow_ui(bound, 10, estimate - 1);
    const bool below = mpz_cmpabs(value_, bound) < 0;
    mpz_clear(bound);
    return below ? estimate - 1 : estimate;
}

double BigInteger::ToDouble() const {
    // A number of more than 1024 bits is at least 2^1024, past the largest double. One of exactly
    // 1024 bits still converts, because mpz_get_d truncates instead of rounding up.
    if (mpz_sizeinbase(value_, 2) > static_cast<std::size_t>(std::numeric_limits<double>::max_exponent))
        return Sign() < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return mpz_get_d(value_);
}

bool BigInteger::FitsInt64() const {
    const std::size_t bits = mpz_sizeinbase(value_, 2);
    // 63 bits hold magnitudes up to 2^63 - 1, which fit with either sign. With 64 bits, a lowest
    // set bit at position 63 means that it is the only one.
    if (bits <= 63) return true;
    // -2^63 is the one 64-bit magnitude that fits.
    return bits == 64 && Sign() < 0 && mpz_scan1(value_, 0) == 63;
}

std::int64_t BigInteger::ToInt64() const {
    using Limits = std::numeric_limits<std::int64_t>;
    if (!FitsInt64()) return Sign() < 0 ? Limits::min() : Limits::max();
    if constexpr (sizeof(long) >= sizeof(std::int64_t)) {
        return mpz_get_si(value_);
    } else {
        std::uint64_t magnitude = 0;
        mpz_export(&magnitude, nullptr, -1, sizeof magnitude, 0, 0, value_);
        // For -2^63, 0 - magnitude wraps to 2^63 again, and the cast turns that into the int64
        // minimum.
        return Sign() < 0 ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    }
}

BigInteger BigInteger::Pow(const BigInteger& base, unsigned exponent) {
    BigInteger result;
    mpz_pow_ui(result.value_, base.value_, exponent);
    return result;
}

BigInteger BigInteger::Abs() const {
    BigInteger result;
    mpz_abs(result.value_, value_);
    return result;
}

BigInteger& BigInteger::operator+=(const BigInteger& other) {
    mpz_add(value_, value_, other.value_);
    return *this;
}

BigInteger& BigInteger::operator-=(const BigInteger& other) {
    mpz_sub(value_, value_, other.value_);
    return *this;
}

BigInteger& BigInteger::operator*=(const BigInteger& other) {
    mpz_mul(value_, value_, other.value_);
    return *this;
}

BigInteger& BigInteger::operator/=(const BigInteger& other) {
    // GMP itself would end the process on a zero divisor instead of throwing.
    if (other.IsZero()) throw std::domain_error("BigInteger division by zero");
    // Truncates toward zero: -7 / 2 is -3, and the matching remainder in operator%= is -1.
    mpz_tdiv_q(value_, value_, other.value_);
    return *this;
}

BigInteger& BigInteger::operator%=(const BigInteger& other) {
    if (other.IsZero()) throw std::domain_error("BigInteger division by zero");
    mpz_tdiv_r(value_, value_, other.value_);
    return *this;
}

BigInteger BigInteger::operator-() const {
    BigInteger result;
    mpz_neg(result.value_, value_);
    return result;
}

// GMP stores no leading zero limbs, so equal values have equal bytes and equal hashes. The limbs
// hold only the magnitude, so negative values flip the hash to keep 5 and -5 apart.
std::size_t BigInteger::Hash() const noexcept {
    const std::size_t limbs = mpz_size(value_);
    const std::string_view bytes(reinterpret_cast<const char*>(mpz_limbs_read(value_)), limbs * sizeof(mp_limb_t));
    const std::size_t h = std::hash<std::string_view>{}(bytes);
    return Sign() < 0 ? ~h : h;
}

std::ostream& operator<<(std::ostream& out, const BigInteger& v) {
    return out << v.ToString();
}

} // namespace Engine
