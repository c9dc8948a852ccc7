// The account and time endpoints: time synchronisation, login, the user record and the WeChat
// binding.
#include "framework/core/ODebug.h"
#include "framework/core/TimeUtil.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Time.h"
#include "sdk/vesko/AuthController.h"
#include "sdk/vesko/Common.h"
#include "sdk/vesko/StatsController.h"
#include "sdk/vesko/VeskoSDK.h"
#include "server/RegexUnescape.h"
#include "server/ServerManager.h"
#include "server/ServerState.h"

namespace Star::Server {

using detail::Records;
using detail::ServerState;
using detail::Toast;
using OFramework::ODebug;

namespace {

// Login and the user record try this often, one attempt right after the other.
constexpr int kAttempts = 5;
constexpr std::int32_t kAccountBoundToWeChat = 2;

// Throws instead of returning null, so callers can use the result directly but need a try block
// around it. The ads module is not checked, as nothing here uses it.
Vesko::VeskoSDK& NativeSdk() {
    Vesko::VeskoSDK* sdk = Vesko::VeskoSDK::INSTANCE;
    if (!sdk || !sdk->auth || !sdk->stats || !sdk->common) throw std::runtime_error("the native SDK object does not exist");
    return *sdk;
}

// The player's nick name becomes the native SDK's user id.
void ReportUserId() {
    IServerPlayerRecords* records = Records();
    if (!records) return;
    // A failure is logged and goes no further, so it cannot change the outcome of the login.
    try {
        NativeSdk().common->SetUserId(records->NickName());
    } catch (const std::exception& e) {
        ODebug::LogWarning("The user id was not reported: " + std::string(e.what()));
    }
}

// Posts up to kAttempts times, one attempt right after the other, until one answers; `failed`
// hears of each attempt that fails, with its 0-based index.
template <class T>
Engine::Task<std::optional<ServerResponse<T>>> PostWithAttempts(const char* api, Engine::Json request,
                                                               std::function<void(int, const std::string&)> failed) {
    // Only an exception counts as a failed attempt; an answer with an error code is returned at
    // once for the caller to judge. If nothing answers, `failed` is called with 0 to 4, the last
    // attempt included, and the result is empty.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string error;
        try {
            // The request is passed without moving it, since later attempts need it again.
            co_return co_await ServerManager::PostDataAsync<T>(api, request, false);
        } catch (const std::exception& e) {
            error = e.what();
        }
        failed(attempt, error);
    }
    co_return std::nullopt;
}

// Subscribes OnAuthResult to the native SDK's authorisation results, once per auth controller.
void ListenForAuthResults(Vesko::VeskoSDK& sdk) {
    auto& state = ServerState::Current();
    // The source is remembered weakly, so it does not keep an old controller alive. A new SDK
    // object brings another auth controller, which fails this comparison and gets a subscription
    // of its own.
    if (!state.authResultSubscription.IsDisposed() && state.authResultSource.lock() == sdk.auth) return;
    state.authResultSubscription = sdk.auth->authResultCallback.Subscribe([](const Vesko::AuthMessage& message) {
        ServerManager::OnAuthResult(message);
    });
    state.authResultSource = sdk.auth;
}

} // namespace

// ---- Time -------------------------------------------------------------------------------------

Engine::Task<bool> ServerManager::Initialize() {
    const bool synced = co_await SyncTime();
    if (!synced) ODebug::LogError("这服务器同步时间有点不行啊");
    co_return synced;
}

Engine::Task<bool> ServerManager::SyncTime() {
    // The full name is needed because plain SyncTime means this method here. The local pointer
    // keeps the clock alive over the wait, even if another call replaces the one in the state.
    auto clock = std::make_shared<Star::Server::SyncTime>();
    ServerState::Current().serverTime = clock;
    std::optional<ServerResponse<ServerTimeResponse>> response;
    try {
        response = co_await PostDataAsync<ServerTimeResponse>(ApiPath::CurrentTime, std::nullopt, false);
    } catch (const std::exception& e) {
        ODebug::LogError(e.what());
        ODebug::Log("服务器时间同步失败,采用本地时间");
    }
    // Three outcomes: without an answer the device's UTC time is used and the result is false; an
    // answer with a time gives true; an answer without one throws before the clock is set.
    ServerTimeResponse time;
    if (!response) {
        time.current_time = OFramework::TimeUtil::DateTimeToUnixTimeStamp(Engine::DateTime::UtcNow());
    } else if (response->data) {
        time = *response->data;
    } else {
        throw ResponseFormatException("The time answer has no time (code " + std::to_string(response->code) + ")");
    }
    clock->SyncServerTime(time);
    co_return response.has_value();
}

