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
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr size_t kLimit = 40;
    return text.size() > kLimit ? text.substr(0, kLimit) + "…" : text;
}

// An int from a whole number in its range (3.0 as well as 3).
std::optional<int> WholeNumber(const Json& v) {
    constexpr auto kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)) return static_cast<int>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        if (n >= kMin && n <= kMax) return static_cast<int>(n);
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        if (d == std::floor(d) && d >= kMin && d <= kMax) return static_cast<int>(d);
    }
    return std::nullopt;
}

} // namespace

void Layouts::LogBadMember(std::string_view owner, std::string_view key, const Json& value, std::string_view expected) {
    LogWarning(std::string(owner) + ": \"" + std::string(key) + "\" is " + Shown(value) + ", not " + std::string(expected));
}

LayoutProperties::LayoutProperties(const Json& properties, const Component& component)
    : properties_(properties), owner_(component.TypeName() + " on " + NodePath(component.GetNode())) {}

const Json* LayoutProperties::Find(std::string_view key) const {
    if (!properties_.is_object()) return nullptr;
    auto it = properties_.find(key);
    return it == properties_.end() ? nullptr : &*it;
}

void LayoutProperties::Reject(std::string_view key, const Json& value, std::string_view expected) const {
    Layouts::LogBadMember(owner_, key, value, expected);
}

bool LayoutProperties::Read(std::string_view key, bool& field) const {
    const Json* v = Find(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        Reject(key, *v, "true or false");
        return false;
    }
    field = v->get<bool>();
    return true;
}

bool LayoutProperties::Read(std::string_view key, int& field) const {
    const Json* v = Find(key);
    if (!v) return false;
    auto whole = WholeNumber(*v);
    if (!whole) {
        Reject(key, *v, "a whole number");
        return false;
    }
    field = *whole;
    return true;
}

bool LayoutProperties::Read(std::string_view key, float& field) const {
    const Json* v = Find(key);
    if (!v) return false;
    if (!v->is_number()) {
        Reject(key, *v, "a number");
        return false;
    }
    field = v->get<float>();
    return true;
}

bool LayoutProperties::Read(std::string_view key, std::string& field) const {
    auto text = Text(key);
    if (text) field = std::move(*text);
    return text.has_value();
}

std::optional<std::string> LayoutProperties::Text(std::string_view key) const {
    const Json* v = Find(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) {
        Reject(key, *v, "a text");
        return std::nullopt;
    }
    return v->get<std::string>();
}

bool LayoutProperties::Read(std::string_view key, Vector2& field) const {
    const Json* v = Find(key);
    if (!v) return false;
    auto read = Layouts::ReadVector2(*v);
    if (!read) {
        Reject(key, *v, "a vector [x, y]");
        return false;
    }
    field = *read;
    return true;
}

bool LayoutProperties::Read(std::string_view key, Color& field) const {
    const Json* v = Find(key);
    if (!v) return false;
    auto read = Layouts::ReadColor(*v);
    if (!read) {
        Reject(key, *v, "a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a])");
        return false;
    }
    field = *read;
    return true;
}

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
    for (const char* name : names) expected += std::string(expected.size() > 6 ? ", " : " ") + name;
    Reject(key, *v, expected + " (or " + std::to_string(first) + ".." + std::to_string(first + static_cast<int>(names.size()) - 1) + ")");
    return std::nullopt;
}

} // namespace Engine
