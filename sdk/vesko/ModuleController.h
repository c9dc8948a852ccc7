#pragma once
// What the four module controllers share: their owner, the platform check, sending one method
// object to their module, and the rule that an operation's own error is logged and answered
// with its fallback.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "sdk/vesko/AndroidChannel.h"
#include "sdk/vesko/MethodObject.h"

namespace Vesko {

class VeskoSDK;

class ModuleController : public ChannelIntent {
public:
    static constexpr const char* METHOD_NAME = Vesko::METHOD_NAME;
    static constexpr const char* METHOD_PARAMS = Vesko::METHOD_PARAMS;

    bool IsConsume(std::int32_t) override { return false; }

    // The owner; cleared when it ends, after which every call falls back.
    VeskoSDK* veskoSDK;
    // The platform, read when the controller is made: whether it reaches a native SDK.
    const bool isAndroid;

protected:
    ModuleController(VeskoSDK* owner, std::int32_t moduleName, const char* controllerName);

    // Sends one call to this module; absent off Android or without a channel.
    std::optional<std::string> Send(const std::string& methodName, std::vector<Json> params = {});
    // A call whose answer is not used.
    void Tell(const char* operation, const std::string& methodName, std::vector<Json> params = {});
    // A call answered with a text: the answer, or `fallback` when there is none.
    std::string AskText(const char* operation, const std::string& methodName, std::vector<Json> params,
                        const std::string& fallback);

    // Runs `body` on Android; off Android, or when it raises, answers `fallback` (an error is logged).
    template <class R, class F>
    R Guarded(const char* operation, R fallback, F&& body) {
        if (!isAndroid) return fallback;
        try {
            return body();
        } catch (const std::exception& e) {
            LogFailure(operation, e.what());
            return fallback;
        }
    }
    template <class F>
    void Guarded(const char* operation, F&& body) {
        Guarded(operation, 0, [&] { return body(), 0; });
    }
    // The answer, or `fallback` when there is none.
    static std::string AnswerOr(const std::optional<std::string>& answer, const std::string& fallback) {
        return answer ? *answer : fallback;
    }
    void LogFailure(const char* operation, const std::string& what) const;

private:
    std::int32_t moduleName_;
    const char* controllerName_;
};

} // namespace Vesko