Engine::Task<std::optional<ServerTimeResponse>> ServerManager::GetTimeFromServer() {
    return detail::DataOf<ServerTimeResponse>(ApiPath::CurrentTime, std::nullopt, false);
}

// ---- Login and the user record ----------------------------------------------------------------

Engine::Task<bool> ServerManager::LoginAsync() {
    std::optional<UserInfo> info;
    bool refused = false;
    // A stored token is tried first. Only a refusal clears it and so leads into the login below;
    // if the user record fails for another reason, the token stays, no login is made and the
    // result is false.
    if (!Token().empty()) {
        info = co_await GetUserInfo(&refused);
        if (refused) {
            ODebug::LogWarning("The stored token was refused; logging in again");
            ServerState::Current().Token().SetValue("");
        }
    }
    if (Token().empty()) {
        const LoginRequest request{GetAndroidID()};
        ODebug::Log("=======deviceid" + request.device_id);
        const auto failed = [](int attempt, const std::string& error) {
            ODebug::LogError("======={0}", error);
            Toast(Engine::Format("登陆失败，尝试第{0}次重试", attempt));
        };
        const auto response = co_await PostWithAttempts<LoginResponse>(ApiPath::Login, Engine::ToJson(request), failed);
        // These two cases leave without reporting the user id. Other unsuccessful codes run on to
        // the end, where info is still empty and the result is false.
        if (!response || response->code == ResultCode::LoginStopped) co_return false;
        if (response->code == ResultCode::Success) {
            if (!response->data) throw ResponseFormatException("The login answer has no token");
            ServerState::Current().Token().SetValue(response->data->token);
            // Login succeeds only if the user record follows. If it does not, the new token stays
            // stored for the next call.
            info = co_await GetUserInfo();
        }
    }
    // Comes after GetUserInfo has handed the server's data to the player records, since the nick
    // name is read from them.
    ReportUserId();
    co_return info.has_value();
}

Engine::Task<std::optional<UserInfo>> ServerManager::GetUserInfo(bool* tokenRefused) {
    const UserInfoRequest request{GetAndroidID()};
    ODebug::LogWarning("=======deviceid  " + request.android_id);
    const auto failed = [](int attempt, const std::string& error) {
        Toast(Engine::Format("获取用户数据失败，尝试第{0}次重试", attempt));
        ODebug::LogError("======={0}", error);
    };
    const auto response = co_await PostWithAttempts<UserInfoResponse>(ApiPath::Info, Engine::ToJson(request), failed);
    // Set before the early return below, so the caller learns of a refusal even though no record
    // comes back. No answer at all counts as not refused, which keeps LoginAsync from clearing the
    // token over a network failure.
    if (tokenRefused) *tokenRefused = response && response->code == ResultCode::TokenInvalid;
    if (!response || response->code != ResultCode::Success || !response->data) co_return std::nullopt;
    const UserInfoResponse& data = *response->data;
    if (IServerPlayerRecords* records = Records()) {
        records->PlayerInfoInitServerData(data.user_info, data.rank_reward);
        records->PlayerInitServerData(data.user_info);
    }
    co_return data.user_info;
}

// ---- WeChat binding ---------------------------------------------------------------------------

Engine::Task<std::optional<ServerResponse<BindResponse>>> ServerManager::Bind() {
    auto& state = ServerState::Current();
    // Cleared before SignAsync, which may itself set m_BindFinish on failure; clearing afterwards
    // would lose that and leave the wait running to the deadline.
    state.m_BindRes.reset();
    state.m_BindFinish = false;
    co_await SignAsync();
    // The time limit starts after the sign step, so a slow sign request does not use it up.
    const double deadline = Engine::Time::realtimeSinceStartupAsDouble() + kBindTimeoutSeconds;
    // The state is looked up at every check instead of being held by reference over the wait.
    const auto ended = [deadline] {
        return ServerState::Current().m_BindFinish || Engine::Time::realtimeSinceStartupAsDouble() >= deadline;
    };
    co_await Engine::WaitUntil(ended);
    auto& after = ServerState::Current();
    if (!after.m_BindFinish) ODebug::LogWarning("The WeChat binding got no answer in time");
    // Empty if signing, authorisation or the bind request failed. An answer with a failure code is
    // still returned, so callers must look at the code as well.
    co_return after.m_BindRes;
}

