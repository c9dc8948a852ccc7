/*
 * Connects a clip's curves to the nodes and properties they drive. A registry maps property names
 * to a setter and an optional test of whether a node qualifies. The ClipBinding constructor
 * resolves each curve's path and property once and logs those that don't fit; Sample then
 * evaluates the whole clip and passes each resolved target its value. Adding an animatable
 * property takes only a Register call, with no change to the binding.
 */
#include "platform/anim/ClipBinding.h"

#include <map>

#include "platform/runtime/Log.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Engine {
namespace {

std::map<std::string, ClipProperty, std::less<>>& Registry() {
    // Built on first use, so properties can be registered from static initialisers in any source
    // file.
    static std::map<std::string, ClipProperty, std::less<>> registry;
    return registry;
}

float& Axis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float& Axis(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float& Channel(Color& c, int channel) { return channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a; }

template <class T>
bool Has(const Node& node) {
    return node.GetComponent<T>() != nullptr;
}

// "name.x", "name.y" (and "name.z"): one axis of a vector property of the node.
template <class V>
void RegisterAxes(const std::string& name, V (Node::*get)() const, void (Node::*set)(V), int axes) {
    static const char* const suffixes[] = {".x", ".y", ".z"};
    for (int axis = 0; axis < axes; ++axis) {
        // A null test means that each node qualifies, as these properties belong to Node itself.
        ClipProperties::Register(name + suffixes[axis], {nullptr, [get, set, axis](Node& node, float value) {
                                                             // The node takes only whole vectors, so the others
                                                             // axes are read back and kept: with a scale of (1,
                                                             // 1, 1), a "localScale.x" value of 1.1 sets (1.1, 1,
                                                             // 1).
                                                             V v = (node.*get)();
                                                             Axis(v, axis) = value;
                                                             (node.*set)(v);
                                                         }});
    }
}

const bool registered = [] {
    RegisterAxes<Vector3>("localPosition", &Node::LocalPosition, &Node::SetLocalPosition, 3);
    RegisterAxes<Vector2>("anchoredPosition", &Node::AnchoredPosition, &Node::SetAnchoredPosition, 2);
    RegisterAxes<Vector2>("sizeDelta", &Node::SizeDelta, &Node::SetSizeDelta, 2);
    RegisterAxes<Vector3>("localScale", &Node::LocalScale, &Node::SetLocalScale, 3);
    RegisterAxes<Vector3>("localEulerAngles", &Node::LocalEulerAngles, &Node::SetLocalEulerAngles, 3);
    // Curves carry floats, so a threshold makes the switch. A linear curve from 0 to 1 activates
    // the node just past the halfway point; exactly 0.5 is still inactive.
    ClipProperties::Register("active", {nullptr, [](Node& node, float value) { node.SetActive(value > 0.5f); }});
    ClipProperties::Register("alpha", {Has<CanvasGroup>, [](Node& node, float value) {
                                           // The component is fetched on each sample, as it may
                                           // have been removed since the binding tested for it.
                                           if (auto* group = node.GetComponent<CanvasGroup>()) group->alpha = value;
                                       }});
    static const char* const channels[] = {"color.r", "color.g", "color.b", "color.a"};
    for (int channel = 0; channel < 4; ++channel) {
        ClipProperties::Register(channels[channel], {Has<Graphic>, [channel](Node& node, float value) {
                                                         if (auto* graphic = node.GetComponent<Graphic>()) {
                                                             // Each channel is its own curve, so the current
                                                             // colour is read first to keep the other three.
                                                             Color c = graphic->GetColor();
                                                             Channel(c, channel) = value;
                                                             graphic->SetColor(c);
                                                         }
                                                     }});
    }
    return true;
}();

} // namespace

bool ClipProperties::Register(const std::string& name, ClipProperty property) {
    // Bindings hold pointers to these entries. std::map keeps an entry's address when others are
    // added, and registering a name again assigns in place, so existing bindings pick up the new
    // setter.
    Registry()[name] = std::move(property);
    return true;
}

const ClipProperty* ClipProperties::Find(std::string_view name) {
    (void)registered;
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

ClipBinding::ClipBinding(Node& root, std::shared_ptr<const AnimationClip> clip) : clip_(std::move(clip)) {
    // A null clip makes a binding without targets, which Sample ignores.
    if (!clip_) return;
    // The curve index is stored with each target because skipped curves leave gaps: if the second
    // of three is skipped, the targets hold 0 and 2, matching the slots in values_.
    for (size_t i = 0; i < clip_->curves.size(); ++i) {
        const ClipCurve& curve = clip_->curves[i];
        const std::string where = "Animation clip " + clip_->name + " on " + NodePath(root) + ": ";
        // The path is resolved only here, so a node that appears under it later is not animated by
        // this binding.
        Node* node = root.Find(curve.path);
        const ClipProperty* property = ClipProperties::Find(curve.property);
        if (!node)
            Debug::LogWarning(where + "no element \"" + curve.path + "\"");
        else if (!property)
            Debug::LogWarning(where + "unknown property " + curve.property);
        else if (property->accepts && !property->accepts(*node))
            Debug::LogWarning(where + "\"" + curve.path + "\" has nothing for " + curve.property);
        else
            targets_.push_back({WeakRef<Node>(node), property, i});
    }
}

void ClipBinding::Sample(double time) {
    if (!clip_) return;
    clip_->Sample(time, values_);
    // Targets are set in curve order, so if two curves drive the same property of a node, the
    // later one wins. A target whose weak reference no longer yields a node is passed over.
    for (const Target& target : targets_)
        if (Node* node = target.node.Get()) target.property->set(*node, values_[target.curve]);
}

} // namespace Engine
