// The facade's event family.
#include "framework/core/Ossel.h"
#include "framework/events/EventManager.h"

namespace OFramework {

using Event::EventArguments;
using Event::EventManager;

// Waits for one publication of a key: registered with itself as owner, it keeps the arguments
// of the first publication and unregisters at once.
class Ossel::SingleEventDelegater {
public:
    SingleEventDelegater(std::string eventKey, std::string dispatcherName)
        : _eventKey(std::move(eventKey)), _dispatcherName(std::move(dispatcherName)) {}
    // The object's address is both the registered owner and the target of its delegates. A copy
    // would have another address and match neither, and declaring these also rules out moves.
    SingleEventDelegater(const SingleEventDelegater&) = delete;
    SingleEventDelegater& operator=(const SingleEventDelegater&) = delete;
    // A wait withdrawn before the publication leaves nothing registered.
    ~SingleEventDelegater() {
        // Instance is tested for null, so a waiter that outlives the manager is destroyed without
        // touching it. UnregisterAll fits whichever of the two Listen methods was used.
        if (auto* events = EventManager::Instance()) events->UnregisterAll(this);
    }

    void ListenSync() {
        // The delegate is kept in a member because OnEvent must pass the same one to
        // UnregisterEvent.
        _handler = EventHandler(this, &SingleEventDelegater::OnEvent);
        EventManager::Require().RegisterEvent(_eventKey, _handler, this, _dispatcherName);
    }
    void ListenAsync() {
        _asyncHandler = AsyncEventHandler(this, &SingleEventDelegater::OnAsyncEvent);
        EventManager::Require().RegisterAsyncEvent(_eventKey, _asyncHandler, this, _dispatcherName);
    }

    bool IsPublished() const { return _isPublished; }
    // Hands the arguments over and leaves the waiter empty, with its flag cleared. Call it once
    // IsPublished is true; before that it returns empty arguments.
    EventArguments Take() {
        _isPublished = false;
        return std::exchange(_eventArgs, {});
    }

private:
    // Runs inside the publication. It only stores the result and removes the handler; the code
    // that waits goes on later, when its poll finds the flag set.
    void OnEvent(const EventArguments& args) {
        _eventArgs = args;
        _isPublished = true;
        EventManager::Require().UnregisterEvent(_eventKey, _handler, _dispatcherName);
    }
    Engine::Task<void> OnAsyncEvent(EventArguments args) {
        // The arguments arrived by value, so they can be moved instead of copied as in OnEvent.
        _eventArgs = std::move(args);
        _isPublished = true;
        EventManager::Require().UnregisterAsyncEvent(_eventKey, _asyncHandler, _dispatcherName);
        // Nothing is left to wait for, so the publisher, whose task ends when all handlers' tasks
        // have, is not held up by this one.
        return Engine::CompletedTask();
    }

    // The condition that WaitPublished polls. The key and dispatcher name below are kept so that
    // the handler can be removed from where it was registered.
    bool _isPublished = false;
    EventArguments _eventArgs;
    std::string _eventKey;
    std::string _dispatcherName;
    EventHandler _handler;
    AsyncEventHandler _asyncHandler;
};

namespace {

// Taking the waiter by value puts it in the coroutine's frame. When the frame is destroyed, after
// a publication or because the wait was dropped, the waiter's destructor removes whatever is still
// registered.
Engine::Task<EventArguments> WaitPublished(std::unique_ptr<Ossel::SingleEventDelegater> waiter,
                                           Engine::PlayerLoopTiming timing) {
    // The predicate captures a plain pointer because a unique_ptr cannot be copied into it. The
    // pointer stays valid because the frame owns the waiter throughout the wait.
    auto* polled = waiter.get();
    auto published = [polled] { return polled->IsPublished(); };
    co_await Engine::WaitUntil(published, timing);
    co_return waiter->Take();
}

} // namespace

// May be null, unlike the forwarding functions below, which go through Require.
EventManager* Ossel::EventMgr() { return EventManager::Instance(); }

void Ossel::RegisterEvent(const std::string& key, EventHandler callback, const void* target,
                          const std::string& dispatcherName) {
    EventManager::Require().RegisterEvent(key, std::move(callback), target, dispatcherName);
}
void Ossel::RegisterEvent(const std::vector<std::string>& keys, EventHandler callback, const void* target,
                          const std::string& dispatcherName) {
    EventManager::Require().RegisterEvent(keys, callback, target, dispatcherName);
}
void Ossel::UnregisterEvent(const std::string& key, const EventHandler& callback, const std::string& dispatcherName) {
    EventManager::Require().UnregisterEvent(key, callback, dispatcherName);
}
void Ossel::UnregisterAllEvents(const void* target) { EventManager::Require().UnregisterAllEvents(target); }
void Ossel::RegisterAsyncEvent(const std::string& key, AsyncEventHandler callback, const void* target,
                               const std::string& dispatcherName) {
    EventManager::Require().RegisterAsyncEvent(key, std::move(callback), target, dispatcherName);
}
void Ossel::RegisterAsyncEvent(const std::vector<std::string>& keys, AsyncEventHandler callback, const void* target,
                               const std::string& dispatcherName) {
    EventManager::Require().RegisterAsyncEvent(keys, callback, target, dispatcherName);
}
void Ossel::UnregisterAsyncEvent(const std::string& key, const AsyncEventHandler& callback,
                                 const std::string& dispatcherName) {
    EventManager::Require().UnregisterAsyncEvent(key, callback, dispatcherName);
}
void Ossel::UnregisterAllAsyncEvents(const void* target) { EventManager::Require().UnregisterAllAsyncEvents(target); }
void Ossel::UnregisterAll(const void* target) { EventManager::Require().UnregisterAll(target); }

// An empty dispatcher name reaches GetDispatcher and selects "Default" there.
void Ossel::PublishEventValues(const std::string& dispatcherName, const std::string& key, const Arguments& values) {
    EventManager::Require().PublishEventOn(dispatcherName, key, values);
}

// Passes the dispatcher's task straight on; awaiting it is left to the caller.
Engine::Task<void> Ossel::PublishAsyncEventValues(const std::string& dispatcherName, const std::string& key,
                                                  const Arguments& values) {
    return EventManager::Require().PublishAsyncEventOn(dispatcherName, key, values);
}

Engine::Task<EventArguments> Ossel::WaitForEventPublish(const std::string& eventKey,
                                                        Engine::PlayerLoopTiming playerLoopTiming,
                                                        const std::string& dispatcherName) {
    auto waiter = std::make_unique<SingleEventDelegater>(eventKey, dispatcherName);
    // Listening starts here, before the coroutine is created, so a publication between this call
    // and the moment the caller awaits the task is still caught. One made before this call is not.
    waiter->ListenSync();
    return WaitPublished(std::move(waiter), playerLoopTiming);
}

Engine::Task<EventArguments> Ossel::WaitForAsyncEventPublish(const std::string& eventKey,
                                                             Engine::PlayerLoopTiming playerLoopTiming,
                                                             const std::string& dispatcherName) {
    auto waiter = std::make_unique<SingleEventDelegater>(eventKey, dispatcherName);
    // Registers among the asynchronous handlers, the ones PublishAsyncEvent calls. Use
    // WaitForEventPublish for a key that is published synchronously.
    waiter->ListenAsync();
    return WaitPublished(std::move(waiter), playerLoopTiming);
}

} // namespace OFramework
