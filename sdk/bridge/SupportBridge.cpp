/*
 * Answers support queries from the engine at each call and keeps keychain values in PlayerPrefs,
 * where both keychain methods use the caller's key unchanged.
 */
#include "sdk/bridge/SupportBridge.h"

#include "platform/runtime/Application.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/runtime/SystemInfo.h"

namespace OFramework::SdkBridge {

// This is the engine's version, not the operating system's.
std::string DefaultSurpportBridge::GetSystemVersion() { return Engine::Application::engineVersion(); }
std::string DefaultSurpportBridge::GetAppVersionName() { return Engine::Application::version(); }
std::string DefaultSurpportBridge::GetDeviceId() { return Engine::SystemInfo::deviceUniqueIdentifier(); }

// A missing key reads as empty text, just like a stored empty value.
std::string DefaultSurpportBridge::GetKeychainValueWithKey(const std::string& key) { return Engine::PlayerPrefs::GetString(key, ""); }

void DefaultSurpportBridge::SetKeychainValue(const std::string& key, const std::string& value) {
    Engine::PlayerPrefs::SetString(key, value);
}

// The empty text fails ParseInt32, so the manager's integer reader returns its default.
Engine::Task<std::string> DefaultSurpportBridge::GetRemoteConfigAsync(const std::string&) { return Engine::FromResult(std::string()); }

} // namespace OFramework::SdkBridge
