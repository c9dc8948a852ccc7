#pragma once
// An exchangeable advertisement bridge: readiness, load, show and close by placement and type,
// and a stream of state messages delivered to registered listeners once per frame.
#include <optional>
#include <string>

#include "sdk/bridge/AdTypes.h"

namespace OFramework::SdkBridge {

class IAdsBridge {
public:
    virtual ~IAdsBridge() = default;

    virtual bool IsInitialized() = 0;
    virtual bool IsReady(const std::string& placement, BridgeAdType adType) = 0;
    virtual void LoadAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) = 0;
    virtual void ShowAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) = 0;
    virtual void CloseAd(const std::string& placement, BridgeAdType adType) = 0;
    virtual AdListenerTokenPtr RegesterAdState(const std::string& placement, BridgeAdType adType,
                                               AdMessageCallback onAdMessage, Engine::CancellationToken owner = {}) = 0;
    virtual void UnRegisterAdState(const AdListenerTokenPtr& token) = 0;
    // Delivers the queued states; called once per frame on the main thread.
    virtual void Update() = 0;
};

} // namespace OFramework::SdkBridge
