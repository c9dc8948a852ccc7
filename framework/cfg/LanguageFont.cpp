/*
 * Chooses the font and font material for a language and puts them on a text component. When the
 * language changes, OnLanguageChanged has GetLanguageFont load the language's resource folder into
 * a cache that the components share, and GetLanguageMaterial then reads from that same cache, so
 * the font must be fetched first. The material suffix is cut from the layout's material name at
 * awake, so Deserialize has to run before that.
 */
#include "framework/cfg/LanguageFont.h"

#include <nlohmann/json.hpp>

#include "framework/cfg/CfgManager.h"
#include "framework/core/ODebug.h"
#include "framework/res/ResManagerBase.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"
#include "platform/ui/RichText.h"

namespace OFramework::Cfg {
namespace {

const bool registered = Engine::ComponentRegistry::Register<LanguageFont>("OFramework.Cfg.LanguageFont");

constexpr std::string_view kMaterialSuffix = ".mat.json";

// Shared by every LanguageFont of the running engine.
struct FontCache {
    std::optional<SystemLanguage> _fontLanguage;
    std::shared_ptr<Engine::FontAsset> _font;
    std::map<std::string, std::shared_ptr<Engine::TextAsset>> _fontMaterials;
};
FontCache& Cache() { return Engine::Runtime::Current().Service<FontCache>(); }

// The part after " - " ("Outline" of "WenQuanYi - Outline"), or nothing.
std::optional<std::string> SecondPart(const std::string& name) {
    auto split = name.find(LanguageFont::FontMaterialSplit);
    if (split == std::string::npos) return std::nullopt;
    std::string rest = name.substr(split + std::string_view(LanguageFont::FontMaterialSplit).size());
    // Cuts at a second separator too: "A - B - C" gives "B". Without one, find returns npos and
    // the whole rest is kept.
    return rest.substr(0, rest.find(LanguageFont::FontMaterialSplit));
}

bool IsMaterial(const Engine::Asset& asset) { return asset.FilePath().ends_with(kMaterialSuffix); }

} // namespace

std::shared_ptr<Engine::FontAsset> LanguageFont::GetLanguageFont(SystemLanguage language) {
    auto& cache = Cache();
    // Switching back to an earlier language loads its folder again, since one language is held at
    // a time.
    if (cache._fontLanguage == language && cache._font) return cache._font;
    cache._fontLanguage = language;
    std::string folder = CfgManager::Require().Settings().localFontsLoadPath + "/" + LanguageName(language);
    auto& resources = Res::ResManagerBase::Require();
    if (auto fonts = resources.LoadAllSync<Engine::FontAsset>(folder); !fonts.empty()) cache._font = fonts.front();
    // Materials of the previous language must go, or a suffix missing in the new folder would
    // still find the old one.
    cache._fontMaterials.clear();
    // Materials without a suffix share the empty key, and of two with the same key the later one
    // wins.
    for (auto& material : resources.LoadAllSync<Engine::TextAsset>(folder))
        if (IsMaterial(*material)) cache._fontMaterials[SecondPart(material->Name()).value_or("")] = material;
    if (!cache._font) ODebug::LogError("No Such Language Font");
    return cache._font;
}

std::shared_ptr<Engine::TextAsset> LanguageFont::GetLanguageMaterial(const std::string& materialName) {
    auto& materials = Cache()._fontMaterials;
    if (auto it = materials.find(materialName); it != materials.end()) return it->second;
    auto fallback = materials.find("");
    return fallback == materials.end() ? nullptr : fallback->second;
}

void LanguageFont::Deserialize(const Engine::Json& properties) {
    Engine::LayoutProperties in(properties, *this);
    in.Read("fontWeight", fontWeight);
    in.Read("fontMaterial", fontMaterial);
}

void LanguageFont::OnObserverAwake() {
    tmpText = GetComponent<Engine::RichText>();
    // With no separator in the name the suffix stays empty, which looks up the fallback material
    // directly.
    if (auto suffix = SecondPart(fontMaterial)) _fontMaterialName = *suffix;
}

void LanguageFont::OnLanguageChanged(SystemLanguage language) {
    auto font = GetLanguageFont(language);
    // With no font or no text component, the text keeps its current font and material.
    if (!font || !tmpText) return;
    tmpText->font = font->Path();
    tmpText->SetVerticesDirty();
    tmpText->SetLayoutDirty();
    // Reads the cache that GetLanguageFont filled above, so this lookup has to stay after that
    // call.
    appliedMaterial_ = GetLanguageMaterial(_fontMaterialName);
}

} // namespace OFramework::Cfg
