// The request pipeline: envelopes, their transport, and reading the typed answer.
#include "server/ServerManager.h"

#include <algorithm>
#include <cctype>

#include "framework/core/ODebug.h"
#include "framework/core/TimeUtil.h"
#include "framework/data/SecurityUtils.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/SystemInfo.h"
#include "platform/runtime/Text.h"
#include "server/AESUtils.h"
#include "server/ServerState.h"

namespace Star::Server {

using detail::ServerState;
using OFramework::ODebug;

namespace {

constexpr double kPostTimeoutSeconds = 3;
constexpr double kGetTimeoutSeconds = 5;
constexpr const char* kDataPlaceholder = "\"_data_\"";

const ServerSettings& UsableSettings() {
    auto& state = ServerState::Current();
    if (const std::string& problem = state.SettingsProblem(); !problem.empty()) {
        throw ServerSettingsException("The server settings cannot be used: " + problem);
    }
    return state.Settings();
}

// The stamp of a request: the server clock, or the device's UTC time while no clock has been
// synchronised yet (the time request itself among them).
std::int64_t RequestStamp() {
    const SyncTime* clock = ServerManager::ServerTime();
    if (clock && clock->IsSynced()) return clock->NowStamp();
    return OFramework::TimeUtil::DateTimeToUnixTimeStamp(Engine::DateTime::UtcNow());
}

// The back end's own requests are verified against the authorities its settings name, if any;
// every other host against the system's.
void TrustBackEnd(Vesko::VeskoWebRequest& request) {
    auto& state = ServerState::Current();
    if (!state.SettingsProblem().empty()) return;
    const ServerSettings& settings = state.Settings();
    if (!settings.caFile.empty() && request.url().starts_with(settings.baseUrl + "/")) {
        request.mRequest.certificateAuthorities = settings.caFile;
    }
}

// Sends through the request wrapper with the caller's hooks around the transfer.
Engine::Task<void> Send(Vesko::VeskoWebRequest& request, bool withBlock) {
    TrustBackEnd(request);
    if (auto hook = ServerState::Current().onRequest) hook(withBlock);
    co_await request.SendWebRequest();
    if (auto hook = ServerState::Current().onResponse) hook(withBlock);
}

// The answer as logged: its data is ciphertext that may carry the login token, so only its
// length is shown.
std::string LoggedAnswer(Engine::Json answer) {
    if (auto data = answer.find("data"); data != answer.end() && data->is_string() && !data->get_ref<const std::string&>().empty()) {
        *data = "<" + std::to_string(data->get_ref<const std::string&>().size()) + " characters>";
    }
    return Engine::ToJsonText(answer);
}

// The text form of a JSON value as the auxiliary operations join them.
std::string TextForm(const Engine::Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_null()) return {};
    return Engine::ToJsonText(value);
}

// Names compare as words do: without case first, then lower case before upper case.
bool NameBefore(const std::string& a, const std::string& b) {
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string la(a.size(), ' '), lb(b.size(), ' ');
    std::transform(a.begin(), a.end(), la.begin(), lower);
    std::transform(b.begin(), b.end(), lb.begin(), lower);
    if (la != lb) return la < lb;
    return a > b; // 'a' (97) sorts before 'A' (65)
}

} // namespace

// ---- State ------------------------------------------------------------------------------------

std::string ServerManager::Token() { return ServerState::Current().Token().Value(); }

Star::Server::SyncTime* ServerManager::ServerTime() { return ServerState::Current().serverTime.get(); }

ServerManager::BlockHook& ServerManager::onRequest() { return ServerState::Current().onRequest; }

ServerManager::BlockHook& ServerManager::onResponse() { return ServerState::Current().onResponse; }

const ServerSettings& ServerManager::Settings() { return ServerState::Current().Settings(); }

void ServerManager::SetPlayerRecords(std::shared_ptr<IServerPlayerRecords> records) {
    ServerState::Current().records = std::move(records);
}

void ServerManager::SetToast(ToastFunction toast) { ServerState::Current().toast = std::move(toast); }

// ---- Envelope ---------------------------------------------------------------------------------

Engine::Json ServerManager::CreateEnvelope(std::optional<Json> obj, std::int64_t t) {
    const ServerSettings& settings = UsableSettings();
    if (obj && !obj->is_object()) throw std::invalid_argument("a request record is a JSON object");
    Json inner = obj ? std::move(*obj) : Json::object();
    inner["version"] = "1";
    if (std::string token = Token(); !token.empty()) inner["token"] = std::move(token);

    // The signature and the encryption cover the very same text.
    const std::string innerText = Engine::ToJsonText(inner, true);
    Json envelope = Json::object();
    envelope["t"] = t;
    envelope["sign"] = GetMd5Hash(innerText + settings.signKey + std::to_string(t));
    envelope["params"] = *AESUtils::AesEncrypt(innerText, settings.aesKey);
    return envelope;
}

