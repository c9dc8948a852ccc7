#pragma once
// The field serialiser for plain records. A record names its fields once:
//
//     struct Pet {
//         int _level = 1;
//         std::vector<Skill> _skills;
//         STAR_JSON_FIELDS(Pet, _level, _skills)            // inside: may name private fields
//     };
//     STAR_JSON_FIELDS_NON_INTRUSIVE(Other, a, b)            // after the type, in its namespace
//
// Written form: an object with the fields in declaration order under their names; nested
// records as objects, vectors and arrays as arrays, std::map<std::string, T> as objects,
// optionals as null or the value, enums as their integer. Reading never throws: unknown members
// are ignored, missing ones keep their current (default) values, and a member of the wrong
// type keeps its value and logs a warning naming its path ("_pets[3]._level").
#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine::JsonFields {

template <class J>
concept JsonType = std::same_as<J, nlohmann::json> || std::same_as<J, nlohmann::ordered_json>;

// Where a value sits in the document, kept on the stack while reading and spelled out only for
// a warning. A segment with an empty name is an array index.
struct Path {
    const Path* parent = nullptr;
    std::string_view name;
    std::size_t index = 0;
};

std::string PathText(const Path* path);
void ReportWrongType(const Path& path, std::string_view jsonType);
// How many wrong-typed members this thread has reported so far: a reader that must know whether
// everything was read compares it before and after.
std::size_t WrongTypeCount();

// Declared so that the calls below are looked up by argument type; records define the real ones.
void StarJsonWriteFields() = delete;
void StarJsonReadFields() = delete;

template <class T, class J>
concept Record = requires(J& j, const J& cj, const T& cv, T& v, const Path* path) {
    StarJsonWriteFields(j, cv);
    StarJsonReadFields(cj, v, path);
};

namespace detail {
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsArray : std::false_type {};
template <class T, std::size_t N> struct IsArray<std::array<T, N>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T, class C, class A> struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

// char types are not allowed in std::in_range; read them as their signed/unsigned twins.
template <class I>
using RangeType = std::conditional_t<std::is_signed_v<I>, std::make_signed_t<I>, std::make_unsigned_t<I>>;

template <class I, class V>
bool StoreInRange(V value, I& out) {
    if (!std::in_range<RangeType<I>>(value)) return false;
    out = static_cast<I>(value);
    return true;
}

template <class J, class I>
bool ReadInteger(const J& j, I& out) {
    if (j.is_number_unsigned()) return StoreInRange(j.template get<std::uint64_t>(), out);
    if (j.is_number_integer()) return StoreInRange(j.template get<std::int64_t>(), out);
    if (!j.is_number_float()) return false;
    // A float with no fraction ("3.0", "1e3") still names a whole number.
    const double d = j.template get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    constexpr double kTwo63 = 9223372036854775808.0;
    if (d >= -kTwo63 && d < kTwo63) return StoreInRange(static_cast<std::int64_t>(d), out);
    if (d >= 0 && d < 2 * kTwo63) return StoreInRange(static_cast<std::uint64_t>(d), out);
    return false;
}

template <class J, class F>
bool ReadFloat(const J& j, F& out) {
    if (!j.is_number()) return false;
    const double d = j.template get<double>();
    if (std::abs(d) > static_cast<double>(std::numeric_limits<F>::max())) return false;
    out = static_cast<F>(d);
    return true;
}

// A float is written in its shortest form ("0.1", not 0.10000000149011612).
inline double ShortestDouble(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double result = value;
    std::from_chars(text, end, result);
    return result;
}
} // namespace detail

