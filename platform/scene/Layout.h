#pragma once
// Node trees from JSON layouts (the format is described in docs/layouts.md). A layout node:
//   {"name": "btnSure_tr", "active": true, "layer": 5,
//    "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//             "anchoredPosition": [0, 0], "size": [200, 80], "scale": [1, 1, 1], "rotation": 0},
//    "components": [{"type": "Image", ...}, {"type": "Star.UIGiftPopup", "_isPopup": true}],
//    "children": [ ... ]}
// The whole tree is built and every component has read its properties before any of them
// awakes, so components may look up other elements by child path in Deserialize.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Math.h"

namespace Engine {

// The same alias as platform/json/Json.h, declared over the forward header to keep this light.
using Json = nlohmann::ordered_json;
class Node;
class Scene;

namespace Layouts {

// Instantiates one layout node (and everything beneath it) under `parent`, or as a root of
// `scene` when there is no parent. `document` keeps the JSON alive for later clones. Problems
// (a missing component type, a bad property) are logged with `layoutName` and skipped.
Node* Instantiate(const std::shared_ptr<const Json>& document, const Json& node, Node* parent,
                  const std::string& layoutName, Scene* scene = nullptr);
// A new copy of a node that was made from a layout, as the layout describes it, with the
// original's name, active state and placement.
Node* Clone(const Node& original, Node* parent);

// Value readers shared by the components' Deserialize: [x, y] or {"x": .., "y": ..};
// "#rrggbb[aa]" or [r, g, b(, a)] in 0..1.
std::optional<Vector2> ReadVector2(const Json& value);
std::optional<Vector3> ReadVector3(const Json& value);
std::optional<Color> ReadColor(const Json& value);
// An enumeration written as its number or as one of `names` (in the enumeration's order).
std::optional<int> ReadEnum(const Json& value, std::initializer_list<const char*> names);
// Reads the rect transform members of a layout node's "rect" into `node`.
void ReadRect(Node& node, const Json& rect);

// Logs "Layout <name>: <message>" for the layout being instantiated ("(code)" outside one).
void LogWarning(const std::string& message);
void LogWarning(const std::string& layoutName, const std::string& message);

} // namespace Layouts
} // namespace Engine