ServerManager::PreparedRequest ServerManager::PrepareRequest(const std::string& api, std::optional<Json> obj) {
    std::string url = UsableSettings().baseUrl + api;
    return PreparedRequest{std::move(url), CreateEnvelope(std::move(obj), RequestStamp())};
}

Engine::Task<std::string> ServerManager::PostDataAsync(std::string api, std::optional<Json> obj, bool withBlock) {
    PreparedRequest request = PrepareRequest(api, std::move(obj));
    co_return co_await PostRequestAsync(std::move(request.url), std::move(request.envelope), withBlock);
}

// ---- Transport --------------------------------------------------------------------------------

Engine::Task<std::string> ServerManager::PostRequestAsync(std::string url, Json parameters, bool withBlock) {
    auto request = Vesko::VeskoWebRequest::Post(std::move(url), Engine::ToJsonText(parameters, true), "application/json");
    request.SetTimeout(kPostTimeoutSeconds);
    co_await Send(request, withBlock);
    if (request.isHttpError()) {
        ODebug::LogError(std::to_string(request.responseCode()));
        throw RequestFailedException("Request fail url =" + request.url());
    }
    if (request.isNetworkError()) throw RequestFailedException(request.error());
    // The body is read as UTF-8 text: bytes that are no text cannot be read and count as none.
    if (!Engine::Text::IsUtf8(request.downloadHandler())) {
        ODebug::LogWarning("result is empty");
        co_return std::string();
    }
    co_return request.downloadHandler();
}

Engine::Task<std::string> ServerManager::GetRequestAsync(std::string url, bool withBlock) {
    auto request = Vesko::VeskoWebRequest::Get(std::move(url));
    request.SetTimeout(kGetTimeoutSeconds);
    co_await Send(request, withBlock);
    if (request.isHttpError() || request.isNetworkError()) {
        ODebug::LogError(request.error());
        throw RequestFailedException("Request fail url =" + request.url());
    }
    co_return request.downloadHandler();
}

Engine::Task<std::string> ServerManager::GetDataAsync(std::string url, bool withBlock) {
    return GetRequestAsync(std::move(url), withBlock);
}

// ---- Answers ----------------------------------------------------------------------------------

ServerManager::ResolvedResponse ServerManager::ResolveResponse(const std::string& text) {
    ServerResponseEncrypt outer;
    if (text.empty()) {
        ODebug::Log("str = ");
    } else {
        std::string error;
        std::optional<Json> answer = Engine::ParseJson(text, &error);
        if (!answer) {
            ODebug::Log("str = " + text);
            ThrowUnreadable(error);
        }
        ODebug::Log("str = " + LoggedAnswer(*answer));
        if (!Engine::FromJson(*answer, outer, &error)) ThrowUnreadable(error);
    }
    if (outer.code != 0) return {outer.code, std::move(outer.message), std::nullopt};

    const std::optional<std::string> plain = AESUtils::AesDecrypt(outer.data, UsableSettings().aesKey);
    if (!plain || plain->empty()) return {};
    // The record goes in where the placeholder stands; data is the last member written.
    outer.data = "_data_";
    std::string typed = Engine::ToJsonText(outer);
    typed.replace(typed.rfind(kDataPlaceholder), std::string_view(kDataPlaceholder).size(), *plain);
    // No parser's message here: it quotes the text where it stopped, and the record may hold
    // the login token.
    std::optional<Json> parsed = Engine::ParseJson(typed);
    if (!parsed) ThrowUnreadable("its data is not a JSON value");
    return {0, {}, std::move(parsed)};
}

void ServerManager::ThrowUnreadable(const std::string& what) {
    throw ResponseFormatException("The answer cannot be read: " + what);
}

// ---- Helpers ----------------------------------------------------------------------------------

std::string ServerManager::GetMd5Hash(const std::string& input) { return Engine::Crypto::Md5Hex(input); }

std::string ServerManager::GetAndroidID() { return Engine::SystemInfo::deviceUniqueIdentifier(); }

std::string ServerManager::CreateToken(const Json& para) {
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto& [name, value] : para.items()) members.emplace_back(name, TextForm(value));
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return NameBefore(a.first, b.first); });
    std::string text;
    for (const auto& member : members) text += member.second;
    return GetMd5Hash(text + Settings().tokenSalt);
}

Vesko::VeskoWebRequest::Form ServerManager::CreateForm(const Json& parameters, const std::string& secretToken) {
    Vesko::VeskoWebRequest::Form form;
    for (const auto& [name, value] : parameters.items()) form.emplace_back(name, TextForm(value));
    form.emplace_back("digest", secretToken);
    return form;
}

std::string ServerManager::DncodeServerResponse(const std::string& text) {
    return OFramework::Data::SecurityUtils::Base64Dncode(std::string(text.rbegin(), text.rend()));
}

} // namespace Star::Server
