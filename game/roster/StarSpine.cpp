/*
 * Builds the path of a star's picture and puts that picture into a graphic once it is loaded. Show
 * takes a request number for the graphic and starts ShowSpine, which waits for the shared load and
 * applies the skeleton only if its number is still the latest.
 */
#include "game/roster/StarSpine.h"

#include "framework/core/ODebug.h"
#include "game/roster/KeptAssets.h"
#include "platform/anim/AnimAssets.h"
#include "platform/anim/SkeletonGraphic.h"
#include "platform/assets/Asset.h"
#include "platform/runtime/Runtime.h"

namespace Star {
namespace {

// Per graphic, the last picture it was asked for.
struct SpineAsks : LatestAsks {};

// SpineAsks is a type of its own so that this service's numbers stay apart from other users of
// LatestAsks.
LatestAsks& Asks() { return Engine::Runtime::Current().Service<SpineAsks>(); }

Engine::Task<void> ShowSpine(Engine::WeakRef<Engine::SkeletonGraphic> graphic, std::string path, float trackTime,
                             std::uint64_t request) {
    auto load = KeptAssets::Load(path);
    auto asset = co_await load;
    // The graphic may have been destroyed during the load, so it is tested before its pointer is
    // used. With asks 1 and 2 pending, ask 2 is accepted and forgotten; ask 1 then finds no entry
    // or a newer number and stops.
    if (!graphic || !Asks().Answer(graphic.Get(), request)) co_return; // a later picture was asked for
    auto skeleton = std::dynamic_pointer_cast<const Engine::SkeletonDataAsset>(asset);
    // Also taken when the asset exists but is no skeleton; the graphic keeps what it showed
    // before.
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
    // Any value other than eFemale gets the male picture.
    const bool female = sex == Data::ePetSex::eFemale;
    const std::string lv = std::to_string(level);
    return std::string("Spin/") + (female ? "female/" : "male/") + lv + "/" + (female ? "w" : "n") + lv + "_SkeletonData";
}

void StarSpine::Show(Engine::SkeletonGraphic* graphic, const std::string& path, float trackTime) {
    if (!graphic) return;
    // The number is drawn here, at the call, so it follows the order of asking and not the order
    // in which loads end.
    ShowSpine(Engine::WeakRef<Engine::SkeletonGraphic>(graphic), path, trackTime, Asks().Ask(graphic))
        .Forget(graphic->GetCancellationTokenOnDestroy());
}

} // namespace Star
