#include "platform/anim/DataText.h"

#include <string>

#include "platform/runtime/Log.h"

namespace Engine {

std::optional<nlohmann::ordered_json> ParseDataText(std::string_view text, std::string_view kind,
                                                    std::string_view source) {
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!json.is_discarded()) return json;
    Debug::LogError(std::string(kind) + " " + std::string(source) + ": not valid JSON");
    return std::nullopt;
}

} // namespace Engine
