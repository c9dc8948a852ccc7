#pragma once
// Reading the JSON text of an animation data file (clips, skeletons, animator controllers).
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

// The text's JSON; nothing, after the error "<kind> <source>: not valid JSON", when it is not.
std::optional<nlohmann::ordered_json> ParseDataText(std::string_view text, std::string_view kind,
                                                    std::string_view source);

} // namespace Engine
