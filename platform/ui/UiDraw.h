#pragma once
// The UI in drawing order: every graphic the renderer draws, bottom first, with what the canvas
// groups and rect masks above it make of it. The pointer hits the same list top first.
#include <vector>

#include "platform/scene/Math.h"

namespace Engine {

class Canvas;
class Graphic;

struct DrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the canvas it draws with (the root or an overriding canvas)
    float alpha = 1;           // the canvas groups' combined alpha
    bool blocksRaycasts = true;
    bool raycastable = false;  // its canvas has a graphic raycaster
    bool clipped = false;      // a rect mask above it clips it to `clip` (screen space)
    Rect clip;
};

// Canvases by sorting order (ties in hierarchy order), each one's graphics in hierarchy order.
std::vector<DrawItem> CollectDrawList();

} // namespace Engine
