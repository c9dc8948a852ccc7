#pragma once
// Binding an account to WeChat. In development mode the authorisation codes are those of the
// desktop SDK simulator, "devwx-<openid>" (openid: 1 to 64 of A-Z a-z 0-9 _ -); outside it no
// code exchange is configured and binding is refused.
#include <optional>
#include <string>
#include <string_view>

#include "backend/Call.h"

namespace Star::Backend::WeChat {

// "/api/user/wechat/sign": the authorisation request text handed to the WeChat SDK.
Reply Sign(const Call& call);
// "/api/user/wechat/bind": binds the code's WeChat identity to the caller's account.
Reply Bind(const Call& call);

// The openid of a development code, or nothing when the text is not one.
std::optional<std::string> DevelopmentOpenId(std::string_view authCode);

} // namespace Star::Backend::WeChat
