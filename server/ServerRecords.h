#pragma once
// The records that cross the wire: the answer envelope, the typed answer, and each endpoint's
// request and response record. JSON keys are the field names, in declaration order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Star::Server {

// The endpoints, appended to the base URL.
namespace ApiPath {
inline constexpr const char* CurrentTime = "/api/current_time";
inline constexpr const char* Login = "/api/user/login";
inline constexpr const char* Info = "/api/info";
inline constexpr const char* WeChatSign = "/api/user/wechat/sign";
inline constexpr const char* WeChatBind = "/api/user/wechat/bind";
inline constexpr const char* AddCash = "/api/user/add_cash";
inline constexpr const char* DataPush = "/api/user/data/push";
inline constexpr const char* RankToday = "/api/rank/today";
inline constexpr const char* RankDrawReward = "/api/rank/draw_reward";
inline constexpr const char* WithdrawList = "/api/withdraw/list";
inline constexpr const char* Withdraw = "/api/withdraw";
inline constexpr const char* WithdrawRecords = "/api/withdraw/records";
} // namespace ApiPath

// The result codes the game acts on; every other non-zero code is a plain refusal.
namespace ResultCode {
inline constexpr std::int32_t Success = 0;
inline constexpr std::int32_t LoginStopped = 1001;
// The token is missing, expired or revoked: the game logs in again.
inline constexpr std::int32_t TokenInvalid = 10006;
inline constexpr std::int32_t WeChatAlreadyBound = 20101;
inline constexpr std::int32_t NotBoundToWeChat = 20201;
inline constexpr std::int32_t WithdrawDailyLimit = 20202;
inline constexpr std::int32_t AbnormalBehaviour = 20203;
} // namespace ResultCode

// The answer as it arrives: `data` is URL-safe Base64 of IV + ciphertext of the response record.
struct ServerResponseEncrypt {
    std::int32_t code = 0;
    std::string message;
    std::string data;
    STAR_JSON_FIELDS(ServerResponseEncrypt, code, message, data)
};

// The answer an endpoint sees. Non-zero codes come back here, never as errors; `data` is then
// absent.
template <class T>
struct ServerResponse {
    std::int32_t code = 0;
    std::string message;
    std::optional<T> data;
    STAR_JSON_FIELDS(ServerResponse, code, message, data)
};

// ---- Time -------------------------------------------------------------------------------------

struct ServerTimeResponse {
    std::int32_t current_time = 0; // Unix seconds
    STAR_JSON_FIELDS(ServerTimeResponse, current_time)
};

// ---- Account ----------------------------------------------------------------------------------

struct UserInfo {
    std::string token; // not used by the game: only the login answer sets the token
    std::int32_t uid = 0;
    std::int32_t account_type = 0; // 2: bound to WeChat
    std::string nick_name;
    std::string avatar;
    std::int32_t first_login = 0; // Unix seconds
    std::int32_t play_days = 0;
    bool operator==(const UserInfo&) const = default;
    STAR_JSON_FIELDS(UserInfo, token, uid, account_type, nick_name, avatar, first_login, play_days)
};

// The player's place in yesterday's daily rank and its prize.
struct RankRewardInfo {
    std::int32_t ranking = 0; // 1 = first
    std::int32_t reward_cash = 0; // fen
    bool operator==(const RankRewardInfo&) const = default;
    STAR_JSON_FIELDS(RankRewardInfo, ranking, reward_cash)
};

struct LoginRequest {
    std::string device_id;
    STAR_JSON_FIELDS(LoginRequest, device_id)
};

struct LoginResponse {
    std::string token;
    STAR_JSON_FIELDS(LoginResponse, token)
};

struct UserInfoRequest {
    std::string android_id;
    STAR_JSON_FIELDS(UserInfoRequest, android_id)
};

struct UserInfoResponse {
    UserInfo user_info;
    RankRewardInfo rank_reward;
    STAR_JSON_FIELDS(UserInfoResponse, user_info, rank_reward)
};

struct SignResponse {
    std::string sign; // the authorisation request text for the WeChat SDK
    STAR_JSON_FIELDS(SignResponse, sign)
};

struct BindRequest {
    std::string auth_code;
    STAR_JSON_FIELDS(BindRequest, auth_code)
};

struct BindResponse {
    std::string nick_name;
    std::string avatar;
    STAR_JSON_FIELDS(BindResponse, nick_name, avatar)
};

// ---- Cash, rank and withdrawal (amounts in fen) -----------------------------------------------

struct AddCashRequest {
    std::int32_t add_cash = 0;
    STAR_JSON_FIELDS(AddCashRequest, add_cash)
};

struct AddCashResponse {
    std::int32_t cash = 0; // the new balance
    STAR_JSON_FIELDS(AddCashResponse, cash)
};

struct DataPushRequest {
    std::string data;
    STAR_JSON_FIELDS(DataPushRequest, data)
};

struct RankItemInfo {
    std::int32_t ranking = 0;
    std::string nick_name;
    std::string avatar;
    std::int32_t add_fans = 0; // fans gained today, in units of 10,000
    std::int32_t reward_cash = 0;
    STAR_JSON_FIELDS(RankItemInfo, ranking, nick_name, avatar, add_fans, reward_cash)
};

struct RankListResponse {
    std::vector<RankItemInfo> rank_list; // in the order the back end sends
    STAR_JSON_FIELDS(RankListResponse, rank_list)
};

struct RankDrawRewardResponse {
    std::int32_t cash = 0;
    std::int32_t reward_cash = 0;
    STAR_JSON_FIELDS(RankDrawRewardResponse, cash, reward_cash)
};

struct WithdrawItemInfo {
    std::int32_t sku_id = 0;
    std::int32_t type = 0; // 1: the new-player option
    std::int32_t amount = 0;
    std::string amount_text; // yuan, without the unit
    STAR_JSON_FIELDS(WithdrawItemInfo, sku_id, type, amount, amount_text)
};

struct WithdrawListResponse {
    std::vector<WithdrawItemInfo> items;
    STAR_JSON_FIELDS(WithdrawListResponse, items)
};

struct WithdrawRequest {
    std::string android_id;
    std::int32_t sku_id = 0;
    STAR_JSON_FIELDS(WithdrawRequest, android_id, sku_id)
};

struct WithdrawResponse {
    std::vector<WithdrawItemInfo> items;
    std::int32_t cash = 0;
    STAR_JSON_FIELDS(WithdrawResponse, items, cash)
};

struct WithdrawRecordItemInfo {
    std::string title;
    std::string amount_text;
    std::string time;
    STAR_JSON_FIELDS(WithdrawRecordItemInfo, title, amount_text, time)
};

struct WithdrawRecordResponse {
    std::vector<WithdrawRecordItemInfo> items;
    STAR_JSON_FIELDS(WithdrawRecordResponse, items)
};

} // namespace Star::Server
