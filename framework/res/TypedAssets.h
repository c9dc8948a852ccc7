#pragma once
// The typed forms of the resource loads, shared by the resource manager and the facade: each
// asset handed on as a T (null when it is not one), to the callback too. Light on purpose: the
// facade's header includes it.
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/Task.h"

namespace Engine {
class Asset;
}

namespace OFramework::Res {

using AssetPtr = std::shared_ptr<Engine::Asset>;

// The assets that are Ts; with `keepPlaces`, one entry per asset (null for the others).
template <class T>
std::vector<std::shared_ptr<T>> CastAssets(const std::vector<AssetPtr>& assets, bool keepPlaces) {
    std::vector<std::shared_ptr<T>> typed;
    for (auto& asset : assets)
        if (auto t = std::dynamic_pointer_cast<T>(asset); t || keepPlaces) typed.push_back(std::move(t));
    return typed;
}

template <class T>
Engine::Task<std::shared_ptr<T>> TypedLoad(Engine::Task<AssetPtr> load, std::function<void(const std::shared_ptr<T>&)> callback) {
    AssetPtr asset = co_await load;
    auto typed = std::dynamic_pointer_cast<T>(asset);
    if (callback) callback(typed);
    co_return typed;
}

template <class T>
Engine::Task<std::vector<std::shared_ptr<T>>> TypedLoads(Engine::Task<std::vector<AssetPtr>> load,
                                                         std::function<void(const std::vector<std::shared_ptr<T>>&)> callback) {
    std::vector<AssetPtr> assets = co_await load;
    auto typed = CastAssets<T>(assets, true);
    if (callback) callback(typed);
    co_return typed;
}

} // namespace OFramework::Res
