#pragma once
// Exchangeable analytics bridges: an event name, an optional parameter object and the analytics
// platform to address. The base bridge routes by platform; the default bridge only logs.
#include <cstdint>
#include <string>

#include "sdk/bridge/EventObject.h"

namespace OFramework::SdkBridge {

// `All` lets the native SDK decide; the others are analytics services behind it.
enum class EventPlatform : std::int32_t { All = 0, AF = 1, GA = 2, FB = 3, UM = 4 };

class IEventBridge {
public:
    virtual ~IEventBridge() = default;
    virtual bool IsInitialized() = 0;
    virtual void LogEvent(const std::string& key, const EventObject& obj, EventPlatform eventPlatform) = 0;
};

class EventBaseBridge : public IEventBridge {
public:
    // Hands the event to the platform's operation; a value outside the five drops it.
    void LogEvent(const std::string& key, const EventObject& obj, EventPlatform eventPlatform) override;
    bool IsInitialized() override = 0;

protected:
    virtual void LogAllPlatformEvent(const std::string& key, const EventObject& obj) = 0;
    virtual void LogAFEvent(const std::string& key, const EventObject& obj) = 0;
    virtual void LogGAEvent(const std::string& key, const EventObject& obj) = 0;
    virtual void LogFBEvent(const std::string& key, const EventObject& obj) = 0;
    virtual void LogUMEvent(const std::string& key, const EventObject& obj) = 0;
};

// Answers until the start-up page installs the native analytics bridge: events only reach the log.
class DefaultEventBridge : public IEventBridge {
public:
    bool IsInitialized() override { return true; }
    void LogEvent(const std::string& key, const EventObject& obj, EventPlatform eventPlatform) override;
};

} // namespace OFramework::SdkBridge
