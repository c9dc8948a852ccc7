// The facade's resource family: every member forwards to the ResManagerBase instance.
#include "framework/core/Ossel.h"
#include "framework/res/NetResManager.h"
#include "framework/res/ResManagerBase.h"

namespace OFramework {

using Res::ResManagerBase;

// Hands on the pointer from Instance(), while the loads below go through Require(), which yields a
// reference.
ResManagerBase* Ossel::ResMgr() { return ResManagerBase::Instance(); }
Res::NetResManager* Ossel::NetResMgr() { return Res::NetResManager::Instance(); }

Ossel::AssetPtr Ossel::LoadSync(const std::string& path) { return ResManagerBase::Require().LoadSync(path); }

// The function pointer converts to the manager's Accept; a null one becomes an empty
// std::function.
Ossel::AssetPtr Ossel::LoadSyncAccepting(const std::string& path, bool (*accept)(const Engine::Asset&)) {
    return ResManagerBase::Require().LoadSync(path, accept);
}

std::vector<Ossel::AssetPtr> Ossel::LoadAllSync(const std::string& path) { return ResManagerBase::Require().LoadAllSync(path); }

// The manager takes the path by value, so the task does not depend on the caller's string staying
// alive.
Engine::Task<Ossel::AssetPtr> Ossel::LoadAsync(const std::string& path, std::function<void(const AssetPtr&)> callback) {
    return ResManagerBase::Require().LoadAsync(path, std::move(callback));
}

Engine::Task<std::vector<Ossel::AssetPtr>> Ossel::LoadAllAsync(std::vector<std::string> paths,
                                                              std::function<void(const std::vector<AssetPtr>&)> callback) {
    return ResManagerBase::Require().LoadAllAsync(std::move(paths), std::move(callback));
}

// Passes every argument explicitly, so the manager's own defaults do not apply here.
Engine::Task<Engine::SceneInstance> Ossel::LoadSceneAsync(const std::string& path, Engine::LoadSceneMode loadSceneMode,
                                                          bool activateOnLoad, int priority) {
    return ResManagerBase::Require().LoadSceneAsync(path, loadSceneMode, activateOnLoad, priority);
}

// With AAResManager, a path loaded twice through LoadAsync needs two releases.
void Ossel::Release(const Argument& obj) { ResManagerBase::Require().Release(obj); }

} // namespace OFramework
