#pragma once
// The framework's manager of the three exchangeable SDK bridges (advertisements, analytics,
// support). Game code talks to it, never to an SDK; until the start-up page installs the native
// bridges, the default ones answer. Once per frame it has the advertisement bridge deliver its
// queued states.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/ManagerBase.h"
#include "framework/core/TypeRegistry.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/Task.h"
#include "sdk/bridge/EventBridge.h"
#include "sdk/bridge/IAdsBridge.h"
#include "sdk/bridge/SupportBridge.h"

namespace OFramework::SdkBridge {

class SdkBridgeManager : public ManagerBase<SdkBridgeManager> {
public:
    // Fills every bridge still unset with its default and starts the per-frame delivery.
    void Initialize() override;

    // A replaced bridge is dropped with its tokens, queued states and held closes.
    void SetAdsBridge(std::shared_ptr<IAdsBridge> adsBridge);
    void SetEventBridge(std::shared_ptr<IEventBridge> eventBridge);
    void SetSupportBridge(std::shared_ptr<ISupportBridge> supportBridge);
    IAdsBridge* AdsBridge() const { return _adsBridge.get(); }
    IEventBridge* EventBridge() const { return _eventBridge.get(); }
    ISupportBridge* SupportBridge() const { return _supportBridge.get(); }

    bool IsAdsInitialized();
    bool IsEventInitialized();
    bool IsSupportInitialized();

    void LoadAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings);
    bool IsReady(const std::string& placement, BridgeAdType adType);
    void ShowAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings);
    void CloseAd(const std::string& placement, BridgeAdType adType);
    // `owner`, when given, ends the listener with its owner even before it is unregistered.
    AdListenerTokenPtr RegesterAdState(const std::string& placement, BridgeAdType adType, AdMessageCallback onAdMessage,
                                       Engine::CancellationToken owner = {});
    void UnRegisterAdState(const AdListenerTokenPtr& listenner);

    void LogEvent(const std::string& key, const EventObject& obj, EventPlatform eventPlatform);

    std::string GetCountryCode();
    std::string GetChannel();
    std::string GetSystemVersion();
    std::string GetAppVersionName();
    std::string GetDeviceId();
    std::string GetKeychainValueWithKey(const std::string& key);
    void SetKeychainValue(const std::string& key, const std::string& value);
    void Rate();
    Engine::Task<std::string> GetRemoteConfigAsync(const std::string& key);
    // The remote value as a decimal int32, or defaultValue when it is not one.
    Engine::Task<std::int32_t> GetIntRemoteConfigAsync(std::string key, std::int32_t defaultValue);

    void Update(std::int64_t frame);

private:
    friend class OFramework::TypeRegistry;
    SdkBridgeManager() = default;

    IAdsBridge& Ads();
    IEventBridge& Events();
    ISupportBridge& Support();

    std::shared_ptr<IAdsBridge> _adsBridge;
    std::shared_ptr<IEventBridge> _eventBridge;
    std::shared_ptr<ISupportBridge> _supportBridge;
    Engine::Subscription tick_;
};

// The int32 that `text` spells in decimal (blanks around and a sign allowed), if any.
std::optional<std::int32_t> ParseInt32(const std::string& text);

} // namespace OFramework::SdkBridge
