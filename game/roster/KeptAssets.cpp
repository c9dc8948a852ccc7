/*
 * Loads each asset path once and shares the result. The first ask stores a completion source under
 * the path and starts LoadOnce; later asks get that source's task, whether the load is still
 * running or has ended.
 */
#include "game/roster/KeptAssets.h"

#include <map>

#include "framework/core/Ossel.h"
#include "platform/assets/Asset.h"
#include "platform/runtime/Cancellation.h"
#include "platform/runtime/Runtime.h"

namespace Star {
namespace {

using AssetPtr = std::shared_ptr<const Engine::Asset>;

// One per engine, as a runtime service. An entry stands for a running load or a kept asset; failed
// ones are taken out.
struct KeptLoads {
    std::map<std::string, Engine::TaskCompletionSource<AssetPtr>, std::less<>> assets;
    Engine::Lifetime lifetime;
};

KeptLoads& Loads() { return Engine::Runtime::Current().Service<KeptLoads>(); }

Engine::Task<void> LoadOnce(std::string path, Engine::TaskCompletionSource<AssetPtr> done) {
    auto load = OFramework::Ossel::LoadAsync(path);
    AssetPtr loaded = co_await load;
    // Dropped before the waiters are told, so one that asks again on hearing of the failure starts
    // a new load.
    if (!loaded) Loads().assets.erase(path);
    done.TrySetResult(std::move(loaded));
}

} // namespace

Engine::Task<AssetPtr> KeptAssets::Load(const std::string& path) {
    auto& loads = Loads();
    if (auto it = loads.assets.find(path); it != loads.assets.end()) return it->second.GetTask();
    // A copy shares the source: a load that ends at once may already have dropped the entry.
    Engine::TaskCompletionSource<AssetPtr> done = loads.assets.emplace(path, Engine::TaskCompletionSource<AssetPtr>()).first->second;
    LoadOnce(path, done).Forget(loads.lifetime.Token());
    return done.GetTask();
}

} // namespace Star
