#include "backend/Service.h"

#include <array>
#include <chrono>
#include <filesystem>

#include "backend/Accounts.h"
#include "backend/Cash.h"
#include "backend/Rank.h"
#include "backend/Schema.h"
#include "backend/StaticPages.h"
#include "backend/WeChat.h"
#include "backend/Withdraw.h"
#include "platform/runtime/Log.h"

namespace Star::Backend {

// What a path's rule does to the database. An envelope that changes something counts once: sent
// again, it is refused. Reads (and the user record, whose writes repeat harmlessly) answer a
// resent envelope again, since reading twice changes nothing.
enum class Effect { None, Reads, Idempotent, Changes };

// A path of the stage with its rule; the time path has no rule of its own.
struct Route {
    std::string_view path;
    Reply (*handler)(const Call&);
    bool needsToken;
    Effect effect;
};

namespace {

constexpr std::string_view kTimePath = "/api/current_time";
constexpr std::string_view kHealthPath = "/health";
constexpr std::int64_t kPurgeEverySeconds = 60;

constexpr auto kRoutes = std::to_array<Route>({
    {kTimePath, nullptr, false, Effect::None},
    {"/api/user/login", Accounts::Login, false, Effect::Changes},
    {"/api/info", Accounts::Info, true, Effect::Idempotent},
    {"/api/user/wechat/sign", WeChat::Sign, true, Effect::Reads},
    {"/api/user/wechat/bind", WeChat::Bind, true, Effect::Changes},
    {"/api/user/add_cash", Cash::AddCash, true, Effect::Changes},
    {"/api/user/data/push", Rank::PushData, true, Effect::Changes},
    {"/api/rank/today", Rank::Today, true, Effect::Reads},
    {"/api/rank/draw_reward", Rank::DrawReward, true, Effect::Changes},
    {"/api/withdraw/list", Withdraw::List, true, Effect::Reads},
    {"/api/withdraw", Withdraw::Withdraw, true, Effect::Changes},
    {"/api/withdraw/records", Withdraw::Records, true, Effect::Reads},
});

std::string_view PathOf(std::string_view target) { return target.substr(0, target.find('?')); }

HttpAnswer Encoded(const Reply& reply, const ProtocolKeys& keys, int status = 200) {
    return HttpAnswer{status, "application/json", EncodeAnswer(reply, keys)};
}

} // namespace

Clock SystemClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
}

Service::Service(BackendConfig config, Clock clock)
    : config_(std::move(config)), keys_{config_.aesKey, config_.signKey}, clock_(std::move(clock)) {
    ValidateConfig(config_);
    std::filesystem::create_directories(config_.dataDir);
    const std::string path = DatabasePath(config_);
    {
        Sqlite::Connection db(path, config_.busyTimeoutMs);
        MigrateSchema(db);
    }
    pool_ = std::make_unique<ConnectionPool>(path, config_.busyTimeoutMs, config_.dbWorkers);
}

Service::~Service() = default;

const Route* Service::FindRoute(std::string_view target) const {
    std::string_view path = PathOf(target);
    if (!path.starts_with(config_.stagePath)) return nullptr;
    path.remove_prefix(config_.stagePath.size());
    for (const auto& route : kRoutes) {
        if (route.path == path) return &route;
    }
    return nullptr;
}

bool Service::AnswersInline(std::string_view method, std::string_view target) const {
    const Route* route = FindRoute(target);
    return method != "POST" || !route || route->effect == Effect::None;
}

HttpAnswer Service::Handle(std::string_view method, std::string_view target, std::string_view body) {
    try {
        return Dispatch(method, target, body);
    } catch (const std::exception& error) {
        Engine::Debug::LogErrorFormat("{0} failed: {1}", PathOf(target), error.what());
        return Encoded(Reply::Refuse(Code::Internal, "internal error"), keys_, 500);
    }
}

