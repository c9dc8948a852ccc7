#pragma once
#include <string>

#include "framework/core/SettingsBase.h"
#include "platform/scene/Math.h"
#include "platform/ui/Camera.h"

namespace OFramework::Page {

// The page system's canvases and UI camera.
class PageSettings : public SettingsBase {
public:
    static constexpr std::string_view kClassName = "PageSettings";

    // Reference resolution of every canvas.
    Engine::Vector2 targetScreenSize{720, 1280};
    // Close the pages that ask for it when a scene unloads.
    bool isClearUIOnSceneUnload = true;
    // Drawing-order distance between layers.
    int orderSpace = 200;
    int cameraDepth = 1;
    Engine::CameraClearFlags cameraClearFlags = Engine::CameraClearFlags::Depth;
    // Put all UI on uiLayer and let the camera draw only cameraCullingMask.
    bool isUICameraTargetLayerMask = false;
    bool orthographic = false;
    int cameraCullingMask = 32;
    int uiLayer = 5;

    std::string ClassName() const override { return std::string(kClassName); }
    std::string SettingsName() const override { return "页面设置"; }
    int PriotyInWindow() const override { return 5; }
    bool ReadFields(const nlohmann::ordered_json& data, std::string& error) override;
};

} // namespace OFramework::Page
