#pragma once
// The method object of a channel message: "method_name", then the arguments in order as
// "method_params0", "method_params1", ...
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/vesko/VeskoTypes.h"

namespace Vesko {

inline constexpr const char* METHOD_NAME = "method_name";
inline constexpr const char* METHOD_PARAMS = "method_params";

Json MethodObject(const std::string& methodName, std::vector<Json> params = {});

// Parses a JSON text; throws std::runtime_error when it is not JSON.
Json ParseText(const std::string& text);

// A float as the JSON number of its shortest text (0.1f is 0.1, not 0.10000000149011612).
Json FloatNumber(float value);

// Readers of an incoming method object; they throw std::runtime_error on a malformed member.
std::string MethodName(const Json& obj);
// A text argument; a missing or null one is empty, any other value gives its JSON text.
std::string ParamText(const Json& obj, int index);
std::int64_t ParamNumber(const Json& obj, int index);

// A boolean answer: "true" or "false" in any case, blanks around allowed; anything else throws.
bool ParseBoolAnswer(const std::optional<std::string>& answer);

} // namespace Vesko
