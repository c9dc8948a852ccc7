#pragma once
#include <string>

#include "framework/core/Arguments.h"

namespace OFramework::Event {

// What a handler receives: the published values (shared by every handler of one publication),
// the dispatcher that delivered them and the key published.
class EventArguments : public Arguments {
public:
    EventArguments() = default;
    EventArguments(std::string dispatcherName, std::string eventKey, Arguments values)
        : Arguments(std::move(values)), dispatcherName(std::move(dispatcherName)), eventKey(std::move(eventKey)) {}

    std::string dispatcherName;
    std::string eventKey;
};

} // namespace OFramework::Event
