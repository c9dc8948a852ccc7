// The facade's configuration family.
#include "framework/cfg/CfgManager.h"
#include "framework/core/Ossel.h"

namespace OFramework {

using Cfg::CfgManager;

CfgManager* Ossel::CfgMgr() { return CfgManager::Instance(); }
// Returned by reference, so callers observe or change the manager's own value rather than a copy.
Engine::ObservableValue<Cfg::SystemLanguage>& Ossel::Language() { return CfgManager::Require().Language(); }
void Ossel::ClearAll() { CfgManager::Require().ClearAll(); }

// The factory is a plain function pointer, so it cannot carry captured state.
std::shared_ptr<Cfg::CfgBase> Ossel::GetCfgOf(std::string_view className, std::string_view fullName,
                                              std::shared_ptr<Cfg::CfgBase> (*make)()) {
    return CfgManager::Require().GetCfg(className, fullName, make);
}

} // namespace OFramework
