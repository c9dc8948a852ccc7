#pragma once
// What crosses the wire: result codes and the answer a path handler gives.
#include <cstdint>
#include <string>

#include "platform/json/Json.h"

namespace Star::Backend {

using Json = Engine::Json;

// Result codes of the "code" member. 0 is success; the 20xxx codes of the withdrawal and the
// WeChat binding are the ones the game acts on.
enum class Code : int {
    Ok = 0,
    LoginRefused = 1001,
    MalformedEnvelope = 10001,
    MalformedParams = 10002,
    BadSignature = 10003,
    StaleTimestamp = 10004,
    Replayed = 10005,
    TokenInvalid = 10006,
    BadRequest = 10007,
    UnknownPath = 10404,
    MethodNotAllowed = 10405,
    Internal = 10500,
    Busy = 10503,
    AddCashOverRequestCap = 20001,
    AddCashOverDailyCap = 20002,
    AddCashTooFrequent = 20003,
    WeChatAlreadyBound = 20101,
    WeChatCodeRejected = 20102,
    AccountBoundToOtherWeChat = 20103,
    NotBoundToWeChat = 20201,
    WithdrawDailyLimit = 20202,
    AbnormalBehaviour = 20203,
    UnknownWithdrawOption = 20204,
    InsufficientBalance = 20205,
    NewPlayerOptionUsed = 20206,
    NoRankReward = 20301,
    RankRewardAlreadyDrawn = 20302,
    FansOverDailyCap = 20303,
};

// `account_type` of an account bound to WeChat (0 is a guest).
inline constexpr int kWeChatAccountType = 2;

// A handler's answer: a code with its message, and on success the response record.
struct Reply {
    Code code = Code::Ok;
    std::string message = "success";
    Json data;  // the response record; null on a refusal

    static Reply Success(Json data) { return Reply{Code::Ok, "success", std::move(data)}; }
    static Reply Refuse(Code code, std::string message) { return Reply{code, std::move(message), nullptr}; }
    bool Ok() const { return code == Code::Ok; }
};

} // namespace Star::Backend
