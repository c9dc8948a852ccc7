/*
 * Parses through the shared JSON reader and logs a failure here, so a caller such as
 * SkeletonData::FromText only has to pass the empty result on.
 */
#include "platform/anim/DataText.h"

#include <string>

#include "platform/json/Json.h"
#include "platform/runtime/Log.h"

namespace Engine {

std::optional<nlohmann::ordered_json> ParseDataText(std::string_view text, std::string_view kind,
                                                    std::string_view source) {
    auto json = ParseJson(text);
    if (json) return json;
    Debug::LogError(std::string(kind) + " " + std::string(source) + ": not valid JSON");
    return std::nullopt;
}

} // namespace Engine
