#pragma once
#include <string>

#include "framework/pages/E_PageLayer.h"

namespace Engine {
class Canvas;
}

namespace OFramework::Page {

class PageSettings;

class PageUtility {
public:
    // "Canvas_" + the layer's name: Canvas_Popup.
    static std::string GetCanvasName(E_PageLayer layer);
    // A new root object with a camera-rendered canvas drawing at orderSpace × layer, a scaler to
    // the reference resolution (expand) and a raycaster. Throws "Not Init" without settings.
    static Engine::Canvas* CreateCanvas(E_PageLayer layer, const PageSettings* settings);
};

} // namespace OFramework::Page
