#pragma once
// The analytics bridge over the native SDK's stats module.
#include <string>

#include "sdk/bridge/EventBridge.h"
#include "sdk/vesko/StatsController.h"

namespace SDKBridge {

using OFramework::SdkBridge::EventBaseBridge;
using OFramework::SdkBridge::EventDict;
using OFramework::SdkBridge::EventObject;

class VeskoEventSDKBridge : public EventBaseBridge {
public:
    bool IsInitialized() override { return true; }

    // A map is taken as it is; any other object becomes one text entry per top-level field that
    // holds a text, a number or a boolean.
    static EventDict ObjToDic(const EventObject& obj);

protected:
    void LogAllPlatformEvent(const std::string& key, const EventObject& obj) override;
    void LogAFEvent(const std::string& key, const EventObject& obj) override;
    void LogGAEvent(const std::string& key, const EventObject& obj) override;
    void LogFBEvent(const std::string& key, const EventObject& obj) override;
    void LogUMEvent(const std::string& key, const EventObject& obj) override;

private:
    static Vesko::StatsController* Stats();
};

} // namespace SDKBridge
