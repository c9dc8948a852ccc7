/*
 * Arranges a node's children in two steps per axis: measuring stores the minimum, preferred and
 * flexible totals a parent may ask for, and arranging turns the size the node really got into
 * child rectangles. Horizontal measuring must come first, because it collects the children that
 * the later steps walk through. Widths are settled before heights are measured, which lets a grid
 * derive its rows from its real width. Changes to a group or fitter do not move anything at once;
 * they mark the node with LayoutRebuilder, which later calls back into these steps.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"
#include "platform/ui/LayoutRebuilder.h"

namespace Engine {
namespace {
// The chain stops at the first Register that answers false, so the names after it would then stay
// unregistered.
const bool registered = ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup") &&
                        ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup") &&
                        ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup") &&
                        ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");

float Component2(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// n / d rounded up; a count below one counts as one. Never overflows, as counts come from layouts.
int CeilDiv(int n, int d) {
    d = std::max(1, d);
    // Works from quotient and remainder: 7 children in rows of 3 give 2 with 1 left over, so 3
    // rows; no children give 0.
    return n / d + (n % d > 0 ? 1 : 0);
}

// How many cells fit side by side in `space`: at least one, and no more than the `n` children
// (all of them when a cell takes no room).
int CellsThatFit(float space, float cell, float spacing, int n) {
    float step = cell + spacing;
    // n cells have only n - 1 gaps, so one spacing is added to the space before dividing: 320
    // units with cells of 100 and gaps of 10 give 330 / 110 = 3 cells. The small 0.001 keeps float
    // rounding from dropping a cell that fits exactly.
    float fit = step > 0 ? std::floor((space + spacing + 0.001f) / step) : std::numeric_limits<float>::infinity();
    // Written as a negation so that NaN, which fails every comparison, also ends up as one cell.
    if (!(fit >= 1)) return 1;
    // The comparison is made in float, before the cast, so an infinite fit never reaches the
    // conversion to int. With no children the answer is still 1, which callers can divide by.
    return fit >= static_cast<float>(n) ? std::max(1, n) : static_cast<int>(fit);
}

} // namespace

// ---- LayoutGroup ---------------------------------------------------------------------------

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // The list is rebuilt on each horizontal measuring and kept for the vertical one and for both
    // arranging steps, so those must not run against a changed set of children.
    rectChildren_.clear();
    Node& node = GetNode();
    for (int i = 0; i < node.ChildCount(); ++i) {
        Node* child = node.GetChild(i);
        if (!child->ActiveInHierarchy()) continue;
        auto* element = child->GetComponent<LayoutElement>();
        // A disabled LayoutElement has no say: its ignoreLayout is disregarded and the child is
        // arranged like the others.
        if (element && element->IsActiveAndEnabled() && element->ignoreLayout) continue;
        rectChildren_.push_back(child);
    }
}

void LayoutGroup::SetDirty() {
    // IsDestroying is tested first, so the node is not consulted during teardown. An inactive
    // group needs no mark, since rebuilds skip inactive nodes and OnEnable marks it again.
    if (IsDestroying() || !GetNode().ActiveInHierarchy()) return;
    LayoutRebuilder::MarkLayoutForRebuild(GetNode());
}

// Stores what the getters report: index 0 holds widths, index 1 heights. All three totals of an
// axis are replaced together.
void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

// Answers 0, 0.5 or 1 for start, middle or end. TextAnchor is a 3 by 3 table read row by row, so
// MiddleRight (5) gives column 5 % 3 = 2, or 1.0 across, and row 5 / 3 = 1, or 0.5 down.
float LayoutGroup::AlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

float LayoutGroup::Size(int axis) const { return Component2(GetNode().GetRect().size(), axis); }

// Shares the free space by alignment. In a group 200 wide with padding 10 left and 20 right,
// content of 100 leaves a surplus of 70; centred, it starts at 10 + 35 = 45. When the content is
// too big the surplus is negative, and centred or end-aligned content starts before the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.Horizontal() : padding.Vertical());
    float surplus = Size(axis) - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

// Moves the child but keeps its present size, which is measured before the anchors change.
void LayoutGroup::SetChildAlongAxis(Node& child, int axis, float pos) const {
    SetChildAlongAxis(child, axis, pos, Component2(child.GetRect().size(), axis));
}

// Anchors the child's edge to the group's left (x) or top (y) edge, then places it `pos` in.
void LayoutGroup::SetChildAlongAxis(Node& child, int axis, float pos, float size) const {
    // Starts from the child's current values so that the other axis is written back as it was;
    // each call settles one axis.
    Vector2 anchorMin = child.AnchorMin(), anchorMax = child.AnchorMax();
    Vector2 sizeDelta = child.SizeDelta(), position = child.AnchoredPosition();
    if (axis == 0) {
        // With both anchors on the same point, sizeDelta is the size itself and no longer follows
        // the parent's size.
        anchorMin.x = anchorMax.x = 0;
        sizeDelta.x = size;
        // The anchored position refers to the pivot, not the edge: pos 10, size 100 and pivot 0.5
        // give 60.
        position.x = pos + size * child.Pivot().x;
    } else {
        anchorMin.y = anchorMax.y = 1;
        sizeDelta.y = size;
        // Here y grows upwards while pos counts down from the top, hence the signs: pos 10, size
        // 40 and pivot 0.5 give -10 - 20 = -30.
        position.y = -pos - size * (1 - child.Pivot().y);
    }
    child.SetAnchors(anchorMin, anchorMax);
    child.SetSizeDelta(sizeDelta);
    child.SetAnchoredPosition(position);
}

void LayoutGroup::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    if (const Json* v = in.Find("padding")) {
        // Fractions such as 1.5 are refused rather than cut off, since the padding is kept in
        // whole numbers.
        auto whole = [](const Json& n) { return n.is_number_integer(); };
        auto side = [&](const char* key) { return v->contains(key) ? (*v)[key].get<int>() : 0; };
        // Takes an array of exactly four integers or an object in which a side left out counts as
        // 0. One member that is not an integer rejects the whole value, and the padding then stays
        // as it was.
        if (v->is_array() && v->size() == 4 && std::all_of(v->begin(), v->end(), whole))
            padding = {(*v)[0].get<int>(), (*v)[1].get<int>(), (*v)[2].get<int>(), (*v)[3].get<int>()};
        else if (v->is_object() && std::all_of(v->begin(), v->end(), whole))
            padding = {side("left"), side("right"), side("top"), side("bottom")};
        else
            in.Reject("padding", *v, "[left, right, top, bottom]");
    }
    // The names follow the order of TextAnchor, whose numeric values AlignmentOnAxis calculates
    // with; keep the two lists in step.
    in.ReadEnum("childAlignment", childAlignment, {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                   "LowerLeft", "LowerCenter", "LowerRight"});
}

// ---- Horizontal and vertical ---------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::Deserialize(const Json& p) {
    LayoutGroup::Deserialize(p);
    LayoutProperties in(p, *this);
    in.Read("spacing", spacing);
    in.Read("childForceExpandWidth", childForceExpandWidth);
    in.Read("childForceExpandHeight", childForceExpandHeight);
    in.Read("childControlWidth", childControlWidth);
    in.Read("childControlHeight", childControlHeight);
    in.Read("reverseArrangement", reverseArrangement);
}

// An uncontrolled child reports its current size as both minimum and preferred, so it is neither
// squeezed nor stretched. Force expand raises the weight to at least 1, which earns the child a
// share of spare room, while a larger weight, say 3, is kept.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(const Node& child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
    if (!controlSize) {
        min = preferred = Component2(child.GetRect().size(), axis);
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.f);
}

// Measures one axis from the children's sizes. Along the stacking direction they add up; across it
// the largest one decides.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = axis == 0 ? padding.Horizontal() : padding.Vertical();
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis runs across the stack: a column (isVertical) on axis 0, or a row on axis
    // 1.
    bool alongOtherAxis = isVertical ^ (axis == 1);
    for (Node* child : rectChildren_) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            // Each child brings one spacing with it. Preferred widths of 50 and 70 with spacing 10
            // and padding 20 reach 20 + 60 + 80 = 160, and the correction after the loop makes it
            // 150.
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // Takes back the spacing after the last child. An empty group never added one, so its total
    // stays at the bare padding.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    // Preferred is never stored below the minimum, so the range that SetChildrenAlongAxis
    // interpolates over cannot be negative.
    SetLayoutInputForAxis(totalMin, std::max(totalMin, totalPreferred), totalFlexible, axis);
}

// Gives each child a slot on one axis. A controlled child is resized to its slot; an uncontrolled
// one keeps its size and is aligned inside it. Relies on the totals that CalcAlongAxis stored for
// the same axis.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = Size(axis);
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = AlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == 1);
    // Reversing a copy keeps rectChildren_ in node order; reversing the list itself would flip it
    // back on the second axis.
    std::vector<Node*> children = rectChildren_;
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    if (alongOtherAxis) {
        float inner = size - (axis == 0 ? padding.Horizontal() : padding.Vertical());
        for (Node* child : children) {
            float min, preferred, flexible;
            GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            float required = std::clamp(inner, min, flexible > 0 ? size : preferred);
            float start = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // A child of 100 in a slot of 180, centred, moves in by 80 * 0.5 = 40.
                float offsetInCell = (required - Component2(child->GetRect().size(), axis)) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float flexibleMultiplier = 0;
    float totalMin = axis == 0 ? MinWidth() : MinHeight();
    float totalPreferred = axis == 0 ? PreferredWidth() : PreferredHeight();
    float totalFlexible = axis == 0 ? FlexibleWidth() : FlexibleHeight();
    // The totals already contain the padding, so they are compared with the full size.
    float surplus = size - totalPreferred;
    if (surplus > 0) {
        // When no child wants spare room, the children move as one block to the alignment. The
        // padding is taken off here because GetStartOffset adds it again.
        if (totalFlexible == 0) pos = GetStartOffset(axis, totalPreferred - (axis == 0 ? padding.Horizontal() : padding.Vertical()));
        else if (totalFlexible > 0) flexibleMultiplier = surplus / totalFlexible;
    }
    float minMaxLerp = 0;
    // Says how far the group lies between its minimum and preferred size. With 100 and 200 and a
    // real size of 150 it is 0.5, so a child with minimum 40 and preferred 80 gets 60. Below the
    // minimum it stays 0 and the children run past the end. Equal totals are skipped to avoid
    // dividing by zero.
    if (totalMin != totalPreferred) minMaxLerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.f, 1.f);
    for (Node* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - Component2(child->GetRect().size(), axis)) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Advances by the slot, not by the child's own size, so an uncontrolled child keeps the
        // spare room around it.
        pos += childSize + spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // Must come before CalcAlongAxis, which loops over the children collected here.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

// ---- Grid ----------------------------------------------------------------------------------

void GridLayoutGroup::Deserialize(const Json& p) {
    // The base reads padding and alignment from the same properties; only the grid's own members
    // follow.
    LayoutGroup::Deserialize(p);
    LayoutProperties in(p, *this);
    in.Read("cellSize", cellSize);
    in.Read("spacing", spacing);
    in.ReadEnum("startCorner", startCorner, {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"});
    in.ReadEnum("startAxis", startAxis, {"Horizontal", "Vertical"});
    in.ReadEnum("constraint", constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
    // A count that was read is raised to at least 1, as a grid needs a row or column to fill.
    if (in.Read("constraintCount", constraintCount)) constraintCount = std::max(1, constraintCount);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int n = static_cast<int>(rectChildren_.size());
    int minColumns = 0, preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount;
    } else if (constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(n, constraintCount);
    } else {
        // Without a constraint the grid can shrink to one column but prefers a roughly square
        // shape: 10 children have a root of about 3.16, so 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    // Drops the gap after the last column: 3 columns of 100 with gaps of 10 and no padding make
    // 330 - 10 = 320.
    auto width = [&](int columns) { return padding.Horizontal() + (cellSize.x + spacing.x) * columns - spacing.x; };
    // A negative weight counts as no answer in LayoutUtility, so a grid asks for no share of spare
    // room.
    SetLayoutInputForAxis(width(minColumns), width(preferredColumns), -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int n = static_cast<int>(rectChildren_.size());
    int minRows = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = CeilDiv(n, constraintCount);
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = constraintCount;
    } else {
        // The width read here is already final, because horizontal arranging precedes vertical
        // measuring. With room for 3 columns, 7 children need 3 rows.
        minRows = CeilDiv(n, CellsThatFit(Size(0) - padding.Horizontal(), cellSize.x, spacing.x, n));
    }
    float height = padding.Vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(height, height, -1, 1);
}

// Axis 0 gives the children their cell size on both axes, so nested groups, which are arranged
// after their parent, already see their final width. Axis 1 then places them on both axes.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    int n = static_cast<int>(rectChildren_.size());
    if (axis == 0) {
        // Sizes only; the positions of both axes follow once the height is known.
        for (Node* child : rectChildren_) {
            SetChildAlongAxis(*child, 0, 0, cellSize.x);
            SetChildAlongAxis(*child, 1, 0, cellSize.y);
        }
        return;
    }
    float width = Size(0), height = Size(1);
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = std::max(1, constraintCount);
        cellsY = std::max(1, CeilDiv(n, cellsX));
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = std::max(1, constraintCount);
        cellsX = std::max(1, CeilDiv(n, cellsY));
    } else {
        cellsX = CellsThatFit(width - padding.Horizontal(), cellSize.x, spacing.x, n);
        cellsY = CellsThatFit(height - padding.Vertical(), cellSize.y, spacing.y, n);
    }
    // Splits the corner into two flags: odd values start at the right, values from 2 up start at
    // the bottom.
    int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // The block to align covers only cells in use: 2 children in a grid fixed at 3 columns
        // make a block 2 wide, and that is what gets centred.
        actualX = std::clamp(cellsX, 1, std::max(1, n));
        actualY = std::clamp(cellsY, 1, std::max(1, CeilDiv(n, perMainAxis)));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, std::max(1, n));
        actualX = std::clamp(cellsX, 1, std::max(1, CeilDiv(n, perMainAxis)));
    }
    Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        // Fills along the start axis first: with 3 per row, child 3 lands at x 0, y 1.
        int x = startAxis == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int y = startAxis == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
        // Mirrors within the used columns, so starting from the right with 3 columns turns x 0
        // into 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(*rectChildren_[i], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
        SetChildAlongAxis(*rectChildren_[i], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

// ---- ContentSizeFitter ---------------------------------------------------------------------

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    Node& node = GetNode();
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(node, axis) : LayoutUtility::GetPreferredSize(node, axis);
    node.SetSizeWithCurrentAnchors(axis, size);
}

void ContentSizeFitter::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    in.ReadEnum("horizontalFit", horizontalFit, {"Unconstrained", "MinSize", "PreferredSize"});
    in.ReadEnum("verticalFit", verticalFit, {"Unconstrained", "MinSize", "PreferredSize"});
}

void ContentSizeFitter::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(GetNode()); }
// A size change made by Fit during a rebuild cannot queue the node again, because marks are
// ignored until the rebuild ends.
void ContentSizeFitter::OnRectTransformDimensionsChange() { LayoutRebuilder::MarkLayoutForRebuild(GetNode()); }

} // namespace Engine