// Ends once the authorisation has been started, not when it is decided; the decision arrives
// through OnAuthResult.
Engine::Task<void> ServerManager::SignAsync() {
    bool failed = false;
    try {
        const std::string escaped = co_await WXSignAsync();
        // The sign arrives with backslash escapes, and the native call gets the decoded text. A
        // malformed escape throws and is handled below like a failed request.
        const std::string sign = RegexUnescape(escaped);
        ODebug::Log("======微信绑定授权信息：" + sign);
        Vesko::VeskoSDK& sdk = NativeSdk();
        // Subscribed before the authorisation starts, so its result cannot come before there is a
        // listener.
        ListenForAuthResults(sdk);
        sdk.auth->authWechat(sign, "");
        sdk.stats->MarkAsCashOutUser();
    } catch (const std::exception& e) {
        ODebug::LogWarning("The WeChat sign step failed: " + std::string(e.what()));
        failed = true;
    }
    if (failed) {
        Toast("请求签名失败,请检查网络");
        // Ends the wait in Bind at once, as no authorisation result will follow.
        ServerState::Current().m_BindFinish = true;
    }
}

void ServerManager::OnAuthResult(const Vesko::AuthMessage& message) {
    if (message.status == Vesko::AuthStatus::AUTH_SUCCESS) {
        // Started without waiting, because this callback is no coroutine. m_BindFinish stays false
        // here; BindAsync sets it when the request is done.
        BindAsync(message.auth_code).Forget(ServerState::Current().lifetime);
        return;
    }
    Toast("请求授权失败");
    ServerState::Current().m_BindFinish = true;
}

// The code is taken by value because the coroutine can still be running after the caller's message
// is gone.
Engine::Task<void> ServerManager::BindAsync(std::string authCode) {
    bool failed = false;
    try {
        ServerResponse<BindResponse> response = co_await WXBindAysnc(std::move(authCode));
        if (response.code == ResultCode::Success) {
            Toast("绑定成功");
            if (IServerPlayerRecords* records = Records()) {
                if (response.data) {
                    records->SetAvatar(response.data->avatar);
                    records->SetNickName(response.data->nick_name);
                } else {
                    ODebug::LogWarning("The bind answer carries no names");
                }
                // Set even when the answer carries no names, since the binding itself succeeded.
                records->SetAccountType(kAccountBoundToWeChat);
            }
        } else if (response.code == ResultCode::WeChatAlreadyBound) {
            Toast("该账号已被绑定");
        } else {
            Toast("账号绑定失败");
        }
        // Stored before m_BindFinish is set, because Bind reads the result as soon as it sees the
        // flag. Refusals are stored too, not just successes.
        ServerState::Current().m_BindRes = std::move(response);
    } catch (const std::exception& e) {
        ODebug::LogWarning("The bind request failed: " + std::string(e.what()));
        failed = true;
    }
    if (failed) Toast("绑定失败请检查网络");
    // Reached after success, refusal and a caught exception alike, so Bind need not wait for its
    // deadline.
    ServerState::Current().m_BindFinish = true;
}

Engine::Task<std::string> ServerManager::WXSignAsync() {
    ServerResponse<SignResponse> response = co_await PostDataAsync<SignResponse>(ApiPath::WeChatSign, std::nullopt, true);
    // The exception reaches SignAsync, which reports it as a failed sign step.
    if (!response.data) {
        throw ResponseFormatException("The sign answer has no sign (code " + std::to_string(response.code) + ")");
    }
    co_return std::move(response.data->sign);
}

Engine::Task<ServerResponse<BindResponse>> ServerManager::WXBindAysnc(std::string authCode) {
    const BindRequest request{std::move(authCode)};
    co_return co_await PostDataAsync<BindResponse>(ApiPath::WeChatBind, Engine::ToJson(request), true);
}

} // namespace Star::Server
