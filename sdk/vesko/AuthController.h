/*
 * Requests return nothing to the caller: they go out through the base class, and an
 * authorisation's outcome comes back as a channel message that Consume publishes on
 * authResultCallback.
 */
#pragma once
// The auth module (2): WeChat and AliPay authorisation and WeChat sharing. Results arrive as
// AuthMessage records on the main thread.
#include <cstdint>
#include <string>

#include "platform/runtime/Observable.h"
#include "sdk/vesko/ModuleController.h"

namespace Vesko {

struct AuthCallMethodNames {
    static constexpr const char* auth = "auth";
    static constexpr const char* shareTextToWxSession = "shareTextToWxSession";
    static constexpr const char* shareImageToWxSession = "shareImageToWxSession";
};
// Consume compares these texts exactly and ignores a message with another name.
struct AuthReceiveMethodNames {
    static constexpr const char* authResult = "authResult";
    static constexpr const char* authError = "authError";
    static constexpr const char* authWeChatResult = "authWeChatResult";
};

class AuthController : public ModuleController {
public:
    explicit AuthController(VeskoSDK* owner);

    Engine::Subject<AuthMessage> authResultCallback;

    // `type` travels as a JSON number; the two wrappers below pass AuthType::AUTH_ALI and
    // AUTH_WECHAT.
    void auth(std::int32_t type, const std::string& auth_str, const std::string& auth_tag);
    void authAli(const std::string& auth_str, const std::string& auth_tag);
    void authWechat(const std::string& auth_str, const std::string& auth_tag);
    // An empty text here, or an empty path below, sends nothing.
    void ShareTextToWxSession(const std::string& text);
    void ShareImageToWxSession(const std::string& path);

    void Consume(const Json& obj) override;
};

} // namespace Vesko
