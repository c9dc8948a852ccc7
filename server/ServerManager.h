#pragma once
// The game's one way to its back end. Every request is an envelope {"t", "sign", "params"}:
// "params" carries the request record (plus "version" and the stored "token") encrypted with
// AES-256-CFB128 under a fresh IV, and "sign" is the MD5 of that inner text, the sign key and t.
// Answers carry their record the same way in "data". Transport and parsing failures are errors;
// result codes come back inside ServerResponse.
//
// Everything is static, as the game sees it; the state behind it (token, server clock, binding,
// hooks) belongs to the running engine, so each test's engine starts afresh. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/json/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Task.h"
#include "server/ServerErrors.h"
#include "server/ServerPlayerRecords.h"
#include "server/ServerRecords.h"
#include "server/SyncTime.h"
#include "server/VeskoWebRequest.h"

namespace Vesko {
struct AuthMessage;
}

namespace Star::Server {

class ServerSettings;

class ServerManager {
public:
    using Json = Engine::Json;
    using BlockHook = std::function<void(bool withBlock)>;
    using ToastFunction = std::function<void(const std::string& text)>;

    // ---- State ----------------------------------------------------------------------------
    // The stored login token (key "token"), empty until the first login.
    static std::string Token();
    // The server clock; null before the first time synchronisation.
    static Star::Server::SyncTime* ServerTime();
    // Called with the caller's withBlock flag just before a request is sent and just after its
    // transfer ends. Unset by default.
    static BlockHook& onRequest();
    static BlockHook& onResponse();
    // The settings in use, loaded on first use.
    static const ServerSettings& Settings();

    // What the endpoints need from the layers above: the player's records and the toast.
    static void SetPlayerRecords(std::shared_ptr<IServerPlayerRecords> records);
    static void SetToast(ToastFunction toast);

    // ---- Request pipeline -----------------------------------------------------------------
    // Posts `obj` (a record's JSON object, or none) to base URL + api and reads the typed answer.
    template <class T>
    static Engine::Task<ServerResponse<T>> PostDataAsync(std::string api, std::optional<Json> obj, bool withBlock);
    // The same, answering the raw body text.
    static Engine::Task<std::string> PostDataAsync(std::string api, std::optional<Json> obj, bool withBlock);
    // Posts a ready envelope (3 s time-out).
    static Engine::Task<std::string> PostRequestAsync(std::string url, Json parameters, bool withBlock);
    // A GET of a full URL (5 s time-out), answering the body; no endpoint uses it.
    static Engine::Task<std::string> GetRequestAsync(std::string url, bool withBlock);
    static Engine::Task<std::string> GetDataAsync(std::string url, bool withBlock);
    template <class T>
    static Engine::Task<T> GetDataAsync(std::string url, bool withBlock);

    // The envelope of one request: "t", "sign" over exactly the encrypted inner text, "params".
    static Json CreateEnvelope(std::optional<Json> obj, std::int64_t t);
    // A request ready to post, and to post again unchanged: its URL and its envelope, stamped
    // with the server clock now.
    struct PreparedRequest {
        std::string url;
        Json envelope;
    };
    static PreparedRequest PrepareRequest(const std::string& api, std::optional<Json> obj);
    // The typed answer of a body text; throws ResponseFormatException for a body that is not
    // JSON or whose data does not decrypt or parse.
    template <class T>
    static ServerResponse<T> ReadResponse(const std::string& text);

    static std::string GetMd5Hash(const std::string& input);
    static std::string GetAndroidID();

    // Auxiliary operations no endpoint uses.
    static std::string CreateToken(const Json& para);
    static Vesko::VeskoWebRequest::Form CreateForm(const Json& parameters, const std::string& secretToken);
    static std::string DncodeServerResponse(const std::string& text);

