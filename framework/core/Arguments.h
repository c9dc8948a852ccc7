#pragma once
// An ordered bag of loosely typed values handed to pages and events. Get<T>(index) converts the
// stored value to T the way the framework's callers expect (a 64-bit 5 reads as int 5, the text
// "12" as 12, an integer as an enumeration member) or yields T's default with a warning.
#include <any>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

namespace OFramework {

// One value of an Arguments bag: null, or any copyable value. Texts are kept as std::string.
// Numbers, booleans and enumerations also keep a numeric view for conversions.
class Argument {
public:
    using Number = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double>;

    Argument() = default;
    Argument(std::nullptr_t) {}
    Argument(const char* text) : value_(text ? std::any(std::string(text)) : std::any()) {}
    Argument(std::string_view text) : value_(std::string(text)) {}
    Argument(const std::string& text) : value_(text) {}
    Argument(std::string&& text) : value_(std::move(text)) {}
    template <class T>
        requires(!std::is_same_v<std::decay_t<T>, Argument> && !std::is_same_v<std::decay_t<T>, std::nullptr_t> &&
                 !std::is_convertible_v<T, std::string_view> && std::is_copy_constructible_v<std::decay_t<T>>)
    Argument(T&& value) : value_(std::forward<T>(value)), number_(NumberOf(value)) {}

    bool IsNull() const { return !value_.has_value(); }
    const std::any& Value() const { return value_; }
    const Number& NumberValue() const { return number_; }
    // The stored value when it is exactly a T, else null.
    template <class T>
    const T* As() const {
        return std::any_cast<T>(&value_);
    }

private:
    template <class T>
    static Number NumberOf(const T& value) {
        using V = std::decay_t<T>;
        if constexpr (std::is_same_v<V, bool>) return value;
        else if constexpr (std::is_enum_v<V>) return NumberOf(static_cast<std::underlying_type_t<V>>(value));
        else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) return static_cast<std::int64_t>(value);
        else if constexpr (std::is_integral_v<V>) return static_cast<std::uint64_t>(value);
        else if constexpr (std::is_floating_point_v<V>) return static_cast<double>(value);
        else return std::monostate{};
    }

    std::any value_;
    Number number_;
};

namespace detail {
// The conversions of Arguments::Get; they throw with a clear text on values they cannot convert.
std::int64_t ToInt64(const Argument& value, std::int64_t min, std::int64_t max, const char* typeName);
std::uint64_t ToUInt64(const Argument& value, std::uint64_t max, const char* typeName);
double ToDouble(const Argument& value);
float ToSingle(const Argument& value);
bool ToBoolean(const Argument& value);
std::int64_t ToEnumValue(const Argument& value);
[[noreturn]] void ThrowInvalidCast(const Argument& value, const char* typeName);
void LogConversionError(const std::exception& e);

template <class T>
constexpr const char* NumberTypeName() {
    if constexpr (std::is_same_v<T, bool>) return "Boolean";
    else if constexpr (std::is_floating_point_v<T>) return sizeof(T) == 4 ? "Single" : "Double";
    else if constexpr (std::is_signed_v<T>) {
        if constexpr (sizeof(T) == 1) return "SByte";
        else if constexpr (sizeof(T) == 2) return "Int16";
        else if constexpr (sizeof(T) == 4) return "Int32";
        else return "Int64";
    } else {
        if constexpr (sizeof(T) == 1) return "Byte";
        else if constexpr (sizeof(T) == 2) return "UInt16";
        else if constexpr (sizeof(T) == 4) return "UInt32";
        else return "UInt64";
    }
}
} // namespace detail

class Arguments {
public:
    Arguments() = default;
    explicit Arguments(std::vector<Argument> objects)
        : args_(std::make_shared<const std::vector<Argument>>(std::move(objects))) {}
    Arguments(std::initializer_list<Argument> objects) : Arguments(std::vector<Argument>(objects)) {}
    template <class... V>
    static Arguments Of(V&&... values) {
        return Arguments(std::vector<Argument>{Argument(std::forward<V>(values))...});
    }

    int Count() const { return args_ ? static_cast<int>(args_->size()) : 0; }
    // The value array; copies of an Arguments share it.
    const std::vector<Argument>& args() const;
    bool SharesValuesWith(const Arguments& other) const { return args_ == other.args_; }

    // The value at argIndex converted to T, or T's default when there is none. A value that does
    // not convert logs "Conver Error:{0}" and yields the default; this never throws.
    template <class T>
    T Get(int argIndex) const {
        if (!args_ || argIndex >= Count()) return T{};
        try {
            if (argIndex < 0) throw std::out_of_range("Index was outside the bounds of the array.");
            return Convert<T>((*args_)[static_cast<size_t>(argIndex)]);
        } catch (const std::exception& e) {
            detail::LogConversionError(e);
            return T{};
        }
    }

private:
    template <class T>
    static T Convert(const Argument& value) {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(detail::ToEnumValue(value));
        } else if constexpr (std::is_same_v<T, bool>) {
            return detail::ToBoolean(value);
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            return static_cast<T>(detail::ToInt64(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                                                  detail::NumberTypeName<T>()));
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<T>(detail::ToUInt64(value, std::numeric_limits<T>::max(), detail::NumberTypeName<T>()));
        } else if constexpr (std::is_same_v<T, float>) {
            return detail::ToSingle(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(detail::ToDouble(value));
        } else {
            // Any other type is handed out as stored; null stays null (T's default).
            if (value.IsNull()) return T{};
            if (const T* stored = value.As<T>()) return *stored;
            detail::ThrowInvalidCast(value, typeid(T).name());
        }
    }

    std::shared_ptr<const std::vector<Argument>> args_;
};

} // namespace OFramework
