/*
 * Loads configuration tables on demand, caches the usable ones by class name and keeps them in the
 * current language. GetCfg makes an empty table, lets LoadTable fill it from JSON, runs OnCfgLoad
 * to index it, then caches it and applies the language. The subscription made in Initialize passes
 * later language changes on to the cached tables.
 */
#include "framework/cfg/CfgManager.h"

#include <stdexcept>

#include "framework/core/ODebug.h"
#include "framework/res/ResManagerBase.h"

namespace OFramework::Cfg {

OSSEL_REGISTER_TYPE(CfgManager, "OFramework.Cfg.CfgManager");

void CfgManager::Initialize() {
    // The current language at once, then every change.
    _languageSubscription = _language.Subscribe([this](const SystemLanguage& language) {
        for (auto& [name, table] : _cachedCfgs) table->SetLanguage(language);
        _settings = SettingsBase::GetSettings<CfgSettings>();
    });
}

const CfgSettings& CfgManager::Settings() {
    if (!_settings) _settings = SettingsBase::GetSettings<CfgSettings>();
    if (!_settings) {
        ODebug::LogError("Settings asset {0}{1} is missing; the tables load from {2}", SettingsBase::ResourceFolder,
                         CfgSettings::kClassName, CfgSettings().cfgAssetsLoadPath);
        // Keeping the defaults means the missing asset is logged once, until a language change
        // looks it up again.
        _settings = std::make_shared<CfgSettings>();
    }
    return *_settings;
}

std::shared_ptr<CfgBase> CfgManager::GetCfg(std::string_view className, std::string_view fullName, MakeTable make) {
    if (auto it = _cachedCfgs.find(className); it != _cachedCfgs.end()) return it->second;
    std::string name(className);
    auto table = make();
    switch (LoadTable(name, *table)) {
    case LoadResult::Loaded: break;
    case LoadResult::Missing: ODebug::LogError("No Language Cfg Asset of {0}", fullName); return nullptr;
    // LoadTable has already logged the reason.
    case LoadResult::Unreadable: return nullptr;
    }
    // OnCfgLoad throws on a duplicate key; the table is then dropped before it reaches the cache.
    try {
        table->OnCfgLoad();
    } catch (const std::exception& e) {
        ODebug::LogError("The table {0} cannot be used: {1}", fullName, e.what());
        return nullptr;
    }
    _cachedCfgs.emplace(name, table);
    table->SetLanguage(_language.Value());
    return table;
}

CfgManager::LoadResult CfgManager::LoadTable(const std::string& name, CfgResObj& table) {
    std::string path = Settings().cfgAssetsLoadPath + "/" + name;
    auto asset = Res::ResManagerBase::Require().LoadSync<Engine::TextAsset>(path);
    if (!asset) return LoadResult::Missing;
    // The name must be set before ReadAsset, which uses it as the root of its field paths.
    table.SetCfgName(name);
    // This reason stands when the asset has no parsed data; ReadAsset replaces it when it refuses
    // the JSON.
    std::string error = "the asset is not JSON";
    if (asset->Data() && table.ReadAsset(*asset->Data(), error)) return LoadResult::Loaded;
    ODebug::LogError("Table asset {0} is not readable: {1}", path, error);
    return LoadResult::Unreadable;
}

} // namespace OFramework::Cfg
