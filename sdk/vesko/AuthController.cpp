/*
 * Turns authorisation and sharing requests into method objects for the native side, and turns the
 * replies into AuthMessage records. Requests leave through Tell, which gives no answer back; an
 * authorisation's outcome arrives later in Consume, which brings three reply shapes to one record
 * and publishes it on authResultCallback.
 */
#include "sdk/vesko/AuthController.h"

#include "sdk/vesko/VeskoSDK.h"

namespace Vesko {

AuthController::AuthController(VeskoSDK* owner) : ModuleController(owner, VeskoSDK::ModuleName::MODULE_AUTH, "AuthController") {}

void AuthController::auth(std::int32_t type, const std::string& auth_str, const std::string& auth_tag) {
    Tell("auth", AuthCallMethodNames::auth, {type, auth_str, auth_tag});
}

void AuthController::authAli(const std::string& auth_str, const std::string& auth_tag) { auth(AuthType::AUTH_ALI, auth_str, auth_tag); }

void AuthController::authWechat(const std::string& auth_str, const std::string& auth_tag) {
    auth(AuthType::AUTH_WECHAT, auth_str, auth_tag);
}

void AuthController::ShareTextToWxSession(const std::string& text) {
    if (text.empty()) return;
    Tell("ShareTextToWxSession", AuthCallMethodNames::shareTextToWxSession, {text});
}

void AuthController::ShareImageToWxSession(const std::string& path) {
    if (path.empty()) return;
    Tell("ShareImageToWxSession", AuthCallMethodNames::shareImageToWxSession, {path});
}

void AuthController::Consume(const Json& obj) {
    std::string name = MethodName(obj);
    AuthMessage message;
    if (name == AuthReceiveMethodNames::authResult) {
        message.status = AuthStatus::AUTH_SUCCESS;
        message.auth_code = ParamText(obj, 0);
        message.result = ParamText(obj, 1);
        message.auth_tag = ParamText(obj, 2);
    } else if (name == AuthReceiveMethodNames::authError) {
        // A status that is not a number makes ParamNumber throw before OnNext, so that message
        // publishes nothing.
        message.status = static_cast<std::int32_t>(ParamNumber(obj, 0));
        message.error_message = ParamText(obj, 1);
        message.auth_tag = ParamText(obj, 2);
    } else if (name == AuthReceiveMethodNames::authWeChatResult) {
        // The arguments sit one place later than in authResult: code at 1, error text at 2, tag at
        // 3. The code decides the outcome: an empty one with the text "denied" gives WECHAT_ERR
        // and "denied".
        std::string code = ParamText(obj, 1);
        message.auth_tag = ParamText(obj, 3);
        if (code.empty()) {
            message.status = AuthStatus::WECHAT_ERR;
            message.error_message = ParamText(obj, 2);
        } else {
            message.status = AuthStatus::AUTH_SUCCESS;
            message.auth_code = code;
            message.result = "OK";
        }
    } else {
        // An unknown name leaves before OnNext, so subscribers don't get an unfilled record.
        return;
    }
    authResultCallback.OnNext(message);
}

} // namespace Vesko
