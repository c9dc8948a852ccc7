/*
 * Loads a built-in resource and lets the settings object fill itself from the asset's JSON,
 * turning failure into false.
 */
#include "framework/core/SettingsBase.h"

#include "framework/core/ODebug.h"
#include "platform/assets/Resources.h"
#include "platform/json/Json.h"

namespace OFramework {

bool SettingsBase::Load(const std::string& path, SettingsBase& settings) {
    auto asset = Engine::Resources::Load<Engine::TextAsset>(path);
    if (!asset) return false;
    // Stays the logged reason when Data() is null and ReadFields never runs.
    std::string error = "the asset is not JSON";
    if (asset->Data() && settings.ReadFields(*asset->Data(), error)) return true;
    ODebug::LogError("Settings asset {0} is not readable: {1}", path, error);
    return false;
}

} // namespace OFramework
