#pragma once
// The tool module (3): environment and channel facts, install checks, the user id, server time
// and API-error reports.
#include <cstdint>
#include <string>

#include "sdk/vesko/ModuleController.h"

namespace Vesko {

class Common : public ModuleController {
public:
    struct CommonCallMethodNames {
        static constexpr const char* GetEnvironmentVariable = "GetEnvironmentVariable";
        static constexpr const char* SyncServerTime = "SyncServerTime";
        static constexpr const char* getChannel = "getChannel";
        static constexpr const char* getPayPlatform = "getPayPlatform";
        static constexpr const char* isInstallApp = "isInstallApp";
        static constexpr const char* getUserId = "getUserId";
        static constexpr const char* setUserId = "setUserId";
        static constexpr const char* addApiError = "addApiError";
    };
    struct InstallType {
        static constexpr std::int32_t ALI_PAY = 1;
        static constexpr std::int32_t WECHAT = 2;
    };

    explicit Common(VeskoSDK* owner);

    std::string GetEnvironmentVariable(const std::string& key);
    void SyncServerTime(double time);
    std::string getChannel();
    std::int32_t getPayPlatform();
    std::string isInstallApp(std::int32_t type);
    bool isInstallAliPay();
    bool isInstallWechat();
    std::string GetUserId();
    void SetUserId(const std::string& userId);
    // Logs the failure everywhere; reports it to the native side on Android (without the
    // response body).
    void AddApiError(const std::string& url, const std::string& method, const std::string& body,
                     const std::string& response_body, const std::string& erroMsg, std::int64_t responseCode);

    // The tool module sends nothing the game handles.
    void Consume(const Json&) override {}

private:
    bool InstalledFlag(const char* operation, std::int32_t type);
};

} // namespace Vesko
