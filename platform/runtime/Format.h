#pragma once
// Composite formatting in the style the game's texts are written in: "{0}", "{1:N2}", "{{".
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Engine {

// One value handed to a composite format. Numbers keep their kind so that "{0}" prints an
// integer without decimals and a float in its shortest round-trip form.
class FormatArg {
public:
    using Storage = std::variant<std::int64_t, std::uint64_t, double, float, bool, std::string>;

    FormatArg(bool v) : value_(v) {}
    FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    FormatArg(const std::string& v) : value_(v) {}
    FormatArg(std::string&& v) : value_(std::move(v)) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    template <std::signed_integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    FormatArg(I v) : value_(static_cast<std::int64_t>(v)) {}
    template <std::unsigned_integral I>
        requires(!std::same_as<I, bool>)
    FormatArg(I v) : value_(static_cast<std::uint64_t>(v)) {}
    template <class E>
        requires std::is_enum_v<E>
    FormatArg(E v) : FormatArg(static_cast<std::underlying_type_t<E>>(v)) {}
    // Anything with a ToString() member (big integers, records) prints through it.
    template <class T>
        requires requires(const T& t) { { t.ToString() } -> std::convertible_to<std::string>; }
    FormatArg(const T& v) : value_(std::string(v.ToString())) {}

    const Storage& Value() const { return value_; }
    // The value formatted with a numeric spec ("N2", "F1", "D3", "0.00", "#,##0") or, for an
    // empty spec, its plain text.
    std::string ToString(std::string_view spec = {}) const;

private:
    Storage value_;
};

// Formats `format` with `args`. A placeholder that names a missing argument or is malformed is
// left in the output unchanged, so a bad text is visible instead of fatal.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg("")};
    return FormatComposite(format, std::span<const FormatArg>(list, sizeof...(A)));
}

// Numeric formatting shared by FormatArg and callers that format a number directly.
std::string FormatNumber(double value, std::string_view spec);
std::string FormatInteger(std::int64_t value, std::string_view spec);
// The shortest text that reads back as the same value ("0.1", "3", "1E+20").
std::string ShortestText(double value);
std::string ShortestText(float value);

} // namespace Engine
