#pragma once
// The game's message hub: pages that do not know each other talk through it. A message goes to
// its handlers in registration order until one of them consumes it. Handlers are not owned:
// pages register when they start and unregister when they close, and a handler that is gone
// (its page destroyed) is dropped at the next send of the message. Main thread only.
#include <any>
#include <map>
#include <memory>
#include <vector>

#include "framework/core/PlainSingleton.h"
#include "game/roster/IMsg.h"
#include "platform/scene/Object.h"

namespace Star {

class MsgMgr : public OFramework::PlainSingleton<MsgMgr> {
public:
    // Adds the handler at the end of the message's list unless it is there already; null does
    // nothing.
    void Regist(eMsg ms, IMsg* handle);
    void UnRegist(eMsg ms, IMsg* handle);
    // Drops the message's dead handlers, then offers it to a copy of the list, so handlers may
    // register and unregister while it runs; a handler gone meanwhile is skipped.
    void SendMsg(eMsg ms, const std::any& extra = {});

    // The live handlers of a message, in order.
    std::vector<IMsg*> Handlers(eMsg ms) const;

private:
    friend class OFramework::PlainSingleton<MsgMgr>;
    MsgMgr() = default;

    struct Handle {
        IMsg* handler = nullptr;
        std::weak_ptr<const bool> alive;
        // Set when the handler is an engine object (a page): it is dead once its destroy began.
        Engine::WeakRef<Engine::Object> object;
        bool isObject = false;

        bool IsAlive() const;
        bool Is(const IMsg* other) const;
    };

    std::map<eMsg, std::vector<Handle>> mHandles_;
};

} // namespace Star
