#pragma once
// The configuration service: a table is loaded on its first request, indexed by its key column,
// cached until ClearAll, and given the current language (its companion "<Table>_<Language>").
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/cfg/CfgBase.h"
#include "framework/cfg/CfgSettings.h"
#include "framework/cfg/SystemLanguage.h"
#include "framework/core/ManagerBase.h"
#include "framework/core/TypeRegistry.h"
#include "platform/runtime/Observable.h"

namespace OFramework::Cfg {

class CfgManager : public ManagerBase<CfgManager> {
public:
    using MakeTable = std::shared_ptr<CfgBase> (*)();
    enum class LoadResult { Loaded, Missing, Unreadable };

    void Initialize() override;

    // The cached table of class T (T::kClassName, T::kFullName), loaded first when absent; null
    // (logged) when its asset is missing or broken, and the next request tries again.
    template <class T>
    std::shared_ptr<T> GetCfg() {
        return std::static_pointer_cast<T>(
            GetCfg(T::kClassName, T::kFullName, [] { return std::shared_ptr<CfgBase>(std::make_shared<T>()); }));
    }
    std::shared_ptr<CfgBase> GetCfg(std::string_view className, std::string_view fullName, MakeTable make);
    // Empties the cache; tables load again on their next request.
    void ClearAll() { _cachedCfgs.clear(); }
    bool IsCached(std::string_view className) const { return _cachedCfgs.find(className) != _cachedCfgs.end(); }

    // The current language: English from the start; every cached table follows its changes.
    Engine::ObservableValue<SystemLanguage>& Language() { return _language; }

    // The settings asset, or a new asset's values (logged) when it is missing.
    const CfgSettings& Settings();
    // Reads the table asset `<cfgAssetsLoadPath>/<name>` into `table`. A broken asset is logged.
    LoadResult LoadTable(const std::string& name, CfgResObj& table);

private:
    friend class OFramework::TypeRegistry;
    CfgManager() = default;

    std::map<std::string, std::shared_ptr<CfgBase>, std::less<>> _cachedCfgs;
    Engine::ObservableValue<SystemLanguage> _language{SystemLanguage::English};
    std::shared_ptr<CfgSettings> _settings;
    Engine::Subscription _languageSubscription;
};

} // namespace OFramework::Cfg
