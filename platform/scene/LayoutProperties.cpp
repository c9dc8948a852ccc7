/*
 * Reads a component's typed members out of its JSON object and logs those of the wrong kind. A
 * typed Read passes through ReadMember or ReadList, which look the key up with Find, convert the
 * value and store what could be converted; a refusal goes through Reject to LogBadMember. Object
 * hands out a nested reader over part of the same JSON, with a longer key prefix for the log. A
 * reader holds references to the JSON and the component, so both must outlive it.
 */
#include "platform/scene/LayoutProperties.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"

namespace Engine {
namespace {

// The member as it stands in the file, cut short when long.
std::string Shown(const Json& value) {
    // The replace handler keeps a string that is not valid UTF-8 printable; the default handler
    // would throw while the warning is being put together.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr size_t kLimit = 40;
    return text.size() > kLimit ? text.substr(0, kLimit) + "…" : text;
}

// An int from a whole number in its range (3.0 as well as 3).
std::optional<int> WholeNumber(const Json& v) {
    constexpr auto kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // Unsigned values are tested first because is_number_integer is true for them too:
    // 18446744073709551615 read as int64 would turn into -1 and pass the range check below.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)) return static_cast<int>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        if (n >= kMin && n <= kMax) return static_cast<int>(n);
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        // 3.0 gives 3, while 3.5 fails the floor test. NaN does not equal itself and infinity
        // fails the range test, which has to come before the cast because casting an out-of-range
        // double is undefined.
        if (d == std::floor(d) && d >= kMin && d <= kMax) return static_cast<int>(d);
    }
    return std::nullopt;
}

std::optional<std::string> TextOf(const Json& v) { return v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt; }

} // namespace

void Layouts::LogBadMember(std::string_view owner, std::string_view key, const Json& value, std::string_view expected) {
    LogWarning(std::string(owner) + ": \"" + std::string(key) + "\" is " + Shown(value) + ", not " + std::string(expected));
}

LayoutProperties::LayoutProperties(const Json& properties, const Component& component)
    : properties_(properties), component_(component) {}

const Json* LayoutProperties::Find(std::string_view key) const {
    // Properties that are not an object have no members, so a lookup in them ends as absent. The
    // pointer returned below leads into the JSON itself, not to a copy.
    if (!properties_.is_object()) return nullptr;
    auto it = properties_.find(key);
    return it == properties_.end() ? nullptr : &*it;
}

void LayoutProperties::Reject(std::string_view key, const Json& value, std::string_view expected) const {
    Layouts::LogBadMember(component_.TypeName() + " on " + NodePath(component_.GetNode()), prefix_ + std::string(key), value,
                          expected);
}

namespace {
// Reads `key` through `convert`, which answers nothing for a value of the wrong kind: the field
// takes the value, or the value is logged as not `expected` and the field keeps its own.
template <class T, class Convert>
bool ReadMember(const LayoutProperties& in, std::string_view key, T& field, Convert convert, std::string_view expected) {
    const Json* v = in.Find(key);
    // An absent member is not an error: nothing is logged and the field keeps the value it had.
    if (!v) return false;
    std::optional<T> read = convert(*v);
    if (!read) {
        in.Reject(key, *v, expected);
        return false;
    }
    field = std::move(*read);
    return true;
}
} // namespace

bool LayoutProperties::Read(std::string_view key, bool& field) const {
    auto flag = [](const Json& v) { return v.is_boolean() ? std::optional<bool>(v.get<bool>()) : std::nullopt; };
    return ReadMember(*this, key, field, flag, "true or false");
}

bool LayoutProperties::Read(std::string_view key, int& field) const {
    return ReadMember(*this, key, field, WholeNumber, "a whole number");
}

bool LayoutProperties::Read(std::string_view key, float& field) const {
    // An integer passes as well, so 3 is read as 3.0.
    auto number = [](const Json& v) { return v.is_number() ? std::optional<float>(v.get<float>()) : std::nullopt; };
    return ReadMember(*this, key, field, number, "a number");
}

bool LayoutProperties::Read(std::string_view key, std::string& field) const {
    return ReadMember(*this, key, field, TextOf, "a text");
}

namespace {
// The field is cleared once the member is known to be a list, so [] empties it and counts as read.
// Bad items leave no gap: [1, "x", 3] read as ints gives {1, 3} and logs item [1], so later items
// move up and positions need not match the file.
template <class T, class Convert>
bool ReadList(const LayoutProperties& in, std::string_view key, std::vector<T>& field, Convert convert, std::string_view list,
              std::string_view item) {
    const Json* v = in.Find(key);
    if (!v) return false;
    if (!v->is_array()) {
        in.Reject(key, *v, list);
        return false;
    }
    field.clear();
    for (size_t i = 0; i < v->size(); ++i) {
        if (std::optional<T> read = convert((*v)[i])) field.push_back(std::move(*read));
        else in.Reject(std::string(key) + "[" + std::to_string(i) + "]", (*v)[i], item);
    }
    return true;
}
} // namespace

bool LayoutProperties::Read(std::string_view key, std::vector<int>& field) const {
    return ReadList(*this, key, field, WholeNumber, "a list of whole numbers", "a whole number");
}

bool LayoutProperties::Read(std::string_view key, std::vector<std::string>& field) const {
    return ReadList(*this, key, field, TextOf, "a list of texts", "a text");
}

std::optional<LayoutProperties> LayoutProperties::Object(std::string_view key) const {
    const Json* v = Find(key);
    if (!v) return std::nullopt;
    if (!v->is_object()) {
        Reject(key, *v, "an object");
        return std::nullopt;
    }
    // The nested reader refers to the member inside the parent's JSON. Prefixes add up: "b" read
    // inside "a" gets the prefix "a.b.", so its member "c" is logged as "a.b.c".
    LayoutProperties members(*v, component_);
    members.prefix_ = prefix_ + std::string(key) + ".";
    return members;
}

std::optional<std::string> LayoutProperties::Text(std::string_view key) const {
    std::string text;
    return Read(key, text) ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

bool LayoutProperties::Read(std::string_view key, Vector2& field) const {
    return ReadMember(*this, key, field, Layouts::ReadVector2, "a vector [x, y]");
}

bool LayoutProperties::Read(std::string_view key, Color& field) const {
    return ReadMember(*this, key, field, Layouts::ReadColor, "a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a])");
}

// A number is taken as the enumeration's value itself, while a name gives its position, to which
// `first` is added. With names {"A", "B"} and first 1, both 2 and "B" give 2, and the number 0 is
// logged as out of range.
std::optional<int> LayoutProperties::EnumIndex(std::string_view key, std::initializer_list<const char*> names, int first) const {
    const Json* v = Find(key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
        long long n = v->get<long long>();
        if (n >= first && n < first + static_cast<long long>(names.size())) return static_cast<int>(n);
    } else if (auto index = Layouts::ReadEnum(*v, names)) {
        return first + *index;
    }
    std::string expected = "one of";
    // "one of" is 6 characters long, so the first name follows a space and later ones a comma:
    // "one of A, B (or 1..2)".
    for (const char* name : names) expected += std::string(expected.size() > 6 ? ", " : " ") + name;
    Reject(key, *v, expected + " (or " + std::to_string(first) + ".." + std::to_string(first + static_cast<int>(names.size()) - 1) + ")");
    return std::nullopt;
}

} // namespace Engine
