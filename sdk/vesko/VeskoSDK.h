#pragma once
// The native SDK object: the channel plus its four module controllers. The start-up page makes
// one; it stays for the process (INSTANCE), and incoming messages are routed to the module
// named in them.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sdk/vesko/AndroidChannel.h"

namespace Vesko {

class AdsController;
class StatsController;
class AuthController;
class Common;

class VeskoSDK : public AndroidChannel {
public:
    struct ModuleName {
        static constexpr std::int32_t MODULE_ADS = 0;
        static constexpr std::int32_t MODULE_STATIS = 1;
        static constexpr std::int32_t MODULE_AUTH = 2;
        static constexpr std::int32_t MODULE_TOOL = 3;
    };
    static constexpr const char* MODULE_NAME_FIELD = "module_name";
    static constexpr const char* MODULE_CALL_METHOD_DATA = "module_call_method_data";

    // The one instance; null until made.
    static VeskoSDK* INSTANCE;

    explicit VeskoSDK(std::string objectName = "VeskoSDK");
    ~VeskoSDK() override;

    // Wraps a method object into a channel message for `moduleName` and answers the native reply.
    std::optional<std::string> CallAndroid(std::int32_t moduleName, const Json& json);
    using AndroidChannel::CallAndroid;
    void OnReceiveAndroidCall(const std::string& json) override;

    // Shared so that bridges holding a controller outlive this object safely (they then fall back).
    std::shared_ptr<AdsController> ads;
    std::shared_ptr<StatsController> stats;
    std::shared_ptr<AuthController> auth;
    std::shared_ptr<Common> common;

private:
    std::map<std::string, ChannelIntent*> mModuleIntents;
};

} // namespace Vesko
