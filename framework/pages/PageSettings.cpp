/*
 * Reads the page settings from JSON. The listed fields go through the generated reader, while
 * targetScreenSize is read by hand because it has two accepted forms.
 */
#include "framework/pages/PageSettings.h"

#include "framework/core/ODebug.h"
#include "platform/json/Json.h"
#include "platform/scene/Layout.h"

namespace OFramework::Page {

STAR_JSON_FIELDS_NON_INTRUSIVE(PageSettings, isClearUIOnSceneUnload, orderSpace, cameraDepth, cameraClearFlags,
                               isUICameraTargetLayerMask, orthographic, cameraCullingMask, uiLayer)

// The screen size is written {"x": 720, "y": 1280} (or [720, 1280]).
bool PageSettings::ReadFields(const Engine::Json& data, std::string& error) {
    // A failure here fails the whole read, with the reason in `error`.
    if (!Engine::FromJson(data, *this, &error)) return false;
    if (auto size = data.find("targetScreenSize"); size != data.end()) {
        // A malformed size only logs a warning and keeps the current value.
        if (auto read = Engine::Layouts::ReadVector2(*size)) targetScreenSize = *read;
        else ODebug::LogWarning("Settings asset PageSettings: targetScreenSize is not a vector; it stays {0} x {1}",
                                targetScreenSize.x, targetScreenSize.y);
    }
    return true;
}

} // namespace OFramework::Page
