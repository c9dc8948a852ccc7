/*
 * Delivers published values to the handlers registered under a key, with separate registries for
 * synchronous and asynchronous handlers. Each registration is a shared EventInfo holding the
 * callback, its key and a hash of its owner. Publishing walks a copy of the key's list, so
 * handlers may register, unregister or even destroy the dispatcher while it runs. A handler that
 * throws is logged and removed, and the rest still get the event.
 */
#include "framework/events/EventDispathcer.h"

#include <algorithm>

#include "framework/core/ODebug.h"

namespace OFramework::Event {
namespace {

// Appends a registration; the key's list is made on its first registration and kept.
template <class Registry, class Member, class Handler>
void Add(Registry& registry, const std::string& key, const void* target, Member member, Handler handler) {
    auto info = std::make_shared<EventInfo>();
    // Only the hash of the owner is stored; UnregisterAllEvents later finds the registration by
    // comparing it.
    info->targetHash = TargetHash(target);
    (*info).*member = std::move(handler);
    info->eventKey = key;
    auto it = registry.find(key);
    if (it == registry.end()) it = registry.emplace(key, EventInfoList{}).first;
    // Appending keeps registration order, which is also delivery order. Registering the same
    // callback twice makes two entries, and it then runs twice per publication.
    it->second.list.push_back(std::move(info));
}

// Takes out one match only, the earliest, so a callback registered twice needs two calls. An
// unknown key or callback is ignored.
template <class Registry, class Handler, class Member>
void RemoveFirst(Registry& registry, const std::string& key, const Handler& callback, Member member) {
    auto it = registry.find(key);
    if (it == registry.end()) return;
    auto& list = it->second.list;
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& info) { return info && (*info).*member == callback; });
    if (found != list.end()) list.erase(found);
}

// Runs a handler; a throw goes to the error log and answers false.
template <class Call>
bool Deliver(Call&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        ODebug::LogError(e.what());
    } catch (...) {
        ODebug::LogError("unknown exception in an event handler");
    }
    return false;
}

} // namespace

void EventDispathcer::RegisterEvent(const std::string& key, EventHandler callback, const void* target) {
    Add(_eventDics, key, target, &EventInfo::OnSyncEvent, std::move(callback));
}

void EventDispathcer::UnregisterEvent(const std::string& key, const EventHandler& callback) {
    RemoveFirst(_eventDics, key, callback, &EventInfo::OnSyncEvent);
}

void EventDispathcer::RegisterAsyncEvent(const std::string& key, AsyncEventHandler callback, const void* target) {
    Add(_asyncEventDics, key, target, &EventInfo::OnAsyncEvent, std::move(callback));
}

void EventDispathcer::UnregisterAsyncEvent(const std::string& key, const AsyncEventHandler& callback) {
    RemoveFirst(_asyncEventDics, key, callback, &EventInfo::OnAsyncEvent);
}

void EventDispathcer::UnregisterAllEvents(std::size_t targetHash) { RemoveByOwner(_eventDics, targetHash); }
void EventDispathcer::UnregisterAllAsyncEvents(std::size_t targetHash) { RemoveByOwner(_asyncEventDics, targetHash); }

void EventDispathcer::Clear() {
    _eventDics.clear();
    _asyncEventDics.clear();
}

void EventDispathcer::RemoveByOwner(Registry& registry, std::size_t targetHash) {
    for (auto& [key, handlers] : registry) {
        for (auto& info : handlers.list) {
            if (info && info->targetHash == targetHash) {
                // A publication in progress may still hold this entry in its snapshot; the flag
                // makes it skip the handler when its turn comes.
                info->alive = false;
                info.reset();
            }
        }
        // Entries are nulled first and squeezed out in one pass, so the list is not resized while
        // the loop above walks it. The key stays, even with an empty list.
        std::erase(handlers.list, nullptr);
    }
}

// Matches the entry itself, not its callback, so another registration of the same callback
// survives. Finding nothing is normal: the handler may have unregistered itself before it threw.
void EventDispathcer::RemoveEntry(Registry& registry, const std::string& key, const EventInfo* entry) {
    auto it = registry.find(key);
    if (it == registry.end()) return;
    auto& list = it->second.list;
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& info) { return info.get() == entry; });
    if (found != list.end()) list.erase(found);
}

// Copies the shared pointers, which keeps each entry alive through the publication even if it is
// removed meanwhile. Handlers added during a publication first hear the next one.
std::vector<std::shared_ptr<EventInfo>> EventDispathcer::Snapshot(const Registry& registry, const std::string& key) {
    auto it = registry.find(key);
    return it == registry.end() ? std::vector<std::shared_ptr<EventInfo>>{} : it->second.list;
}

void EventDispathcer::PublishEvent(const std::string& key, const Arguments& values) {
    auto self = weak_from_this().lock(); // a handler may destroy this dispatcher
    auto snapshot = Snapshot(_eventDics, key);
    for (const auto& info : snapshot) {
        // Checked at each handler's turn, not when the snapshot is made: if the first handler
        // unregisters the second one's owner, the second is not called.
        if (!info->alive || !info->OnSyncEvent) continue;
        // A throwing handler is dropped for good; the others still run.
        if (!Deliver([&] { info->OnSyncEvent(EventArguments(Name, key, values)); }))
            RemoveEntry(_eventDics, key, info.get());
    }
}

Engine::Task<void> EventDispathcer::PublishAsyncEvent(const std::string& key, const Arguments& values) {
    // Holds the dispatcher while handlers are being started, since the loop still reads Name and
    // the registry after each call.
    auto self = weak_from_this().lock();
    auto snapshot = Snapshot(_asyncEventDics, key);
    if (snapshot.empty()) return Engine::CompletedTask();
    std::vector<Engine::Task<void>> tasks;
    tasks.reserve(snapshot.size());
    for (const auto& info : snapshot) {
        if (!info->alive || !info->OnAsyncEvent) continue;
        // Deliver catches only what is thrown before the handler hands back its task. A failure
        // inside the returned task does not remove the registration; that task is already among
        // those passed to WhenAll.
        if (!Deliver([&] { tasks.push_back(info->OnAsyncEvent(EventArguments(Name, key, values))); }))
            RemoveEntry(_asyncEventDics, key, info.get());
    }
    // Handlers are started one after another without awaiting, so their tasks may overlap.
    return Engine::WhenAll(std::move(tasks));
}

// Points at the live list, not a copy, and Clear invalidates it. A key whose handlers have all
// been removed still gives an empty list; null means nothing was registered under it since the
// last Clear.
const EventInfoList* EventDispathcer::Handlers(std::string_view key) const {
    auto it = _eventDics.find(key);
    return it == _eventDics.end() ? nullptr : &it->second;
}

const EventInfoList* EventDispathcer::AsyncHandlers(std::string_view key) const {
    auto it = _asyncEventDics.find(key);
    return it == _asyncEventDics.end() ? nullptr : &it->second;
}

} // namespace OFramework::Event
