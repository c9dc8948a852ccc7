#pragma once
// Small layout scenes for the script tests, written as JSON.
#include <nlohmann/json.hpp>

namespace Star::App::Testing {

using nlohmann::ordered_json;

// An element of 300 x 100 centred at (x, y) from its parent's lower-left corner.
inline ordered_json Element(const char* name, float x, float y, ordered_json components, ordered_json children = ordered_json::array()) {
    return ordered_json{{"name", name},
                        {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"anchoredPosition", {x, y}}, {"size", {300, 100}}}},
                        {"components", std::move(components)},
                        {"children", std::move(children)}};
}

// A scene of a root canvas "UIRoot" holding `children`, and an event system.
inline ordered_json CanvasScene(ordered_json children) {
    return ordered_json{{"kind", "scene"},
                        {"roots",
                         {{{"name", "UIRoot"},
                           {"components", {{{"type", "Canvas"}}, {{"type", "CanvasScaler"}}, {{"type", "GraphicRaycaster"}}}},
                           {"children", std::move(children)}},
                          {{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}}}}};
}

} // namespace Star::App::Testing
