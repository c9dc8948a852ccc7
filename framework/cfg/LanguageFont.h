#pragma once
// Swaps a text's font for the language's: the first font in "<localFontsLoadPath>/<Language>"
// (a resource folder), with the font material of the same folder whose name ends in the text's
// own material suffix ("WenQuanYi - Outline" → "Outline"). Font materials are data files named
// "<font> - <suffix>.mat.json"; one without the " - " part is the fallback for any suffix.
// The engine's text has no material or weight of its own, so the component keeps the material
// it chose and the weight for the renderer (AppliedMaterial, fontWeight).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/cfg/LanguageObserver.h"
#include "platform/assets/Asset.h"
#include "platform/scene/Object.h"

namespace Engine {
class RichText;
}

namespace OFramework::Cfg {

class LanguageFont : public LanguageObserver {
public:
    static constexpr const char* FontMaterialSplit = " - ";

    Engine::WeakRef<Engine::RichText> tmpText;
    int fontWeight = 400;
    // The text's material name, as the layout gives it ("fontMaterial").
    std::string fontMaterial;

    // The language's font (cached for one language at a time); logs "No Such Language Font".
    static std::shared_ptr<Engine::FontAsset> GetLanguageFont(SystemLanguage language);
    // The material registered under `materialName`, else the fallback; null when there is none.
    static std::shared_ptr<Engine::TextAsset> GetLanguageMaterial(const std::string& materialName);

    const std::string& FontMaterialName() const { return _fontMaterialName; }
    const std::shared_ptr<Engine::TextAsset>& AppliedMaterial() const { return appliedMaterial_; }

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnObserverAwake() override;
    void OnLanguageChanged(SystemLanguage language) override;

private:
    std::string _fontMaterialName;
    std::shared_ptr<Engine::TextAsset> appliedMaterial_;
};

} // namespace OFramework::Cfg
