#pragma once
// One event whose handlers take the element and the proxy; Proxy raises it. Kept for pages that
// want to hand an element's events to code that does not know the element.
#include <any>
#include <vector>

#include "framework/core/Delegate.h"

namespace Engine {
class Node;
}

namespace Star {

class EventProxy {
public:
    using Handler = OFramework::Delegate<void(Engine::Node*, EventProxy&)>;

    void AddListener(Handler handler);
    void RemoveListener(const Handler& handler);
    bool HasListeners() const { return !handlers_.empty(); }

    // Raises the event with (go, this proxy) when it has handlers; `data` is not passed on.
    void Proxy(const std::any& data, Engine::Node* go);

private:
    std::vector<Handler> handlers_;
};

} // namespace Star
