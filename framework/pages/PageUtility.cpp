/*
 * Builds the canvas object for a page layer, with its draw order and scaling taken from the page
 * settings.
 */
#include "framework/pages/PageUtility.h"

#include <stdexcept>

#include "framework/pages/PageSettings.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"

namespace OFramework::Page {

std::string PageUtility::GetCanvasName(E_PageLayer layer) { return "Canvas_" + PageLayerName(layer); }

Engine::Canvas* PageUtility::CreateCanvas(E_PageLayer layer, const PageSettings* settings) {
    // Checked before the node is created, so a call without settings leaves no half-built object
    // in the scene.
    if (!settings) throw std::runtime_error("Not Init");
    auto* node = Engine::Node::Create(GetCanvasName(layer));
    auto* canvas = node->AddComponent<Engine::Canvas>();
    canvas->renderMode = Engine::RenderMode::ScreenSpaceCamera;
    canvas->pixelPerfect = false;
    // With an orderSpace of 100, a layer whose value is 3 sorts at 300, and 301 to 399 stay free
    // below the next layer.
    canvas->SetSortingOrder(settings->orderSpace * static_cast<int>(layer));
    auto* scaler = node->AddComponent<Engine::CanvasScaler>();
    scaler->uiScaleMode = Engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = settings->targetScreenSize;
    scaler->screenMatchMode = Engine::ScreenMatchMode::Expand;
    node->AddComponent<Engine::GraphicRaycaster>();
    return canvas;
}

} // namespace OFramework::Page
