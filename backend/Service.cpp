#include "backend/Service.h"

#include <array>
#include <atomic>
#include <boost/asio/post.hpp>
#include <chrono>
#include <fstream>
#include <future>

#include "backend/Accounts.h"
#include "backend/Cash.h"
#include "backend/GroupWriter.h"
#include "backend/PooledWriter.h"
#include "backend/Rank.h"
#include "backend/Schema.h"
#include "backend/StaticPages.h"
#include "backend/WeChat.h"
#include "backend/Withdraw.h"
#include "platform/runtime/Log.h"

namespace Star::Backend {

// What a path's rule does to the database. Reads run on a reading connection; the user record
// mostly reads too, and goes to the writer only on the first visit of a day. An envelope that
// changes something counts once: sent again within the window, it gets the answer stored the
// first time (a client retrying a lost or late answer), never a second effect.
enum class Effect { None, Reads, MostlyReads, Changes };

// A path of the stage with its rule; the time path has no rule of its own.
struct Route {
    std::string_view path;
    Reply (*handler)(const Call&);
    bool needsToken;
    Effect effect;
    // The login's answer holds a token, which is never stored: its envelope sent again is
    // refused (a login is repeated by logging in again).
    bool storesAnswer = true;
};

namespace {

constexpr std::string_view kTimePath = "/api/current_time";
constexpr std::string_view kHealthPath = "/health";
constexpr std::int64_t kPurgeEverySeconds = 60;
constexpr std::size_t kMaxBatch = 512;
constexpr std::size_t kWriteWorkers = 2;  // decode what the writer writes, and send its answers

constexpr auto kRoutes = std::to_array<Route>({
    {kTimePath, nullptr, false, Effect::None},
    {"/api/user/login", Accounts::Login, false, Effect::Changes, false},
    {"/api/info", Accounts::Info, true, Effect::MostlyReads},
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

Reply TokenRefused() { return Reply::Refuse(Code::TokenInvalid, "missing, expired or revoked token"); }

// The answer stored with a replay mark, as it was given.
std::optional<Reply> StoredAnswer(Db::Connection& db, const Route& route, const DecodedRequest& request) {
    // The key names one envelope; its t is part of the signature, so the pair finds it at once.
    Db::Statement seen(db, "SELECT path, code, message, data FROM seen_requests WHERE t = ? AND replay_key = ?");
    if (!seen.BindAll(request.t, request.replayKey).Step()) return std::nullopt;
    // A mark of another path (the same envelope posted elsewhere) or without an answer (a login,
    // or a mark from before answers were kept) is refused.
    if (seen.IsNull(1) || seen.Text(0) != route.path) return Reply::Refuse(Code::Replayed, "this request was already received");
    Reply reply{static_cast<Code>(seen.Int(1)), seen.Text(2), nullptr};
    if (!seen.IsNull(3)) reply.data = Engine::ParseJson(seen.Text(3)).value_or(Json());
    return reply;
}

void StoreAnswer(Db::Connection& db, const Route& route, const DecodedRequest& request, const Reply& reply) {
    Db::Statement mark(db, "INSERT INTO seen_requests (replay_key, t, path, code, message, data) VALUES (?, ?, ?, ?, ?, ?)");
    mark.BindAll(request.replayKey, request.t, route.path);
    if (route.storesAnswer) {
        mark.Bind(4, static_cast<std::int64_t>(reply.code)).Bind(5, reply.message);
        if (reply.Ok()) mark.Bind(6, Engine::ToJsonText(reply.data));
        else mark.BindNull(6);
    } else {
        mark.BindNull(4).BindNull(5).BindNull(6);
    }
    mark.Run();
}

} // namespace

Clock SystemClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
}

Clock ClockFor(const BackendConfig& config) {
    if (config.clockFile.empty()) return SystemClock();
    // The last good reading stands in for a file that is missing or holds no number (the
    // writer replaces it by renaming, so a reader sees the old text or the new); before any,
    // the system clock does.
    struct State {
        std::string path;
        std::atomic<std::int64_t> last{0};
        std::atomic<bool> warned{false};
    };
    auto state = std::make_shared<State>();
    state->path = config.clockFile;
    return [state] {
        std::ifstream in(state->path);
        std::int64_t seconds = 0;
        if (in >> seconds && seconds > 0) {
            state->last = seconds;
            return seconds;
        }
        if (!state->warned.exchange(true)) Engine::Debug::LogWarning("the clock file " + state->path + " holds no Unix time; the clock stands");
        const std::int64_t last = state->last;
        return last > 0 ? last : SystemClock()();
    };
}

Service::Service(BackendConfig config, Clock clock)
    : config_(std::move(config)),
      keys_{config_.aesKey, config_.signKey},
      clock_(std::move(clock)),
      readWorkers_(static_cast<std::size_t>(std::max(1, config_.dbWorkers))),
      writeWorkers_(kWriteWorkers) {
    ValidateConfig(config_);
    const Db::Location location = DatabaseLocation(config_);
    OpenMigrated(location, config_.busyTimeoutMs);
    Engine::Debug::LogFormat("database {0}", Db::Describe(location));
    // One reading connection for each worker that reads; the writer checks the tokens of what it writes.
    readers_ = std::make_unique<ConnectionPool>(location, config_.busyTimeoutMs, config_.dbWorkers, Db::Connection::Access::ReadOnly);
    if (location.dialect == Db::Dialect::Postgres) {
        writer_ = std::make_unique<PooledWriter>(location, config_.busyTimeoutMs, config_.writerConnections);
    } else {
        writer_ = std::make_unique<GroupWriter>(
            location, config_.busyTimeoutMs, kMaxBatch, [this](std::function<void()> answers) { boost::asio::post(writeWorkers_, std::move(answers)); },
            config_.logSyncThread);
    }
}

Service::~Service() {
    {
        std::unique_lock lock(underWayMutex_);
        allAnswered_.wait(lock, [this] { return underWay_ == 0; });
    }
    readWorkers_.join();
    writeWorkers_.join();
    Engine::Debug::LogFormat("wrote {0} requests in {1} commits", writer_->Written(), writer_->Commits());
    writer_.reset();
}

Service::Respond Service::Tracked(Respond respond) {
    {
        std::lock_guard lock(underWayMutex_);
        ++underWay_;
    }
    return [this, respond = std::move(respond)](HttpAnswer answer) {
        respond(std::move(answer));
        std::lock_guard lock(underWayMutex_);
        if (--underWay_ == 0) allAnswered_.notify_all();
    };
}

const Route* Service::FindRoute(std::string_view target) const {
    std::string_view path = PathOf(target);
    if (!path.starts_with(config_.stagePath)) return nullptr;
    path.remove_prefix(config_.stagePath.size());
    for (const auto& route : kRoutes) {
        if (route.path == path) return &route;
    }
    return nullptr;
}

HttpAnswer Service::Encoded(const Reply& reply, int status) const {
    return HttpAnswer{status, "application/json", EncodeAnswer(reply, keys_)};
}

void Service::HandleAsync(std::string method, std::string target, std::string body, Respond respond) {
    const Route* route = nullptr;
    HttpAnswer answer;
    try {
        answer = AnswerAtOnce(method, target, body, route);
    } catch (const std::exception& error) {
        Engine::Debug::LogErrorFormat("{0} failed: {1}", PathOf(target), error.what());
        return respond(Encoded(Reply::Refuse(Code::Internal, "internal error"), 500));
    }
    if (!route) return respond(std::move(answer));
    auto& workers = route->effect == Effect::Changes ? writeWorkers_ : readWorkers_;
    boost::asio::post(workers, [this, route, body = std::move(body), respond = Tracked(std::move(respond))]() mutable {
        try {
            Process(*route, std::move(body), respond);
        } catch (const std::exception& error) {
            Engine::Debug::LogErrorFormat("{0} failed: {1}", route->path, error.what());
            respond(Encoded(Reply::Refuse(Code::Internal, "internal error"), 500));
        }
    });
}

HttpAnswer Service::Handle(std::string_view method, std::string_view target, std::string_view body) {
    std::promise<HttpAnswer> answer;
    HandleAsync(std::string(method), std::string(target), std::string(body), [&answer](HttpAnswer a) { answer.set_value(std::move(a)); });
    return answer.get_future().get();
}

// Everything that needs no database; `route` is left set when the request needs one.
HttpAnswer Service::AnswerAtOnce(std::string_view method, std::string_view target, std::string_view body, const Route*& route) {
    if (PathOf(target) == kHealthPath) return HttpAnswer{200, "text/plain", "ok"};
    if (method == "GET") {
        // The policy pages sit under the stage, beside its API: the game's base URL leads to both.
        std::string_view path = PathOf(target);
        if (path.starts_with(config_.stagePath)) path.remove_prefix(config_.stagePath.size());
        if (auto page = StaticPage(path)) return HttpAnswer{200, "text/html; charset=utf-8", std::move(*page)};
    }
    const Route* found = FindRoute(target);
    if (!found) return Encoded(Reply::Refuse(Code::UnknownPath, "unknown path"), 404);
    if (method != "POST") return Encoded(Reply::Refuse(Code::MethodNotAllowed, "use POST"), 405);
    if (found->effect != Effect::None) {
        route = found;
        return {};
    }
    // The time request is exempt from the window: a client with a wrong clock must be able to
    // sync, and the game signs it before it has any clock at all.
    auto decoded = DecodeEnvelope(body, keys_);
    if (auto* refusal = std::get_if<Reply>(&decoded)) {
        Engine::Debug::LogWarningFormat("{0} refused: {1}", found->path, refusal->message);
        return Encoded(*refusal);
    }
    return Encoded(Reply::Success(Json{{"current_time", static_cast<std::int32_t>(clock_())}}));
}

void Service::Process(const Route& route, std::string body, Respond respond) {
    auto decoded = DecodeEnvelope(body, keys_);
    if (auto* refusal = std::get_if<Reply>(&decoded)) {
        Engine::Debug::LogWarningFormat("{0} refused: {1}", route.path, refusal->message);
        return respond(Encoded(*refusal));
    }
    auto request = std::make_shared<const DecodedRequest>(std::move(std::get<DecodedRequest>(decoded)));
    const std::int64_t now = clock_();
    if (request->t < now - config_.timeWindowSeconds || request->t > now + config_.timeWindowSeconds) {
        // t may be any 64-bit number, so far from the clock that their difference overflows.
        Engine::Debug::LogWarningFormat("{0} refused: t is {1}, the server's clock {2}", route.path, request->t, now);
        return respond(Encoded(Reply::Refuse(Code::StaleTimestamp, "t is outside the time window")));
    }
    // The token is checked in the transaction that serves the request: a refused request changes
    // nothing, so a resent one is simply refused again.
    if (route.effect == Effect::Changes || !Read(route, *request, now, respond)) Write(route, std::move(request), now, std::move(respond));
}

std::optional<std::int64_t> Service::TokenOwner(Db::Connection& db, const DecodedRequest& request, std::int64_t now) const {
    const auto token = TextParam(request.params, "token");
    if (!token) return std::nullopt;
    return Accounts::FindTokenOwner(db, *token, now - config_.tokenLifetimeSeconds);
}

void Service::Answered(const Route& route, std::int64_t uid, const Reply& reply, const Respond& respond) const {
    Engine::Debug::LogFormat("{0} uid={1} code={2}", route.path, uid, static_cast<int>(reply.code));
    respond(Encoded(reply));
}

bool Service::Read(const Route& route, const DecodedRequest& request, std::int64_t now, const Respond& respond) {
    std::int64_t uid = 0;
    Reply reply;
    try {
        auto lease = readers_->Acquire();
        Db::Transaction transaction(*lease, Db::Connection::Mode::Read);
        const auto owner = route.needsToken ? TokenOwner(*lease, request, now) : std::optional<std::int64_t>(0);
        uid = owner.value_or(0);
        reply = owner ? route.handler(Call{*lease, config_, now, uid, request.params, true}) : TokenRefused();
        transaction.Commit();
    } catch (const NeedsWriter&) {
        return false;
    } catch (const Db::Error& error) {
        Engine::Debug::LogErrorFormat("{0} failed: {1}", route.path, error.what());
        reply = FailedReply(error);
    }
    Answered(route, uid, reply, respond);
    return true;
}

void Service::Write(const Route& route, std::shared_ptr<const DecodedRequest> request, std::int64_t now, Respond respond) {
    // The writer finds the account; its answer, given later on another thread, names it.
    auto uid = std::make_shared<std::int64_t>(0);
    writer_->Submit([this, &route, request, now, uid](Db::Connection& db) { return Change(route, *request, now, *uid, db); },
                    [this, &route, uid, respond = std::move(respond)](Reply reply) { Answered(route, *uid, reply, respond); });
}

// Runs on the writer, inside the batch's transaction.
Reply Service::Change(const Route& route, const DecodedRequest& request, std::int64_t now, std::int64_t& uid, Db::Connection& db) {
    if (route.needsToken) {
        const auto owner = TokenOwner(db, request, now);
        if (!owner) return TokenRefused();
        uid = *owner;
    }
    const auto run = [&] { return route.handler(Call{db, config_, now, uid, request.params, false}); };
    // An account's requests take turns, whichever instance of the service runs them.
    if (uid != 0) db.LockAccount(uid);
    if (route.effect != Effect::Changes) return run();
    if (auto stored = StoredAnswer(db, route, request)) {
        Engine::Debug::LogFormat("{0} repeated: the first answer again (code {1})", route.path, static_cast<int>(stored->code));
        return *stored;
    }
    Reply reply = run();
    StoreAnswer(db, route, request, reply);
    Purge(db, now);
    return reply;
}

// A mark older than the window can never match again: such a body is refused as stale first.
// Expired tokens go at the same time.
void Service::Purge(Db::Connection& db, std::int64_t now) {
    std::int64_t due = nextPurge_.load();
    if (now < due || !nextPurge_.compare_exchange_strong(due, now + kPurgeEverySeconds)) return;
    Db::Statement marks(db, "DELETE FROM seen_requests WHERE t < ?");
    marks.BindAll(now - config_.timeWindowSeconds).Run();
    Db::Statement tokens(db, "DELETE FROM tokens WHERE created_at <= ?");
    tokens.BindAll(now - config_.tokenLifetimeSeconds).Run();
}

} // namespace Star::Backend
