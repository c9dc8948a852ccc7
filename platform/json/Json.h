#pragma once
// The system's JSON object model (members keep their insertion order), its text form, and the
// field serialiser for records (platform/json/JsonFields.h).
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/JsonFields.h"

namespace Engine {

using Json = nlohmann::ordered_json;

// Texts nested deeper than this are refused: printing and copying recurse per level.
inline constexpr int kMaxJsonDepth = 512;

// Parses one JSON text. Never throws: bad text gives nullopt and, when asked, the reason.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// Compact ({"a":1,"b":[1,2]}) or indented by four spaces. Text that is not valid UTF-8 is
// written with U+FFFD in place of the bad bytes instead of failing.
std::string ToJsonText(const Json& json, bool indented = false);

template <class T>
Json ToJson(const T& value) {
    return JsonFields::Write<Json>(value);
}

// Reads a record from a JSON object (see JsonFields.h for what is kept on bad members). False,
// with `out` untouched, when `json` is of the wrong type, e.g. not an object for a record.
template <class T>
bool FromJson(const Json& json, T& out, std::string* error = nullptr) {
    if (JsonFields::Read(json, out)) return true;
    if (error) *error = std::string("the JSON value is ") + json.type_name() + ", of the wrong type";
    return false;
}

template <class T>
std::string ToJsonText(const T& value, bool indented = false) {
    return ToJsonText(ToJson(value), indented);
}

template <class T>
bool FromJsonText(std::string_view text, T& out, std::string* error = nullptr) {
    const std::optional<Json> json = ParseJson(text, error);
    return json && FromJson(*json, out, error);
}

} // namespace Engine
