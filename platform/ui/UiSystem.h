#pragma once
// The UI's per-engine state (a Runtime service): the enabled canvases, the event system in
// charge, the pointer input waiting for it, and the frame-loop steps of the UI:
//   Update          at LoopOrder::Input    the event system handles the frame's pointer input
//   PostLateUpdate  at LoopOrder::Layout   root canvases follow the screen, dirty layouts rebuild
#include <vector>

#include "platform/runtime/Subscription.h"
#include "platform/scene/Math.h"
#include "platform/scene/Object.h"

namespace Engine {

class Canvas;
class EventSystem;

enum class PointerAction { Down, Move, Up };

struct PointerInput {
    PointerAction action = PointerAction::Move;
    Vector2 position;
    int pointerId = 0;
};

class UiSystem {
public:
    UiSystem();
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem& Current();
    // The running engine's UI state if it exists (it is made by the first canvas).
    static UiSystem* Find();

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    const std::vector<Canvas*>& Canvases() const { return canvases_; }

    // Pointer input from the platform (the SDL shell, the UI driver), handled at the next
    // Update by the current event system; dropped when there is none.
    void QueuePointer(PointerInput input) { input_.push_back(input); }

    EventSystem* CurrentEventSystem() const { return eventSystem_.Get(); }
    void SetCurrentEventSystem(EventSystem* system);

    // Root canvases follow the screen and dirty layouts rebuild (the frame loop does this at
    // LoopOrder::Layout; the driver calls it before it reads positions).
    void UpdateLayout();

private:
    void ProcessInput();

    std::vector<Canvas*> canvases_;
    std::vector<PointerInput> input_;
    WeakRef<EventSystem> eventSystem_;
    std::vector<Subscription> systems_;
};

} // namespace Engine
