/*
 * Keeps a list of handlers per message and offers each message along it until one handler returns
 * true. A handler is held as a raw pointer beside weak proofs of life, and IsAlive must be asked
 * before the pointer is used.
 */
#include "game/roster/MsgMgr.h"

#include <algorithm>

namespace Star {

// The expired token is tested first and covers any handler; engine objects must also not be in the
// middle of being destroyed.
bool MsgMgr::Handle::IsAlive() const {
    if (alive.expired()) return false;
    return !isObject || (object && !object->IsDestroying());
}

// The address alone is not enough: a new handler may sit where an old one was, but its token
// differs.
bool MsgMgr::Handle::Is(const IMsg* other) const { return other == handler && alive.lock() == other->alive_; }

void MsgMgr::Regist(eMsg ms, IMsg* handle) {
    if (!handle) return;
    auto& list = mHandles_[ms];
    if (std::any_of(list.begin(), list.end(), [handle](const Handle& h) { return h.Is(handle); })) return;
    auto* object = dynamic_cast<Engine::Object*>(handle);
    // isObject is stored because an empty `object` is ambiguous: a plain handler never had one,
    // while a page's reference empties when it is gone.
    list.push_back(Handle{handle, handle->alive_, Engine::WeakRef<Engine::Object>(object), object != nullptr});
}

void MsgMgr::UnRegist(eMsg ms, IMsg* handle) {
    if (!handle) return;
    auto it = mHandles_.find(ms);
    if (it == mHandles_.end()) return;
    std::erase_if(it->second, [handle](const Handle& h) { return h.Is(handle); });
}

void MsgMgr::SendMsg(eMsg ms, const std::any& extra) {
    auto it = mHandles_.find(ms);
    if (it == mHandles_.end()) return;
    std::erase_if(it->second, [](const Handle& h) { return !h.IsAlive(); });
    // Handlers may change the list while they run, which would invalidate a loop over the
    // original.
    const std::vector<Handle> copy = it->second;
    for (const Handle& h : copy) {
        if (!h.IsAlive()) continue; // destroyed by an earlier handler of this send
        if (h.handler->HandleMsg(ms, extra)) return;
    }
}

std::vector<IMsg*> MsgMgr::Handlers(eMsg ms) const {
    std::vector<IMsg*> live;
    if (auto it = mHandles_.find(ms); it != mHandles_.end())
        for (const Handle& h : it->second)
            if (h.IsAlive()) live.push_back(h.handler);
    return live;
}

} // namespace Star
