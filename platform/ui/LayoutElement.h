#pragma once
// What layout groups and size fitters ask of the elements they arrange, and the controllers
// they are. Sizes follow the engine's rules: a minimum, a preferred size and a flexible weight
// (negative = none) per axis; a LayoutElement component overrides what the graphics report.
#include "platform/scene/Component.h"

namespace Engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Called deepest first before sizes are read, horizontal then vertical.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return 0; }
    virtual float PreferredWidth() const { return 0; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return 0; }
    virtual float PreferredHeight() const { return 0; }
    virtual float FlexibleHeight() const { return -1; }
    // Among elements on one node, the highest priority that answers (>= 0) wins.
    virtual int LayoutPriority() const { return 0; }
};

// Sets the rectangles of its node's children (layout groups).
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Sets its own node's rectangle (content size fitters); runs before the node's other controllers.
class ILayoutSelfController : public ILayoutController {};

class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;

    float MinWidth() const override { return minWidth; }
    float PreferredWidth() const override { return preferredWidth; }
    float FlexibleWidth() const override { return flexibleWidth; }
    float MinHeight() const override { return minHeight; }
    float PreferredHeight() const override { return preferredHeight; }
    float FlexibleHeight() const override { return flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
    void Deserialize(const Json& properties) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
