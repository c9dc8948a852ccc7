/*
 * Builds outgoing method objects and reads incoming ones, with strict conversions between JSON
 * values and C++ types. Builder and readers share Key, so an argument's position alone decides its
 * member name.
 */
#include "sdk/vesko/MethodObject.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "platform/runtime/Format.h"

namespace Vesko {
namespace {
std::string Key(int index) { return METHOD_PARAMS + std::to_string(index); }
} // namespace

Json MethodObject(const std::string& methodName, std::vector<Json> params) {
    Json obj;
    obj[METHOD_NAME] = methodName;
    // Two arguments become "method_params0" and "method_params1"; with none, the object holds just
    // its name.
    for (size_t i = 0; i < params.size(); ++i) obj[Key(static_cast<int>(i))] = std::move(params[i]);
    return obj;
}

Json ParseText(const std::string& text) {
    std::string error;
    auto json = Engine::ParseJson(text, &error);
    if (!json) throw std::runtime_error("not JSON: " + error);
    return std::move(*json);
}

Json FloatNumber(float value) {
    // Infinity and NaN have no decimal digits to shorten, so they skip the round trip through
    // text.
    if (!std::isfinite(value)) return Json(static_cast<double>(value));
    std::string text = Engine::ShortestText(value);
    double number = value;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return Json(number);
}

std::string MethodName(const Json& obj) {
    // A message that is not an object yields end(), so one check covers it and a missing name.
    auto it = obj.is_object() ? obj.find(METHOD_NAME) : obj.end();
    if (it == obj.end() || !it->is_string()) throw std::runtime_error("the message has no method_name text");
    return it->get<std::string>();
}

std::string ParamText(const Json& obj, int index) {
    auto it = obj.find(Key(index));
    if (it == obj.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : Engine::ToJsonText(*it);
}

std::int64_t ParamNumber(const Json& obj, int index) {
    auto it = obj.find(Key(index));
    if (it == obj.end() || !it->is_number()) throw std::runtime_error(Key(index) + " is not a number");
    if (it->is_number_float()) {
        double value = it->get<double>();
        // The bound lies just under 2^63, about 9.223e18, because casting a larger double to
        // int64_t is undefined. Fractions are cut toward zero: 3.9 gives 3.
        if (!std::isfinite(value) || std::fabs(value) > 9.2e18) throw std::runtime_error(Key(index) + " is out of range");
        return static_cast<std::int64_t>(value);
    }
    // An unsigned value above INT64_MAX would not fit the signed result.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        throw std::runtime_error(Key(index) + " is out of range");
    return it->get<std::int64_t>();
}

bool ParseBoolAnswer(const std::optional<std::string>& answer) {
    if (!answer) throw std::runtime_error("no answer");
    // isspace needs a non-negative value, hence the unsigned char parameter.
    auto blank = [](unsigned char c) { return std::isspace(c); };
    auto begin = std::find_if_not(answer->begin(), answer->end(), blank);
    auto end = std::find_if_not(answer->rbegin(), answer->rend(), blank).base();
    // For an all-blank answer `begin` lies at or past `end`, so the word is empty and the function
    // throws. " TRUE " becomes "true".
    std::string word = begin < end ? std::string(begin, end) : std::string();
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (word == "true") return true;
    if (word == "false") return false;
    throw std::runtime_error("the answer is not a boolean: " + *answer);
}

} // namespace Vesko
