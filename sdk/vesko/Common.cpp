/*
 * Asks the native side for environment, channel, install and user facts, and passes it the user
 * id, server time and API errors. Questions run under Guarded, directly or through AskText, so a
 * missing or failed answer becomes the method's fallback value.
 */
#include "sdk/vesko/Common.h"

#include <charconv>
#include <stdexcept>

#include "platform/runtime/Format.h"
#include "sdk/vesko/VeskoSDK.h"

namespace Vesko {

using N = Common::CommonCallMethodNames;

Common::Common(VeskoSDK* owner) : ModuleController(owner, VeskoSDK::ModuleName::MODULE_TOOL, "Common") {}

std::string Common::GetEnvironmentVariable(const std::string& key) {
    return AskText("GetEnvironmentVariable", N::GetEnvironmentVariable, {key}, "");
}

// The time travels as a text argument, not as a JSON number.
void Common::SyncServerTime(double time) { Tell("SyncServerTime", N::SyncServerTime, {Engine::ShortestText(time)}); }

std::string Common::getChannel() { return AskText("getChannel", N::getChannel, {}, ""); }

std::int32_t Common::getPayPlatform() {
    return Guarded("getPayPlatform", std::int32_t{-1}, [&] {
        std::string answer = AnswerOr(Send(N::getPayPlatform), "");
        // No answer gives -1 without a log entry; a malformed one throws below, and Guarded logs
        // it before giving -1.
        if (answer.empty()) return std::int32_t{-1};
        std::int32_t value = 0;
        auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), value);
        // from_chars stops at the first foreign character, so the end check is what rejects "12a",
        // while "12" gives 12. A value beyond 32 bits sets the error.
        if (error != std::errc() || end != answer.data() + answer.size())
            throw std::runtime_error("the answer is not a number: " + answer);
        return value;
    });
}

std::string Common::isInstallApp(std::int32_t type) {
    return AskText("isInstallApp", N::isInstallApp, {type}, "false");
}

// Parsing runs after the Guarded call inside isInstallApp has ended, so an answer that is neither
// true nor false needs this catch. Off Android the fallback "false" parses normally and logs
// nothing.
bool Common::InstalledFlag(const char* operation, std::int32_t type) {
    try {
        return ParseBoolAnswer(isInstallApp(type));
    } catch (const std::exception& e) {
        LogFailure(operation, e.what());
        return false;
    }
}

bool Common::isInstallAliPay() { return InstalledFlag("isInstallAliPay", InstallType::ALI_PAY); }
bool Common::isInstallWechat() { return InstalledFlag("isInstallWechat", InstallType::WECHAT); }

std::string Common::GetUserId() { return AskText("GetUserId", N::getUserId, {}, ""); }

void Common::SetUserId(const std::string& userId) { Tell("SetUserId", N::setUserId, {userId}); }

void Common::AddApiError(const std::string& url, const std::string& method, const std::string& body, const std::string&,
                         const std::string& erroMsg, std::int64_t responseCode) {
    Engine::Debug::Log("AddApiError : " + url + " : " + erroMsg + " code : " + std::to_string(responseCode));
    Tell("AddApiError", N::addApiError, {url, method, body, erroMsg, responseCode});
}

} // namespace Vesko
