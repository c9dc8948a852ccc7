#include "platform/scene/Layout.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneGraph.h"

namespace Engine::Layouts {
namespace {

struct PendingComponent {
    WeakRef<Component> component;
    const Json* properties;
};

Node* Build(const std::shared_ptr<const Json>& document, const Json& json, Node* parent, Scene* scene,
            const std::string& layout, std::vector<PendingComponent>& pending) {
    std::string name = "Node";
    if (auto it = json.find("name"); it != json.end() && it->is_string()) name = it->get<std::string>();
    Node* node = parent ? Node::Create(name, parent) : Node::Create(name, *scene);
    node->SetSource({document, &json, layout});
    // Built inactive so nothing awakes before the whole tree has its properties.
    node->SetActive(false);
    try {
        if (auto it = json.find("layer"); it != json.end()) node->SetLayer(it->get<int>());
        if (auto it = json.find("rect"); it != json.end()) ReadRect(*node, *it);
    } catch (const std::exception& e) {
        LogWarning(layout, "bad rect on " + NodePath(*node) + ": " + e.what());
    }
    if (auto it = json.find("components"); it != json.end() && it->is_array()) {
        for (auto& entry : *it) {
            std::string type = entry.is_object() && entry.contains("type") && entry["type"].is_string()
                                   ? entry["type"].get<std::string>()
                                   : std::string();
            auto component = ComponentRegistry::Create(type);
            if (!component) {
                LogWarning(layout, "unknown component type \"" + type + "\" on " + NodePath(*node));
                continue;
            }
            pending.push_back({node->AddComponent(std::move(component)), &entry});
        }
    }
    if (auto it = json.find("children"); it != json.end() && it->is_array())
        for (auto& child : *it) {
            Node* built = Build(document, child, node, scene, layout, pending);
            bool active = !child.contains("active") || child["active"] != false;
            built->SetActive(active);
        }
    return node;
}

} // namespace

Node* Instantiate(const std::shared_ptr<const Json>& document, const Json& json, Node* parent,
                  const std::string& layoutName, Scene* scene) {
    if (!json.is_object()) {
        LogWarning(layoutName, "a layout node must be a JSON object");
        return nullptr;
    }
    auto& graph = SceneGraph::Current();
    if (!parent && !scene) scene = &graph.ActiveScene();
    std::vector<PendingComponent> pending;
    Node* root = Build(document, json, parent, scene, layoutName, pending);
    WeakRef<Node> rootRef(root);
    std::string previous = graph.CurrentLayoutName();
    graph.SetCurrentLayoutName(layoutName);
    for (auto& p : pending) {
        Component* c = p.component.Get();
        if (!c) continue;
        try {
            c->Deserialize(*p.properties);
        } catch (const std::exception& e) {
            LogWarning(layoutName, "bad properties of " + c->TypeName() + " on " + NodePath(c->GetNode()) + ": " + e.what());
        }
    }
    graph.SetCurrentLayoutName(previous);
    if (rootRef) root->SetActive(!json.contains("active") || json["active"] != false);
    return rootRef.Get();
}

Node* Clone(const Node& original, Node* parent) {
    const auto& source = original.Source();
    if (!source.node) {
        Debug::LogError("Cannot clone " + NodePath(original) + ": it was not made from a layout");
        return nullptr;
    }
    // Built inactive, placed like the original, then given the original's active state.
    Json copy = *source.node;
    copy["active"] = false;
    auto document = std::make_shared<const Json>(std::move(copy));
    Node* clone = Instantiate(document, *document, parent, source.name, parent ? nullptr : original.GetScene());
    if (!clone) return nullptr;
    clone->SetSource({source.document, source.node, source.name});
    clone->SetName(original.Name());
    clone->SetAnchors(original.AnchorMin(), original.AnchorMax());
    clone->SetPivot(original.Pivot());
    clone->SetSizeDelta(original.SizeDelta());
    clone->SetAnchoredPosition(original.AnchoredPosition());
    clone->SetLocalScale(original.LocalScale());
    clone->SetLocalEulerAngles(original.LocalEulerAngles());
    clone->SetActive(original.ActiveSelf());
    return clone;
}

std::optional<Vector2> ReadVector2(const Json& v) {
    if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number())
        return Vector2{v[0].get<float>(), v[1].get<float>()};
    if (v.is_object() && v.contains("x") && v.contains("y")) return Vector2{v["x"].get<float>(), v["y"].get<float>()};
    if (v.is_number()) return Vector2{v.get<float>(), v.get<float>()};
    return std::nullopt;
}

std::optional<Vector3> ReadVector3(const Json& v) {
    if (v.is_array() && v.size() >= 3 && v[0].is_number() && v[1].is_number() && v[2].is_number())
        return Vector3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    if (v.is_number()) return Vector3{v.get<float>(), v.get<float>(), v.get<float>()};
    if (auto xy = ReadVector2(v)) return Vector3{xy->x, xy->y, 1};
    return std::nullopt;
}

std::optional<Color> ReadColor(const Json& v) {
    if (v.is_string()) return Color::FromHex(v.get<std::string>());
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        for (auto& c : v)
            if (!c.is_number()) return std::nullopt;
        return Color{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.f};
    }
    return std::nullopt;
}

std::optional<int> ReadEnum(const Json& v, std::initializer_list<const char*> names) {
    if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < static_cast<int>(names.size())) return v.get<int>();
    int i = 0;
    for (const char* name : names) {
        if (v.is_string() && v == name) return i;
        ++i;
    }
    return std::nullopt;
}

void LogWarning(const std::string& layoutName, const std::string& message) {
    Debug::LogWarning("Layout " + (layoutName.empty() ? std::string("(code)") : layoutName) + ": " + message);
}

void LogWarning(const std::string& message) { LogWarning(SceneGraph::Current().CurrentLayoutName(), message); }

void ReadRect(Node& node, const Json& rect) {
    auto vector = [&rect](const char* key) -> std::optional<Vector2> {
        auto it = rect.find(key);
        return it == rect.end() ? std::nullopt : ReadVector2(*it);
    };
    Vector2 anchorMin = vector("anchorMin").value_or(node.AnchorMin());
    Vector2 anchorMax = vector("anchorMax").value_or(node.AnchorMax());
    node.SetAnchors(anchorMin, anchorMax);
    if (auto v = vector("pivot")) node.SetPivot(*v);
    if (auto v = vector("size")) node.SetSizeDelta(*v);
    if (auto v = vector("sizeDelta")) node.SetSizeDelta(*v);
    if (auto v = vector("anchoredPosition")) node.SetAnchoredPosition(*v);
    if (auto v = vector("offsetMin")) node.SetOffsetMin(*v);
    if (auto v = vector("offsetMax")) node.SetOffsetMax(*v);
    if (auto it = rect.find("scale"); it != rect.end())
        if (auto v = ReadVector3(*it)) node.SetLocalScale(*v);
    if (auto it = rect.find("rotation"); it != rect.end()) {
        if (it->is_number()) node.SetLocalEulerAngles({0, 0, it->get<float>()});
        else if (auto v = ReadVector3(*it)) node.SetLocalEulerAngles(*v);
    }
}

} // namespace Engine::Layouts
