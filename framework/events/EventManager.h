/*
 * Declares the manager through which handlers are registered, removed and published to by key. A
 * registration may carry an owner pointer, which is used only as an identity for bulk removal.
 * Synchronous and asynchronous handlers have parallel sets of methods, and UnregisterAll covers
 * both. An owner should be unregistered before it is destroyed, since its handlers may point into
 * it.
 */
#pragma once
// The event bus: named dispatchers made on demand, "Default" for calls that name none.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/ManagerBase.h"
#include "framework/core/TypeRegistry.h"
#include "framework/events/EventDispathcer.h"

namespace OFramework::Event {

class EventManager : public ManagerBase<EventManager> {
public:
    static constexpr const char* DefaultDispatcherName = "Default";

    EventDispathcer& Default() { return GetDispatcher(DefaultDispatcherName); }
    // An empty name means "Default"; a missing dispatcher is made and kept.
    EventDispathcer& GetDispatcher(const std::string& dispatcherName);
    std::vector<EventDispathcer*> GetDispatchers() const;
    void DestroyDispacther(const std::string& dispatcherName);

    // Without a target the registration has owner hash 0, which removal by owner skips. It then
    // has to be removed by its callback or go with its dispatcher.
    void RegisterEvent(const std::string& key, EventHandler callback, const void* target = nullptr,
                       const std::string& dispatcherName = "");
    void RegisterEvent(const std::vector<std::string>& keys, const EventHandler& callback,
                       const void* target = nullptr, const std::string& dispatcherName = "");
    // Key and dispatcher name must be the ones used to register, as just that one dispatcher is
    // asked.
    void UnregisterEvent(const std::string& key, const EventHandler& callback, const std::string& dispatcherName = "");
    // On every dispatcher, removes the owner's synchronous registrations. A null owner removes nothing.
    void UnregisterAllEvents(const void* target);

    void RegisterAsyncEvent(const std::string& key, AsyncEventHandler callback, const void* target = nullptr,
                            const std::string& dispatcherName = "");
    void RegisterAsyncEvent(const std::vector<std::string>& keys, const AsyncEventHandler& callback,
                            const void* target = nullptr, const std::string& dispatcherName = "");
    void UnregisterAsyncEvent(const std::string& key, const AsyncEventHandler& callback,
                              const std::string& dispatcherName = "");
    void UnregisterAllAsyncEvents(const void* target);
    void UnregisterAll(const void* target);

    void PublishEvent(const std::string& key, const Arguments& values = {});
    void PublishEventOn(const std::string& dispatcherName, const std::string& key, const Arguments& values = {});
    Engine::Task<void> PublishAsyncEvent(const std::string& key, const Arguments& values = {});
    Engine::Task<void> PublishAsyncEventOn(const std::string& dispatcherName, const std::string& key,
                                           const Arguments& values = {});

private:
    // The constructor is private, so the registry needs friendship to create the manager.
    friend class OFramework::TypeRegistry;
    EventManager() = default;

    template <class Remove>
    void ForEachDispatcher(const void* target, Remove remove);

    // Keys are never empty, since GetDispatcher, the one place that inserts, replaces an empty
    // name first. Shared ownership lets a dispatcher outlast its removal from the map.
    std::unordered_map<std::string, std::shared_ptr<EventDispathcer>> _dispatchers;
};

} // namespace OFramework::Event
