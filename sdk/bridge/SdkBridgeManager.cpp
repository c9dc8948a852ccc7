/*
 * Holds one bridge each for advertisements, analytics and support, and forwards calls to whichever
 * is installed at the time. The accessors Ads, Events and Support stand between the forwarding
 * methods and the pointers, and throw when a bridge is unset. Initialize fills the gaps with
 * defaults and subscribes to the frame update that drives the ads bridge. Remote integers are read
 * as text through the support bridge and then parsed strictly.
 */
#include "sdk/bridge/SdkBridgeManager.h"

#include <cctype>
#include <charconv>

#include "platform/runtime/Log.h"
#include "platform/runtime/Observable.h"
#include "sdk/bridge/DefaultAdsBridge.h"

namespace OFramework::SdkBridge {

OSSEL_REGISTER_TYPE(SdkBridgeManager, "OFramework.SdkBridge.SdkBridgeManager");

namespace {
// Turns an unset bridge into a NullReferenceException that names the bridge, instead of
// dereferencing a null pointer.
template <class B>
B& Present(const std::shared_ptr<B>& bridge, const char* name) {
    if (!bridge) throw NullReferenceException(std::string("Object reference not set to an instance of an object (") + name + ")");
    return *bridge;
}
} // namespace

void SdkBridgeManager::Initialize() {
    // Only null pointers are filled, so a bridge set before Initialize is kept.
    if (!_adsBridge) _adsBridge = std::make_shared<DefaultAdsBridge>();
    if (!_supportBridge) _supportBridge = std::make_shared<DefaultSurpportBridge>();
    if (!_eventBridge) _eventBridge = std::make_shared<DefaultEventBridge>();
    // The callback captures `this`, so the subscription must not outlive the manager; tick_ holds
    // it as a member.
    tick_ = Engine::Observables::EveryUpdate().Subscribe([this](const std::int64_t& frame) { Update(frame); });
}

// Null is accepted: forwarding calls then throw, while the IsInitialized checks return false and
// Update skips the frame.
void SdkBridgeManager::SetAdsBridge(std::shared_ptr<IAdsBridge> adsBridge) { _adsBridge = std::move(adsBridge); }
void SdkBridgeManager::SetEventBridge(std::shared_ptr<IEventBridge> eventBridge) { _eventBridge = std::move(eventBridge); }
void SdkBridgeManager::SetSupportBridge(std::shared_ptr<ISupportBridge> supportBridge) { _supportBridge = std::move(supportBridge); }

// An unset bridge answers false here rather than throwing, so these checks can be made before
// Initialize.
bool SdkBridgeManager::IsAdsInitialized() { return _adsBridge && _adsBridge->IsInitialized(); }
bool SdkBridgeManager::IsEventInitialized() { return _eventBridge && _eventBridge->IsInitialized(); }
bool SdkBridgeManager::IsSupportInitialized() { return _supportBridge && _supportBridge->IsInitialized(); }

// The reference is borrowed from the shared pointer and does not keep the bridge alive; fetch it
// anew for each call.
IAdsBridge& SdkBridgeManager::Ads() { return Present(_adsBridge, "ads bridge"); }
IEventBridge& SdkBridgeManager::Events() { return Present(_eventBridge, "event bridge"); }
ISupportBridge& SdkBridgeManager::Support() { return Present(_supportBridge, "support bridge"); }

void SdkBridgeManager::LoadAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) {
    Ads().LoadAd(placement, adType, settings);
}
bool SdkBridgeManager::IsReady(const std::string& placement, BridgeAdType adType) { return Ads().IsReady(placement, adType); }
void SdkBridgeManager::ShowAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) {
    Ads().ShowAd(placement, adType, settings);
}
void SdkBridgeManager::CloseAd(const std::string& placement, BridgeAdType adType) { Ads().CloseAd(placement, adType); }
AdListenerTokenPtr SdkBridgeManager::RegesterAdState(const std::string& placement, BridgeAdType adType, AdMessageCallback onAdMessage,
                                                     Engine::CancellationToken owner) {
    return Ads().RegesterAdState(placement, adType, std::move(onAdMessage), std::move(owner));
}
void SdkBridgeManager::UnRegisterAdState(const AdListenerTokenPtr& listenner) { Ads().UnRegisterAdState(listenner); }

void SdkBridgeManager::LogEvent(const std::string& key, const EventObject& obj, EventPlatform eventPlatform) {
    Events().LogEvent(key, obj, eventPlatform);
}

std::string SdkBridgeManager::GetCountryCode() { return Support().GetCountryCode(); }
std::string SdkBridgeManager::GetChannel() { return Support().GetChannel(); }
std::string SdkBridgeManager::GetSystemVersion() { return Support().GetSystemVersion(); }
std::string SdkBridgeManager::GetAppVersionName() { return Support().GetAppVersionName(); }
std::string SdkBridgeManager::GetDeviceId() { return Support().GetDeviceId(); }
std::string SdkBridgeManager::GetKeychainValueWithKey(const std::string& key) { return Support().GetKeychainValueWithKey(key); }
void SdkBridgeManager::SetKeychainValue(const std::string& key, const std::string& value) { Support().SetKeychainValue(key, value); }
void SdkBridgeManager::Rate() { Support().Rate(); }
Engine::Task<std::string> SdkBridgeManager::GetRemoteConfigAsync(const std::string& key) { return Support().GetRemoteConfigAsync(key); }

// `key` is taken by value because it is used again after the co_await, when a caller's string
// could be gone.
Engine::Task<std::int32_t> SdkBridgeManager::GetIntRemoteConfigAsync(std::string key, std::int32_t defaultValue) {
    std::string text = co_await GetRemoteConfigAsync(key);
    Engine::Debug::Log("Get remote config key = " + key + ", value = " + text);
    // With a default of 5, "42" gives 42, while an empty text or "4x" gives 5.
    co_return ParseInt32(text).value_or(defaultValue);
}

// The bridge stays alive through its own delivery even if a listener replaces it.
void SdkBridgeManager::Update(std::int64_t) {
    if (auto bridge = _adsBridge) bridge->Update();
}

std::optional<std::int32_t> ParseInt32(const std::string& text) {
    // Taking the character as unsigned char matters: std::isspace is undefined for negative values
    // other than EOF.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && blank(*begin)) ++begin;
    while (end > begin && blank(end[-1])) --end;
    // "+7" loses its plus and gives 7. "+-7" keeps it and is refused; dropping the plus there
    // would let it pass as -7.
    if (end - begin > 1 && begin[0] == '+' && begin[1] != '-') ++begin; // from_chars takes a minus only
    std::int32_t value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // The number must fill the whole trimmed range: " 12 " gives 12, "12a" stops early and gives
    // nothing, and "2147483648" fails as out of range.
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return value;
}

} // namespace OFramework::SdkBridge
