#pragma once
// Layout rebuilds. A change that affects the layout (a child added or shown, a text or sprite
// changed, a rectangle resized) marks the outermost layout group above it dirty; dirty layouts
// rebuild once per frame at LoopOrder::Layout, or at once with ForceRebuildImmediate. A rebuild
// asks the elements for their sizes deepest first, then sets the rectangles from the top down,
// horizontally first, then vertically (so heights can follow wrapped widths).
#include "platform/scene/Node.h"

namespace Engine {

class LayoutRebuilder {
public:
    static void MarkLayoutForRebuild(Node& node);
    static void ForceRebuildImmediate(Node& node);
    // Rebuilds every dirty layout now (the frame loop does this at LoopOrder::Layout).
    static void RebuildDirty();
};

class LayoutUtility {
public:
    // The size the layout elements on a node ask for along an axis (0 = width, 1 = height).
    static float GetMinSize(const Node& node, int axis);
    static float GetPreferredSize(const Node& node, int axis);
    static float GetFlexibleSize(const Node& node, int axis);
};

} // namespace Engine
