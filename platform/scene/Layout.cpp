/*
 * Turns layout JSON into live node trees and reads the values found in it. Instantiating takes two
 * passes and a switch: the whole tree is built inactive while its components are queued, each
 * queued component then reads its properties, and only then is the root activated so callbacks can
 * run. Cloning goes through the same path, starting from the JSON a node remembers as its source.
 * The readers answer nothing for a value of the wrong shape, leaving the caller to log it or keep
 * what it had.
 */
#include "platform/scene/Layout.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneGraph.h"

namespace Engine::Layouts {
namespace {

// A component waiting for the second pass. The reference is weak because reading one component's
// properties may destroy another; `properties` points into the layout document, which must outlive
// the pass.
struct PendingComponent {
    WeakRef<Component> component;
    const Json* properties;
};

// Recurses depth first and queues a node's components before its children's, so parents read their
// properties before their descendants do.
Node* Build(const std::shared_ptr<const Json>& document, const Json& json, Node* parent, Scene* scene,
            const std::string& layout, std::vector<PendingComponent>& pending) {
    std::string name = "Node";
    auto nameIt = json.find("name");
    if (nameIt != json.end() && nameIt->is_string()) name = nameIt->get<std::string>();
    Node* node = parent ? Node::Create(name, parent) : Node::Create(name, *scene);
    // `json` lies inside `document`, so the two are recorded together for Clone to read later.
    node->SetSource({document, &json, layout});
    // Built inactive so nothing awakes before the whole tree has its properties.
    node->SetActive(false);
    // Named only when something is logged: building a path for every node costs a page open.
    auto owner = [node] { return "node " + NodePath(*node); };
    if (nameIt != json.end() && !nameIt->is_string()) LogBadMember(owner(), "name", *nameIt, "a text");
    // Only checked here. The value is applied by whoever called Build, once the subtree is
    // complete.
    if (auto it = json.find("active"); it != json.end() && !it->is_boolean()) LogBadMember(owner(), "active", *it, "true or false");
    if (auto it = json.find("layer"); it != json.end()) {
        // The range is tested on 64 bits before narrowing to int: 4294967297 read directly as an
        // int would pass as layer 1.
        if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() < 32) node->SetLayer(it->get<int>());
        else LogBadMember(owner(), "layer", *it, "a layer 0..31");
    }
    if (auto it = json.find("rect"); it != json.end()) {
        if (it->is_object()) ReadRect(*node, *it);
        else LogBadMember(owner(), "rect", *it, "an object");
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
            // Only a literal false deactivates; a missing member, null or 0 leaves the child
            // active.
            bool active = !child.contains("active") || child["active"] != false;
            // This sets just the child's own flag. Its ancestors are still inactive, so no Awake
            // runs yet.
            built->SetActive(active);
        }
    return node;
}

} // namespace

// A parent decides where the tree goes; `scene` matters only without one, and the active scene is
// used when both are null. Answers null when `json` is not an object or when the root does not
// survive its own activation.
Node* Instantiate(const std::shared_ptr<const Json>& document, const Json& json, Node* parent,
                  const std::string& layoutName, Scene* scene) {
    if (!json.is_object()) {
        LogWarning(layoutName, "a layout node must be a JSON object");
        return nullptr;
    }
    auto& graph = SceneGraph::Current();
    if (!parent && !scene) scene = &graph.ActiveScene();
    Node* root = nullptr;
    {
        // Everything logged while the tree is built and read names this layout.
        struct NameScope {
            SceneGraph& graph;
            std::string previous;
            // Restoring in a destructor covers exceptions too, and lets a layout instantiated from
            // within Deserialize hand the name back to the outer one.
            ~NameScope() { graph.SetCurrentLayoutName(previous); }
        } scope{graph, graph.CurrentLayoutName()};
        graph.SetCurrentLayoutName(layoutName);
        std::vector<PendingComponent> pending;
        root = Build(document, json, parent, scene, layoutName, pending);
        for (auto& p : pending) {
            Component* c = p.component.Get();
            if (!c) continue;
            // A component whose properties throw is logged and stays in the tree, and the rest are
            // still read.
            try {
                c->Deserialize(*p.properties);
            } catch (const std::exception& e) {
                LogWarning(layoutName, "bad properties of " + c->TypeName() + " on " + NodePath(c->GetNode()) + ": " + e.what());
            }
        }
    }
    // Activation runs Awake and OnEnable, which may destroy the root, so the result is taken from
    // the weak reference and not from `root`.
    WeakRef<Node> rootRef(root);
    if (rootRef) root->SetActive(!json.contains("active") || json["active"] != false);
    return rootRef.Get();
}

