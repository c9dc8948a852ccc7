#pragma once
// A clip bound to a node tree: each curve's element found by its child path and its property
// by name, once, so sampling only sets values.
//
// Properties a curve may name (ClipProperties::Register adds more):
//   localPosition.x/.y/.z  anchoredPosition.x/.y  sizeDelta.x/.y  localScale.x/.y/.z
//   localEulerAngles.x/.y/.z  active (a value above 0.5 activates)
//   alpha (the element's canvas group)  color.r/.g/.b/.a (the element's graphic)
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/scene/Object.h"

namespace Engine {

class Node;

struct ClipProperty {
    // Whether an element can take the property (has the component it drives); null: any.
    std::function<bool(const Node&)> accepts;
    std::function<void(Node&, float)> set;
};

class ClipProperties {
public:
    // Registers (or replaces) what a property name drives; usually from a static registrar.
    static bool Register(const std::string& name, ClipProperty property);
    static const ClipProperty* Find(std::string_view name);
};

class ClipBinding {
public:
    // Curves whose element or property is missing are logged and left out.
    ClipBinding(Node& root, std::shared_ptr<const AnimationClip> clip);

    const std::shared_ptr<const AnimationClip>& Clip() const { return clip_; }
    // Shows the clip after playing for `time` seconds. Elements destroyed since are skipped.
    void Sample(double time);

private:
    struct Target {
        WeakRef<Node> node;
        const ClipProperty* property;
        size_t curve;
    };
    std::shared_ptr<const AnimationClip> clip_;
    std::vector<Target> targets_;
    std::vector<float> values_;
};

} // namespace Engine
