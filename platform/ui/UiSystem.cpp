/*
 * Keeps the UI's canvases and waiting pointer input, and hooks two steps into the frame loop.
 * Queued input goes to the current event system in order of arrival during Update; later in the
 * frame the canvases are placed, and only then are dirty layouts rebuilt.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/runtime/Screen.h"

namespace Engine {

UiSystem::UiSystem() {
    auto& loop = Runtime::Current().Loop();
    systems_.push_back(loop.AddCallback(PlayerLoopTiming::Update, [this] { ProcessInput(); }, LoopOrder::Input));
    systems_.push_back(loop.AddCallback(PlayerLoopTiming::PostLateUpdate, [this] { UpdateLayout(); }, LoopOrder::Layout));
}

UiSystem::~UiSystem() = default;

UiSystem& UiSystem::Current() { return Runtime::Current().Service<UiSystem>(); }

UiSystem* UiSystem::Find() {
    auto* runtime = Runtime::TryCurrent();
    return runtime ? runtime->FindService<UiSystem>() : nullptr;
}

void UiSystem::Register(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::SetCurrentEventSystem(EventSystem* system) { eventSystem_ = system; }

void UiSystem::Unregister(Canvas* canvas) { std::erase(canvases_, canvas); }

void UiSystem::ProcessInput() {
    // The batch is taken out first, so input queued by a handler waits for the next Update.
    auto batch = std::move(input_);
    input_.clear();
    for (auto& input : batch) {
        // Asked anew for each input, since handling one may replace the system.
        EventSystem* system = eventSystem_.Get();
        if (!system || !system->IsActiveAndEnabled()) return;
        system->Process(input);
    }
}

void UiSystem::UpdateLayout() {
    // Weak references, in case refreshing one canvas ends another.
    std::vector<WeakRef<Canvas>> canvases(canvases_.begin(), canvases_.end());
    for (auto& c : canvases)
        if (Canvas* canvas = c.Get()) canvas->RefreshPlacement();
    LayoutRebuilder::RebuildDirty();
}

} // namespace Engine
