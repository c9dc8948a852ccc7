#pragma once
// One channel of the event bus. Each key keeps its synchronous and its asynchronous handlers in
// registration order; duplicates are allowed and run once each.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/Delegate.h"
#include "framework/events/EventArguments.h"
#include "platform/runtime/Task.h"

namespace OFramework::Event {

using EventHandler = Delegate<void(const EventArguments&)>;
// Asynchronous handlers take their arguments by value: a coroutine outlives its caller's frame.
using AsyncEventHandler = Delegate<Engine::Task<void>(EventArguments)>;

// The hash of an owner object: its address, so live owners never collide; 0 for no owner.
inline std::size_t TargetHash(const void* target) { return reinterpret_cast<std::size_t>(target); }

struct EventInfo {
    std::size_t targetHash = 0;
    EventHandler OnSyncEvent;
    AsyncEventHandler OnAsyncEvent;
    std::string eventKey;
    // Cleared when the registration is removed by owner: the owner is going away, so a
    // publication already under way must not call into it.
    bool alive = true;
};

struct EventInfoList {
    std::vector<std::shared_ptr<EventInfo>> list;
};

class EventDispathcer : public std::enable_shared_from_this<EventDispathcer> {
public:
    explicit EventDispathcer(std::string name) : Name(std::move(name)) {}

    const std::string Name;

    void RegisterEvent(const std::string& key, EventHandler callback, const void* target = nullptr);
    void UnregisterEvent(const std::string& key, const EventHandler& callback);
    void RegisterAsyncEvent(const std::string& key, AsyncEventHandler callback, const void* target = nullptr);
    void UnregisterAsyncEvent(const std::string& key, const AsyncEventHandler& callback);
    // Removes every registration of the owner, under any key.
    void UnregisterAllEvents(std::size_t targetHash);
    void UnregisterAllAsyncEvents(std::size_t targetHash);
    void Clear();

    void PublishEvent(const std::string& key, const Arguments& values);
    // Calls every asynchronous handler at once; the task ends when all their tasks have.
    Engine::Task<void> PublishAsyncEvent(const std::string& key, const Arguments& values);

    // The handlers of a key (registration order), or null when the key was never registered.
    const EventInfoList* Handlers(std::string_view key) const;
    const EventInfoList* AsyncHandlers(std::string_view key) const;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Registry = std::unordered_map<std::string, EventInfoList, KeyHash, std::equal_to<>>;

    static void RemoveByOwner(Registry& registry, std::size_t targetHash);
    static void RemoveEntry(Registry& registry, const std::string& key, const EventInfo* entry);
    static std::vector<std::shared_ptr<EventInfo>> Snapshot(const Registry& registry, const std::string& key);

    Registry _eventDics;
    Registry _asyncEventDics;
};

} // namespace OFramework::Event