HttpAnswer Service::Dispatch(std::string_view method, std::string_view target, std::string_view body) {
    if (PathOf(target) == kHealthPath) return HttpAnswer{200, "text/plain", "ok"};
    if (method == "GET") {
        // The policy pages sit under the stage, beside its API: the game's base URL leads to both.
        std::string_view path = PathOf(target);
        if (path.starts_with(config_.stagePath)) path.remove_prefix(config_.stagePath.size());
        if (auto page = StaticPage(path)) return HttpAnswer{200, "text/html; charset=utf-8", std::move(*page)};
    }
    const Route* route = FindRoute(target);
    if (!route) return Encoded(Reply::Refuse(Code::UnknownPath, "unknown path"), keys_, 404);
    if (method != "POST") return Encoded(Reply::Refuse(Code::MethodNotAllowed, "use POST"), keys_, 405);

    auto decoded = DecodeEnvelope(body, keys_);
    if (auto* refusal = std::get_if<Reply>(&decoded)) {
        Engine::Debug::LogWarningFormat("{0} refused: {1}", route->path, refusal->message);
        return Encoded(*refusal, keys_);
    }
    const auto& request = std::get<DecodedRequest>(decoded);
    const std::int64_t now = clock_();
    // The time request is exempt from the window: a client with a wrong clock must be able to
    // sync, and the game signs it before it has any clock at all.
    const bool isTime = route->effect == Effect::None;
    if (!isTime && (request.t < now - config_.timeWindowSeconds || request.t > now + config_.timeWindowSeconds)) {
        // t may be any 64-bit number, so far from the clock that their difference overflows.
        Engine::Debug::LogWarningFormat("{0} refused: t is {1}, the server's clock {2}", route->path, request.t, now);
        return Encoded(Reply::Refuse(Code::StaleTimestamp, "t is outside the time window"), keys_);
    }
    if (isTime) return Encoded(Reply::Success(Json{{"current_time", static_cast<std::int32_t>(now)}}), keys_);
    return Encoded(Run(*route, request, now), keys_);
}

Reply Service::Run(const Route& route, const DecodedRequest& request, std::int64_t now) {
    try {
        auto lease = pool_->Acquire();
        Sqlite::Connection& db = *lease;
        const bool writes = route.effect != Effect::Reads;
        std::unique_lock writer(writeLock_, std::defer_lock);
        if (writes) writer.lock();
        Sqlite::Transaction transaction(db, writes ? Sqlite::Transaction::Mode::Immediate : Sqlite::Transaction::Mode::Read);
        if (route.effect == Effect::Changes) {
            // The replay mark commits with the request's own changes: a body counts once or not at all.
            Sqlite::Statement seen(db, "INSERT INTO seen_requests (replay_key, t) VALUES (?, ?) ON CONFLICT DO NOTHING");
            seen.BindAll(request.replayKey, request.t).Run();
            if (db.Changes() == 0) return Reply::Refuse(Code::Replayed, "this request was already received");
        }

        std::int64_t uid = 0;
        if (route.needsToken) {
            const auto token = TextParam(request.params, "token");
            const auto owner = token ? Accounts::FindTokenOwner(db, *token) : std::nullopt;
            if (!owner) return Reply::Refuse(Code::TokenInvalid, "missing or invalid token");
            uid = *owner;
        }
        Reply reply = route.handler(Call{db, config_, now, uid, request.params});
        if (route.effect == Effect::Changes) PurgeSeenRequests(db, now);
        transaction.Commit();
        Engine::Debug::LogFormat("{0} uid={1} code={2}", route.path, uid, static_cast<int>(reply.code));
        return reply;
    } catch (const Sqlite::Error& error) {
        Engine::Debug::LogErrorFormat("{0} failed: {1}", route.path, error.what());
        return error.IsBusy() ? Reply::Refuse(Code::Busy, "the service is busy, try again")
                              : Reply::Refuse(Code::Internal, "internal error");
    }
}

// A mark older than the window can never match again: such a body is refused as stale first.
void Service::PurgeSeenRequests(Sqlite::Connection& db, std::int64_t now) {
    std::int64_t due = nextPurge_.load();
    if (now < due || !nextPurge_.compare_exchange_strong(due, now + kPurgeEverySeconds)) return;
    Sqlite::Statement purge(db, "DELETE FROM seen_requests WHERE t < ?");
    purge.BindAll(now - config_.timeWindowSeconds).Run();
}

} // namespace Star::Backend