// Rebuilds from the layout's JSON, not from the live tree: only the root's name, rectangle, scale,
// rotation and active state are taken from the original as it is now. Changes made since to its
// components or children are not carried over.
Node* Clone(const Node& original, Node* parent) {
    const auto& source = original.Source();
    if (!source.node) {
        Debug::LogError("Cannot clone " + NodePath(original) + ": it was not made from a layout");
        return nullptr;
    }
    // Built inactive, placed like the original, then given the original's active state.
    Json copy = *source.node;
    // Keeps Instantiate from activating the clone, so its callbacks first run after it has been
    // placed.
    copy["active"] = false;
    auto document = std::make_shared<const Json>(std::move(copy));
    Node* clone = Instantiate(document, *document, parent, source.name, parent ? nullptr : original.GetScene());
    if (!clone) return nullptr;
    // Points the clone's root back at the unedited JSON, since the copy says inactive.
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

// Takes [x, y], an object with x and y, or one number for both: 2 gives (2, 2).
std::optional<Vector2> ReadVector2(const Json& v) {
    if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number())
        return Vector2{v[0].get<float>(), v[1].get<float>()};
    if (v.is_object() && v.contains("x") && v.contains("y") && v["x"].is_number() && v["y"].is_number())
        return Vector2{v["x"].get<float>(), v["y"].get<float>()};
    if (v.is_number()) return Vector2{v.get<float>(), v.get<float>()};
    return std::nullopt;
}

std::optional<Vector3> ReadVector3(const Json& v) {
    if (v.is_array() && v.size() >= 3 && v[0].is_number() && v[1].is_number() && v[2].is_number())
        return Vector3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    // Tested before ReadVector2, which also accepts a number: 2 must give (2, 2, 2), not (2, 2,
    // 1).
    if (v.is_number()) return Vector3{v.get<float>(), v.get<float>(), v.get<float>()};
    // Two components leave z at 1, the neutral value for a scale.
    if (auto xy = ReadVector2(v)) return Vector3{xy->x, xy->y, 1};
    return std::nullopt;
}

// Takes hex text or three or four numbers. Alpha defaults to 1, so [1, 0.5, 0] gives (1, 0.5, 0,
// 1); numbers are not clamped here.
std::optional<Color> ReadColor(const Json& v) {
    if (v.is_string()) return Color::FromHex(v.get<std::string>());
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        for (auto& c : v)
            if (!c.is_number()) return std::nullopt;
        return Color{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.f};
    }
    return std::nullopt;
}

// A value's position in `names` is its number, so the list must follow the enum's order. With
// three names, the second name and 1 both give 1, while 3 gives nothing. Names match
// case-sensitively.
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

// Relies on the name Instantiate sets while it builds and reads a tree.
void LogWarning(const std::string& message) { LogWarning(SceneGraph::Current().CurrentLayoutName(), message); }

// Applies members in this fixed order, whatever their order in the JSON. An absent or malformed
// member leaves the node's value alone.
void ReadRect(Node& node, const Json& rect) {
    auto owner = [&node] { return "rect of " + NodePath(node); };
    auto vector = [&](const char* key) -> std::optional<Vector2> {
        auto it = rect.find(key);
        if (it == rect.end()) return std::nullopt;
        auto v = ReadVector2(*it);
        if (!v) LogBadMember(owner(), key, *it, "a vector [x, y]");
        return v;
    };
    Vector2 anchorMin = vector("anchorMin").value_or(node.AnchorMin());
    Vector2 anchorMax = vector("anchorMax").value_or(node.AnchorMax());
    node.SetAnchors(anchorMin, anchorMax);
    if (auto v = vector("pivot")) node.SetPivot(*v);
    if (auto v = vector("size")) node.SetSizeDelta(*v);
    // Sets the same property as "size", and wins when both are given.
    if (auto v = vector("sizeDelta")) node.SetSizeDelta(*v);
    if (auto v = vector("anchoredPosition")) node.SetAnchoredPosition(*v);
    if (auto v = vector("offsetMin")) node.SetOffsetMin(*v);
    if (auto v = vector("offsetMax")) node.SetOffsetMax(*v);
    if (auto it = rect.find("scale"); it != rect.end()) {
        if (auto v = ReadVector3(*it)) node.SetLocalScale(*v);
        else LogBadMember(owner(), "scale", *it, "a vector [x, y, z]");
    }
    if (auto it = rect.find("rotation"); it != rect.end()) {
        // A lone number turns about z: 90 gives (0, 0, 90), where ReadVector3 would spread it over
        // all three axes.
        if (it->is_number()) node.SetLocalEulerAngles({0, 0, it->get<float>()});
        else if (auto v = ReadVector3(*it)) node.SetLocalEulerAngles(*v);
        else LogBadMember(owner(), "rotation", *it, "degrees or [x, y, z]");
    }
}

} // namespace Engine::Layouts
