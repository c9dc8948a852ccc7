#include "game/roster/StarSpine.h"

#include <map>
#include <unordered_map>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "platform/anim/AnimAssets.h"
#include "platform/anim/SkeletonGraphic.h"
#include "platform/assets/Asset.h"
#include "platform/runtime/Runtime.h"

namespace Star {
namespace {

// The engine's kept assets, and per graphic the number of the last picture it was asked for.
struct SpineLoads {
    std::map<std::string, std::shared_ptr<const Engine::Asset>, std::less<>> kept;
    std::unordered_map<const Engine::SkeletonGraphic*, std::uint64_t> latest;
    std::uint64_t requests = 0;
};

SpineLoads& Loads() { return Engine::Runtime::Current().Service<SpineLoads>(); }

Engine::Task<void> ShowSpine(Engine::WeakRef<Engine::SkeletonGraphic> graphic, std::string path, float trackTime,
                             std::uint64_t request) {
    auto load = StarSpine::LoadKept(path);
    auto asset = co_await load;
    auto& latest = Loads().latest;
    auto mine = latest.find(graphic.Get());
    if (!graphic || mine == latest.end() || mine->second != request) co_return; // a later picture was asked for
    latest.erase(mine);
    auto skeleton = std::dynamic_pointer_cast<const Engine::SkeletonDataAsset>(asset);
    if (!skeleton) {
        OFramework::ODebug::LogError("Star picture {0} cannot be loaded", path);
        co_return;
    }
    graphic->raycastTarget = false;
    graphic->SetData(std::move(skeleton));
    if (auto* track = graphic->SetAnimation(0, StarSpine::kIdle, true)) track->trackTime = trackTime;
}

} // namespace

std::string StarSpine::SpinPath(Data::ePetSex sex, std::int32_t level) {
    const bool female = sex == Data::ePetSex::eFemale;
    const std::string lv = std::to_string(level);
    return std::string("Spin/") + (female ? "female/" : "male/") + lv + "/" + (female ? "w" : "n") + lv + "_SkeletonData";
}

void StarSpine::Show(Engine::SkeletonGraphic* graphic, const std::string& path, float trackTime) {
    if (!graphic) return;
    auto& loads = Loads();
    const std::uint64_t request = ++loads.requests;
    loads.latest[graphic] = request;
    ShowSpine(Engine::WeakRef<Engine::SkeletonGraphic>(graphic), path, trackTime, request)
        .Forget(graphic->GetCancellationTokenOnDestroy());
}

Engine::Task<std::shared_ptr<const Engine::Asset>> StarSpine::LoadKept(std::string path) {
    if (auto it = Loads().kept.find(path); it != Loads().kept.end()) co_return it->second;
    auto load = OFramework::Ossel::LoadAsync(path);
    std::shared_ptr<const Engine::Asset> asset = co_await load;
    if (asset) Loads().kept.emplace(path, asset);
    co_return asset;
}

} // namespace Star
