/*
 * Declares groups that play two parts: as layout elements they report the size their content
 * needs, and as controllers they place their children once their own size is known. The base class
 * holds the collected children and the totals per axis, while the derived classes differ in how
 * they measure and place. Call the horizontal measuring before the vertical one, and measure an
 * axis before arranging it. The fitter only sets its own node's size, using what the elements
 * there report.
 */
#pragma once
// Layout groups arrange their active children: in a row, in a column, or in a grid of fixed
// cells; a content size fitter sizes its own node to what its content asks for.
#include <vector>

#include "platform/scene/Math.h"
#include "platform/ui/LayoutElement.h"

namespace Engine {

class Node;

// Deserialize fills this by position, so the order left, right, top, bottom matters.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
};

// The order matters: three columns per row, top row first, which lets the alignment be calculated
// from the value.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Being an element as well as a controller is what makes nesting work: an outer group asks an
// inner one for its totals like it asks a graphic.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void CalculateLayoutInputHorizontal() override;
    // The getters return the results of the last measuring; before the first one they answer 0.
    float MinWidth() const override { return totalMin_[0]; }
    float PreferredWidth() const override { return totalPreferred_[0]; }
    float FlexibleWidth() const override { return totalFlexible_[0]; }
    float MinHeight() const override { return totalMin_[1]; }
    float PreferredHeight() const override { return totalPreferred_[1]; }
    float FlexibleHeight() const override { return totalFlexible_[1]; }

    void Deserialize(const Json& properties) override;
    // Arranging an outer group may resize this one, but marks made during a rebuild are dropped,
    // so this does not start an endless round.
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    void OnTransformChildrenChanged() override { SetDirty(); }

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void SetDirty();
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float AlignmentOnAxis(int axis) const;
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float Size(int axis) const;
    // Places a child along an axis from the group's upper-left corner (its anchors move there).
    void SetChildAlongAxis(Node& child, int axis, float pos) const;
    void SetChildAlongAxis(Node& child, int axis, float pos, float size) const;

    // Pointers that own nothing, refreshed by the horizontal measuring. Use them within a rebuild,
    // not across changes to the children.
    std::vector<Node*> rectChildren_;

private:
    float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
};

// Rows and columns share this code; isVertical names the stacking direction and axis the one being
// worked on.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    // With the defaults, expanding on and control off, spare room is spread between the children
    // without resizing them.
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool childControlWidth = false, childControlHeight = false;
    bool reverseArrangement = false;

    void Deserialize(const Json& properties) override;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(const Node& child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                       float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    // Does not collect the children again but uses the list from the horizontal step.
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

// Gives each cell the same size whatever the children ask for; their own minimum and preferred
// sizes are not consulted.
class GridLayoutGroup : public LayoutGroup {
public:
    // The order is used in arithmetic: value % 2 tells right from left, value / 2 lower from
    // upper.
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    // Number of columns or rows for the two fixed constraints; a flexible grid ignores it.
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }
    void Deserialize(const Json& properties) override;

private:
    void SetCellsAlongAxis(int axis);
};

// As a self controller it runs before the other controllers on its node, so a group beside it
// arranges its children in the fitted size.
class ContentSizeFitter : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    void Deserialize(const Json& properties) override;
    void OnRectTransformDimensionsChange() override;

protected:
    void OnEnable() override;

private:
    void Fit(int axis);
};

} // namespace Engine
