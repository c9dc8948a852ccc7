#pragma once
// The support bridge: device and store facts, stored key-value texts and remote configuration.
#include <string>

#include "platform/runtime/Task.h"

namespace OFramework::SdkBridge {

class ISupportBridge {
public:
    virtual ~ISupportBridge() = default;
    virtual bool IsInitialized() = 0;
    virtual std::string GetCountryCode() = 0;
    virtual std::string GetChannel() = 0;
    virtual std::string GetSystemVersion() = 0;
    virtual std::string GetAppVersionName() = 0;
    virtual std::string GetDeviceId() = 0;
    virtual std::string GetKeychainValueWithKey(const std::string& key) = 0;
    virtual void Rate() = 0;
    virtual void SetKeychainValue(const std::string& key, const std::string& value) = 0;
    virtual Engine::Task<std::string> GetRemoteConfigAsync(const std::string& key) = 0;
};

// The one support bridge: engine facts and the key-value settings store; remote configuration
// is always empty, so every remote value takes its default.
class DefaultSurpportBridge : public ISupportBridge {
public:
    bool IsInitialized() override { return true; }
    std::string GetCountryCode() override { return "US"; }
    std::string GetChannel() override { return "organic"; }
    std::string GetSystemVersion() override;
    std::string GetAppVersionName() override;
    std::string GetDeviceId() override;
    std::string GetKeychainValueWithKey(const std::string& key) override;
    void Rate() override {}
    void SetKeychainValue(const std::string& key, const std::string& value) override;
    Engine::Task<std::string> GetRemoteConfigAsync(const std::string& key) override;
};

} // namespace OFramework::SdkBridge
