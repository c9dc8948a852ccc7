/*
 * Ties the caller's account to a WeChat identity and makes the request text for the SDK. A bind
 * reads the identity out of the authorisation code, checks that neither the identity nor the
 * account is tied to a different partner, then writes the identity, account type and display
 * fields in one UPDATE. Binding the same pair again passes both checks.
 */
#include "backend/WeChat.h"

#include "platform/crypto/Crypto.h"

namespace Star::Backend::WeChat {
namespace {

constexpr std::string_view kDevPrefix = "devwx-";
constexpr size_t kMaxOpenIdLength = 64;

bool IsOpenIdChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

// "devwx-abc_1" gives "abc_1"; "devwx-" alone, or one character outside the set, gives nothing.
std::optional<std::string> DevelopmentOpenId(std::string_view authCode) {
    if (!authCode.starts_with(kDevPrefix)) return std::nullopt;
    const std::string_view openId = authCode.substr(kDevPrefix.size());
    if (openId.empty() || openId.size() > kMaxOpenIdLength) return std::nullopt;
    for (char c : openId) {
        if (!IsOpenIdChar(c)) return std::nullopt;
    }
    return std::string(openId);
}

Reply Sign(const Call& call) {
    const Json request = {
        {"appid", call.config.wechatAppId},
        {"scope", "snsapi_userinfo"},
        {"state", Engine::Crypto::Base64UrlEncode(Engine::Crypto::RandomBytes(12))},
    };
    return Reply::Success(Json{{"sign", Engine::ToJsonText(request)}});
}

Reply Bind(const Call& call) {
    const auto authCode = TextParam(call.params, "auth_code");
    if (!authCode || authCode->empty()) return Reply::Refuse(Code::BadRequest, "auth_code is missing");
    // Without dev no code yields an openid, so the bind ends in the refusal below.
    const auto openId = call.config.dev ? DevelopmentOpenId(*authCode) : std::nullopt;
    if (!openId) return Reply::Refuse(Code::WeChatCodeRejected, "the authorisation code was not accepted");

    Db::Statement owner(call.db, "SELECT uid FROM accounts WHERE wechat_openid = ?");
    if (const auto uid = owner.BindAll(*openId).OptionalInt(); uid && *uid != call.uid) {
        return Reply::Refuse(Code::WeChatAlreadyBound, "this WeChat account is bound to another account");
    }
    Db::Statement current(call.db, "SELECT wechat_openid FROM accounts WHERE uid = ?");
    current.BindAll(call.uid).Step();
    // NULL is tested first: the SQLite cursor reads it as an empty text, which would look like
    // another identity.
    if (!current.IsNull(0) && current.Text(0) != *openId) {
        return Reply::Refuse(Code::AccountBoundToOtherWeChat, "the account is bound to another WeChat account");
    }

    // An accepted openid is ASCII, so cutting at 12 bytes splits no character; a shorter one is
    // taken whole.
    const std::string nickName = "微信用户" + openId->substr(0, 12);
    const std::string avatar;
    Db::Statement bind(call.db,
                       "UPDATE accounts SET wechat_openid = ?, account_type = ?, nick_name = ?, avatar = ? WHERE uid = ?");
    bind.BindAll(*openId, kWeChatAccountType, nickName, avatar, call.uid).Run();
    return Reply::Success(Json{{"nick_name", nickName}, {"avatar", avatar}});
}

} // namespace Star::Backend::WeChat