    // ---- Account and time -----------------------------------------------------------------
    // Time synchronisation; true when the server's time was used.
    static Engine::Task<bool> Initialize();
    static Engine::Task<bool> SyncTime();
    static Engine::Task<std::optional<ServerTimeResponse>> GetTimeFromServer();
    // Makes sure a token is stored and the player records are filled; true with a user record.
    // A stored token that the back end refuses (expired or revoked) is replaced by a new login.
    static Engine::Task<bool> LoginAsync();
    // The user record; `tokenRefused`, when given, tells whether the back end refused the token.
    static Engine::Task<std::optional<UserInfo>> GetUserInfo(bool* tokenRefused = nullptr);

    // The WeChat binding: sign request, native authorisation, bind request. Completes with no
    // response when the sign request fails, the authorisation is refused, or no answer comes
    // within kBindTimeoutSeconds.
    static Engine::Task<std::optional<ServerResponse<BindResponse>>> Bind();
    static Engine::Task<void> SignAsync();
    static void OnAuthResult(const Vesko::AuthMessage& message);
    static Engine::Task<void> BindAsync(std::string authCode);
    static Engine::Task<std::string> WXSignAsync();
    static Engine::Task<ServerResponse<BindResponse>> WXBindAysnc(std::string authCode);

    static constexpr double kBindTimeoutSeconds = 120;

    // ---- Cash, rank and withdrawal --------------------------------------------------------
    // Retries transport and parsing failures until the back end answers, pausing 0.5 s, doubling
    // to 10 s, and posting the very same envelope each time (the back end answers a repeated one
    // with its first answer, so a reward is never credited twice); other errors (unusable
    // settings) reach the caller.
    static Engine::Task<std::optional<AddCashResponse>> AddCash(std::int32_t amount);
    // The data push; true for code 0.
    static Engine::Task<bool> AddCash(std::string data);
    static Engine::Task<std::optional<RankListResponse>> RankList();
    static Engine::Task<std::optional<RankDrawRewardResponse>> RankDrawReward();
    static Engine::Task<std::optional<WithdrawListResponse>> WithdrawList();
    // Code 0 sets the player's cash to data.cash before the caller sees the answer.
    static Engine::Task<ServerResponse<WithdrawResponse>> Withdraw(std::int32_t sku_id);
    static Engine::Task<std::optional<WithdrawRecordResponse>> WithdrawRecord();

    static constexpr double kFirstAddCashPause = 0.5;
    static constexpr double kLongestAddCashPause = 10;

private:
    // The answer with its data decrypted into place, or its non-zero code.
    struct ResolvedResponse {
        std::int32_t code = 0;
        std::string message;
        std::optional<Json> typed; // absent: the typed answer keeps its defaults
    };
    static ResolvedResponse ResolveResponse(const std::string& text);
    [[noreturn]] static void ThrowUnreadable(const std::string& what);
};

// ---- Templates ------------------------------------------------------------------------------

template <class T>
ServerResponse<T> ServerManager::ReadResponse(const std::string& text) {
    ResolvedResponse resolved = ResolveResponse(text);
    ServerResponse<T> response;
    if (resolved.code != 0) {
        response.code = resolved.code;
        response.message = std::move(resolved.message);
    } else if (resolved.typed) {
        std::string error;
        if (!Engine::FromJson(*resolved.typed, response, &error)) ThrowUnreadable(error);
    }
    Engine::Debug::Log("response.code = " + std::to_string(response.code));
    return response;
}

template <class T>
Engine::Task<ServerResponse<T>> ServerManager::PostDataAsync(std::string api, std::optional<Json> obj, bool withBlock) {
    const std::string text = co_await PostDataAsync(std::move(api), std::move(obj), withBlock);
    co_return ReadResponse<T>(text);
}

template <class T>
Engine::Task<T> ServerManager::GetDataAsync(std::string url, bool withBlock) {
    const std::string text = co_await GetDataAsync(std::move(url), withBlock);
    T record;
    std::string error;
    if (!Engine::FromJsonText(text, record, &error)) ThrowUnreadable(error);
    co_return record;
}

} // namespace Star::Server