template <class J, class T>
J Write(const T& value) {
    if constexpr (Record<T, J>) {
        J j = J::object();
        StarJsonWriteFields(j, value);
        return j;
    } else if constexpr (detail::IsOptional<T>::value) {
        return value ? Write<J>(*value) : J(nullptr);
    } else if constexpr (detail::IsVector<T>::value || detail::IsArray<T>::value) {
        J j = J::array();
        for (const auto& item : value) j.push_back(Write<J>(item));
        return j;
    } else if constexpr (detail::IsStringMap<T>::value) {
        J j = J::object();
        for (const auto& [key, item] : value) j[key] = Write<J>(item);
        return j;
    } else if constexpr (std::is_enum_v<T>) {
        return J(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::same_as<T, float>) {
        return J(detail::ShortestDouble(value));
    } else {
        return J(value);
    }
}

// Reads `j` into `value`. False, with `value` untouched, when `j` has the wrong type for it;
// wrong-typed parts further down are reported and keep their values.
template <class J, class T>
bool Read(const J& j, T& value, const Path* path = nullptr) {
    if constexpr (Record<T, J>) {
        if (!j.is_object()) return false;
        StarJsonReadFields(j, value, path);
        return true;
    } else if constexpr (std::same_as<T, bool>) {
        if (!j.is_boolean()) return false;
        value = j.template get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!detail::ReadInteger(j, raw)) return false;
        value = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return detail::ReadInteger(j, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return detail::ReadFloat(j, value);
    } else if constexpr (std::same_as<T, std::string>) {
        if (!j.is_string()) return false;
        value = j.template get_ref<const typename J::string_t&>();
        return true;
    } else if constexpr (detail::IsOptional<T>::value) {
        if (j.is_null()) {
            value.reset();
            return true;
        }
        typename T::value_type inner = value ? *value : typename T::value_type{};
        if (!Read(j, inner, path)) return false;
        value = std::move(inner);
        return true;
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array()) return false;
        T items;
        items.reserve(j.size());
        for (const auto& element : j) {
            const Path at{path, {}, items.size()};
            typename T::value_type item{};
            if (!Read(element, item, &at)) ReportWrongType(at, element.type_name());
            items.push_back(std::move(item));
        }
        value = std::move(items);
        return true;
    } else if constexpr (detail::IsArray<T>::value) {
        if (!j.is_array()) return false;
        for (std::size_t i = 0; i < value.size() && i < j.size(); ++i) {
            const Path at{path, {}, i};
            if (!Read(j[i], value[i], &at)) ReportWrongType(at, j[i].type_name());
        }
        return true;
    } else if constexpr (detail::IsStringMap<T>::value) {
        if (!j.is_object()) return false;
        T items;
        for (const auto& [key, element] : j.items()) {
            const Path at{path, key};
            typename T::mapped_type item{};
            if (!Read(element, item, &at)) ReportWrongType(at, element.type_name());
            items.emplace(key, std::move(item));
        }
        value = std::move(items);
        return true;
    } else {
        // Types with their own from_json (big integers among them) signal a mismatch by throwing.
        try {
            T read = j.template get<T>();
            value = std::move(read);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
}

template <class J, class T>
void WriteMember(J& j, const char* name, const T& field) {
    j[name] = Write<J>(field);
}

template <class J, class T>
void ReadMember(const J& j, std::string_view name, T& field, const Path* parent) {
    const auto it = j.find(name);
    if (it == j.end()) return;
    const Path at{parent, name};
    if (!Read(*it, field, &at)) ReportWrongType(at, it->type_name());
}

// from_json of a record: a non-object is the one failure nlohmann's callers see, as an exception.
template <class J, class T>
void ReadRecord(const J& j, T& value) {
    if (!Read(j, value))
        throw std::invalid_argument(std::string("a record is read from a JSON object, not ") + j.type_name());
}

} // namespace Engine::JsonFields

#define STAR_JSON_DETAIL_WRITE(field) ::Engine::JsonFields::WriteMember(star_json_j, #field, star_json_v.field);
#define STAR_JSON_DETAIL_READ(field) \
    ::Engine::JsonFields::ReadMember(star_json_j, #field, star_json_v.field, star_json_path);

#define STAR_JSON_DETAIL_FUNCTIONS(Specifier, Type, ...)                                                   \
    template <::Engine::JsonFields::JsonType StarJson>                                                     \
    Specifier void StarJsonWriteFields(StarJson& star_json_j, const Type& star_json_v) {                   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(STAR_JSON_DETAIL_WRITE, __VA_ARGS__))                     \
    }                                                                                                      \
    template <::Engine::JsonFields::JsonType StarJson>                                                     \
    Specifier void StarJsonReadFields(const StarJson& star_json_j, Type& star_json_v,                      \
                                      [[maybe_unused]] const ::Engine::JsonFields::Path* star_json_path) { \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(STAR_JSON_DETAIL_READ, __VA_ARGS__))                      \
    }                                                                                                      \
    template <::Engine::JsonFields::JsonType StarJson>                                                     \
    Specifier void to_json(StarJson& star_json_j, const Type& star_json_v) {                               \
        star_json_j = ::Engine::JsonFields::Write<StarJson>(star_json_v);                                  \
    }                                                                                                      \
    template <::Engine::JsonFields::JsonType StarJson>                                                     \
    Specifier void from_json(const StarJson& star_json_j, Type& star_json_v) {                             \
        ::Engine::JsonFields::ReadRecord(star_json_j, star_json_v);                                        \
    }

// Inside the record's class: the fields may be private.
#define STAR_JSON_FIELDS(Type, ...) STAR_JSON_DETAIL_FUNCTIONS(friend, Type, __VA_ARGS__)
// After the record, in the record's namespace: public fields only.
#define STAR_JSON_FIELDS_NON_INTRUSIVE(Type, ...) STAR_JSON_DETAIL_FUNCTIONS(, Type, __VA_ARGS__)
