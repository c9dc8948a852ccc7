/*
 * Sends event calls on to named dispatchers, which hold the handlers and run them. Calls that
 * carry a dispatcher name go through GetDispatcher, so even an unregistration or a publication on
 * an unused name leaves a new, empty dispatcher behind. Removal by owner takes another path: it
 * walks the dispatchers that already exist and adds none. The only state kept here is the map of
 * dispatchers.
 */
#include "framework/events/EventManager.h"

#include "framework/core/ODebug.h"

namespace OFramework::Event {

OSSEL_REGISTER_TYPE(EventManager, "OFramework.Event.EventManager");

EventDispathcer& EventManager::GetDispatcher(const std::string& dispatcherName) {
    // Both branches yield a string value, and binding it to the const reference keeps that value
    // alive to the end of the function.
    const std::string& name = dispatcherName.empty() ? std::string(DefaultDispatcherName) : dispatcherName;
    auto it = _dispatchers.find(name);
    if (it == _dispatchers.end()) it = _dispatchers.emplace(name, std::make_shared<EventDispathcer>(name)).first;
    // The reference is to the heap object that the map's shared_ptr holds, so it survives a rehash
    // when further dispatchers are added, but not DestroyDispacther.
    return *it->second;
}

// The pointers do not own their dispatchers and come in the map's unspecified order. Do not keep
// one across DestroyDispacther.
std::vector<EventDispathcer*> EventManager::GetDispatchers() const {
    std::vector<EventDispathcer*> all;
    all.reserve(_dispatchers.size());
    for (const auto& [name, dispatcher] : _dispatchers) all.push_back(dispatcher.get());
    return all;
}

void EventManager::DestroyDispacther(const std::string& dispatcherName) {
    // The name is looked up as given. An empty one matches nothing, because GetDispatcher stores
    // "Default" in its place.
    auto it = _dispatchers.find(dispatcherName);
    if (it == _dispatchers.end()) return;
    it->second->Clear();
    _dispatchers.erase(it); // a publication under way keeps the dispatcher alive until it ends
}

void EventManager::RegisterEvent(const std::string& key, EventHandler callback, const void* target,
                                 const std::string& dispatcherName) {
    GetDispatcher(dispatcherName).RegisterEvent(key, std::move(callback), target);
}

void EventManager::RegisterEvent(const std::vector<std::string>& keys, const EventHandler& callback,
                                 const void* target, const std::string& dispatcherName) {
    // Each key gets its own copy of the callback under the same owner, so a key listed twice is
    // registered twice.
    for (const auto& key : keys) RegisterEvent(key, callback, target, dispatcherName);
}

void EventManager::UnregisterEvent(const std::string& key, const EventHandler& callback,
                                   const std::string& dispatcherName) {
    GetDispatcher(dispatcherName).UnregisterEvent(key, callback);
}

void EventManager::RegisterAsyncEvent(const std::string& key, AsyncEventHandler callback, const void* target,
                                      const std::string& dispatcherName) {
    GetDispatcher(dispatcherName).RegisterAsyncEvent(key, std::move(callback), target);
}

void EventManager::RegisterAsyncEvent(const std::vector<std::string>& keys, const AsyncEventHandler& callback,
                                      const void* target, const std::string& dispatcherName) {
    for (const auto& key : keys) RegisterAsyncEvent(key, callback, target, dispatcherName);
}

void EventManager::UnregisterAsyncEvent(const std::string& key, const AsyncEventHandler& callback,
                                        const std::string& dispatcherName) {
    GetDispatcher(dispatcherName).UnregisterAsyncEvent(key, callback);
}

template <class Remove>
void EventManager::ForEachDispatcher(const void* target, Remove remove) {
    // TargetHash turns null into 0, the value that marks registrations without an owner. Going on
    // with it would ask the dispatchers to remove those.
    if (!target) return;
    auto hash = TargetHash(target);
    for (auto& [name, dispatcher] : _dispatchers) {
        // The try block sits inside the loop so that a standard exception from one dispatcher is
        // logged under its name and the owner is still removed from the rest.
        try {
            remove(*dispatcher, hash);
        } catch (const std::exception& e) {
            ODebug::LogError("{0}:{1}", name, e.what());
        }
    }
}

void EventManager::UnregisterAllEvents(const void* target) {
    ForEachDispatcher(target, [](EventDispathcer& d, std::size_t hash) { d.UnregisterAllEvents(hash); });
}

void EventManager::UnregisterAllAsyncEvents(const void* target) {
    ForEachDispatcher(target, [](EventDispathcer& d, std::size_t hash) { d.UnregisterAllAsyncEvents(hash); });
}

void EventManager::UnregisterAll(const void* target) {
    UnregisterAllEvents(target);
    UnregisterAllAsyncEvents(target);
}

void EventManager::PublishEvent(const std::string& key, const Arguments& values) { Default().PublishEvent(key, values); }

void EventManager::PublishEventOn(const std::string& dispatcherName, const std::string& key, const Arguments& values) {
    GetDispatcher(dispatcherName).PublishEvent(key, values);
}

Engine::Task<void> EventManager::PublishAsyncEvent(const std::string& key, const Arguments& values) {
    return Default().PublishAsyncEvent(key, values);
}

Engine::Task<void> EventManager::PublishAsyncEventOn(const std::string& dispatcherName, const std::string& key,
                                                     const Arguments& values) {
    return GetDispatcher(dispatcherName).PublishAsyncEvent(key, values);
}

} // namespace OFramework::Event
