// The facade's SDK bridge family: each call goes to SdkBridgeManager unchanged.
#include "framework/core/Ossel.h"
#include "sdk/bridge/SdkBridgeManager.h"

namespace OFramework {

using namespace SdkBridge;

// Returns the manager's Instance() pointer, whereas the forwarding calls below go through
// Require().
SdkBridgeManager* Ossel::SdkMgr() { return SdkBridgeManager::Instance(); }

// The manager is looked up again on each call and no reference is kept here. It passes the request
// to the ads bridge installed at that moment, and throws NullReferenceException if none is set.
void Ossel::LoadAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) {
    SdkBridgeManager::Require().LoadAd(placement, adType, settings);
}
bool Ossel::IsAdReady(const std::string& placement, BridgeAdType adType) { return SdkBridgeManager::Require().IsReady(placement, adType); }
void Ossel::ShowAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) {
    SdkBridgeManager::Require().ShowAd(placement, adType, settings);
}
void Ossel::CloseAd(const std::string& placement, BridgeAdType adType) { SdkBridgeManager::Require().CloseAd(placement, adType); }
// The callback and the owner token are moved down to the bridge. Keep the returned token: it is
// what UnRegisterAdState takes to end the listener.
Ossel::AdListenerTokenPtr Ossel::RegesterAdState(const std::string& placement, BridgeAdType adType, AdMessageCallback onAdMessage,
                                                 Engine::CancellationToken owner) {
    return SdkBridgeManager::Require().RegesterAdState(placement, adType, std::move(onAdMessage), std::move(owner));
}
// Shorthand that passes an empty placement and BridgeAdType::Unknown to the overload above; which
// messages that pair matches is up to the ads bridge.
Ossel::AdListenerTokenPtr Ossel::RegesterAdState(AdMessageCallback onAdMessage, Engine::CancellationToken owner) {
    return RegesterAdState("", BridgeAdType::Unknown, std::move(onAdMessage), std::move(owner));
}
void Ossel::UnRegisterAdState(const AdListenerTokenPtr& token) { SdkBridgeManager::Require().UnRegisterAdState(token); }
void Ossel::LogEvent(const std::string& key, const EventObject& obj, EventPlatform eventPlatform) {
    SdkBridgeManager::Require().LogEvent(key, obj, eventPlatform);
}
std::string Ossel::GetCountryCode() { return SdkBridgeManager::Require().GetCountryCode(); }
std::string Ossel::GetChannel() { return SdkBridgeManager::Require().GetChannel(); }
std::string Ossel::GetSystemVersion() { return SdkBridgeManager::Require().GetSystemVersion(); }
std::string Ossel::GetAppVersionName() { return SdkBridgeManager::Require().GetAppVersionName(); }
std::string Ossel::GetDeviceId() { return SdkBridgeManager::Require().GetDeviceId(); }
// The support bridge decides where these values live; the default one keeps them in PlayerPrefs.
std::string Ossel::GetKeychainValueWithKey(const std::string& key) { return SdkBridgeManager::Require().GetKeychainValueWithKey(key); }
void Ossel::SetKeychainValue(const std::string& key, const std::string& value) { SdkBridgeManager::Require().SetKeychainValue(key, value); }
Engine::Task<std::string> Ossel::GetRemoteConfigAsync(const std::string& key) { return SdkBridgeManager::Require().GetRemoteConfigAsync(key); }
// The manager's coroutine takes the key by value, so the caller's string may end before the task
// completes.
Engine::Task<std::int32_t> Ossel::GetIntRemoteConfigAsync(const std::string& key, std::int32_t defaultValue) {
    return SdkBridgeManager::Require().GetIntRemoteConfigAsync(key, defaultValue);
}
// Has no effect while the default support bridge is installed, as its Rate is empty.
void Ossel::Rate() { SdkBridgeManager::Require().Rate(); }

} // namespace OFramework
