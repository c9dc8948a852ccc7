#pragma once
// Arbitrary-precision signed integer for money and incomes. Saved records and tables keep it as
// plain decimal text; an empty text reads as 0. Division truncates toward zero and the remainder
// takes the sign of the dividend (as C#'s BigInteger does).
#include <gmp.h>

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine {

template <class I>
concept BigIntegerSource = std::integral<I> && !std::same_as<I, bool>;

class BigInteger {
public:
    BigInteger() noexcept { mpz_init(value_); }
    template <BigIntegerSource I>
    BigInteger(I v) { // NOLINT(google-explicit-constructor): money mixes freely with integers
        mpz_init(value_);
        if constexpr (std::is_signed_v<I>)
            SetInt64(static_cast<std::int64_t>(v));
        else
            SetUint64(static_cast<std::uint64_t>(v));
    }
    BigInteger(const BigInteger& other) { mpz_init_set(value_, other.value_); }
    BigInteger(BigInteger&& other) noexcept {
        mpz_init(value_);
        mpz_swap(value_, other.value_);
    }
    BigInteger& operator=(const BigInteger& other) {
        if (this != &other) mpz_set(value_, other.value_);
        return *this;
    }
    BigInteger& operator=(BigInteger&& other) noexcept {
        mpz_swap(value_, other.value_);
        return *this;
    }
    ~BigInteger() { mpz_clear(value_); }

    // Decimal text with an optional leading '-' or '+'; surrounding white space is ignored and
    // an empty text reads as 0. Anything else throws std::invalid_argument naming the text.
    static BigInteger Parse(std::string_view text);
    // Like Parse, without throwing: false and `out` = 0 on bad text.
    static bool TryParse(std::string_view text, BigInteger& out);
    // A finite double with no fractional part; anything else throws std::invalid_argument.
    static BigInteger FromDouble(double value);

    std::string ToString() const;
    int Sign() const { return mpz_sgn(value_); }
    bool IsZero() const { return Sign() == 0; }
    // Decimal digits of the magnitude; 0 has 1.
    std::size_t DigitCount() const;
    // Nearest double toward zero; infinity past the double range.
    double ToDouble() const;
    bool FitsInt64() const;
    // The value clamped to the int64 range.
    std::int64_t ToInt64() const;

    static BigInteger Pow(const BigInteger& base, unsigned exponent);
    BigInteger Abs() const;

    BigInteger& operator+=(const BigInteger& other);
    BigInteger& operator-=(const BigInteger& other);
    BigInteger& operator*=(const BigInteger& other);
    // Truncating division; division by zero throws std::domain_error.
    BigInteger& operator/=(const BigInteger& other);
    BigInteger& operator%=(const BigInteger& other);

    BigInteger operator-() const;
    BigInteger operator+() const { return *this; }

    friend BigInteger operator+(BigInteger a, const BigInteger& b) {
        a += b;
        return a;
    }
    friend BigInteger operator-(BigInteger a, const BigInteger& b) {
        a -= b;
        return a;
    }
    friend BigInteger operator*(BigInteger a, const BigInteger& b) {
        a *= b;
        return a;
    }
    friend BigInteger operator/(BigInteger a, const BigInteger& b) {
        a /= b;
        return a;
    }
    friend BigInteger operator%(BigInteger a, const BigInteger& b) {
        a %= b;
        return a;
    }

    friend bool operator==(const BigInteger& a, const BigInteger& b) { return mpz_cmp(a.value_, b.value_) == 0; }
    friend std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
        return mpz_cmp(a.value_, b.value_) <=> 0;
    }
    template <BigIntegerSource I>
    friend bool operator==(const BigInteger& a, I b) {
        return a.CompareInteger(b) == 0;
    }
    template <BigIntegerSource I>
    friend std::strong_ordering operator<=>(const BigInteger& a, I b) {
        return a.CompareInteger(b) <=> 0;
    }

    std::size_t Hash() const noexcept;
    friend std::ostream& operator<<(std::ostream& out, const BigInteger& v);

private:
    void SetInt64(std::int64_t v);
    void SetUint64(std::uint64_t v);
    template <BigIntegerSource I>
    int CompareInteger(I b) const {
        if constexpr (std::is_signed_v<I> && sizeof(I) <= sizeof(long))
            return mpz_cmp_si(value_, static_cast<long>(b));
        else if constexpr (std::is_unsigned_v<I> && sizeof(I) <= sizeof(unsigned long))
            return mpz_cmp_ui(value_, static_cast<unsigned long>(b));
        else
            return mpz_cmp(value_, BigInteger(b).value_);
    }

    mpz_t value_;
};

// JSON: written as decimal text; read from decimal text (empty = 0) or from an integral JSON
// number. Templates on the JSON type so both the ordered and the plain model use them.
template <class J>
    requires requires(const J& j) { j.is_string(); j.is_number_float(); }
void to_json(J& j, const BigInteger& v) {
    j = v.ToString();
}

template <class J>
    requires requires(const J& j) { j.is_string(); j.is_number_float(); }
void from_json(const J& j, BigInteger& v) {
    if (j.is_string())
        v = BigInteger::Parse(j.template get_ref<const typename J::string_t&>());
    else if (j.is_number_unsigned())
        v = BigInteger(j.template get<std::uint64_t>());
    else if (j.is_number_integer())
        v = BigInteger(j.template get<std::int64_t>());
    else if (j.is_number_float())
        v = BigInteger::FromDouble(j.template get<double>());
    else
        throw std::invalid_argument("a big integer is read from decimal text or a number, not JSON " +
                                    std::string(j.type_name()));
}

} // namespace Engine

template <>
struct std::hash<Engine::BigInteger> {
    std::size_t operator()(const Engine::BigInteger& v) const noexcept { return v.Hash(); }
};
