#pragma once
// The service behind the HTTP server: checks each envelope (signature, time window, replay,
// token), runs the path's rule, and encrypts the answer. Paths that only read run on reading
// connections of their own (WAL), so they never wait for a writer; paths that change data go to
// the writer: on SQLite the group writer, which commits the requests that arrive together in one
// transaction, on PostgreSQL a pool of writing connections.
#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "backend/Config.h"
#include "backend/ConnectionPool.h"
#include "backend/Envelope.h"
#include "backend/Writer.h"

namespace Star::Backend {

struct Route;

struct HttpAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

// Unix seconds. Tests pass a clock they move by hand.
using Clock = std::function<std::int64_t()>;
Clock SystemClock();
// The clock a configuration asks for: its clock file's, else the system's.
Clock ClockFor(const BackendConfig& config);

class Service {
public:
    using Respond = std::function<void(HttpAnswer)>;

    // Opens (and migrates) its database: `database`, or the file under the data folder.
    Service(BackendConfig config, Clock clock = SystemClock());
    // Answers what is under way, then stops.
    ~Service();

    // Answers through `respond`, exactly once: at once for what needs no database, else from a
    // database worker or the writer. Never throws: a failure inside is logged and answered with
    // the internal-error code.
    void HandleAsync(std::string method, std::string target, std::string body, Respond respond);
    // Waits for the answer (tests and tools; never from a worker).
    HttpAnswer Handle(std::string_view method, std::string_view target, std::string_view body);

    const BackendConfig& Config() const { return config_; }
    const Backend::Writer& Writer() const { return *writer_; }

private:
    const Route* FindRoute(std::string_view target) const;
    HttpAnswer AnswerAtOnce(std::string_view method, std::string_view target, std::string_view body, const Route*& route);
    void Process(const Route& route, std::string body, Respond respond);
    // The account the request's token names, looked up in the request's own transaction.
    std::optional<std::int64_t> TokenOwner(Db::Connection& db, const DecodedRequest& request, std::int64_t now) const;
    void Answered(const Route& route, std::int64_t uid, const Reply& reply, const Respond& respond) const;
    // False when the path must write after all.
    bool Read(const Route& route, const DecodedRequest& request, std::int64_t now, const Respond& respond);
    void Write(const Route& route, std::shared_ptr<const DecodedRequest> request, std::int64_t now, Respond respond);
    Reply Change(const Route& route, const DecodedRequest& request, std::int64_t now, std::int64_t& uid, Db::Connection& db);
    void Purge(Db::Connection& db, std::int64_t now);
    HttpAnswer Encoded(const Reply& reply, int status = 200) const;
    // Counts the requests under way, so that the service never stops under one.
    Respond Tracked(Respond respond);

    BackendConfig config_;
    ProtocolKeys keys_;
    Clock clock_;
    std::unique_ptr<ConnectionPool> readers_;
    std::unique_ptr<Backend::Writer> writer_;
    // Requests for paths that read are decoded and answered on workers of their own, so that
    // they never queue behind a burst of writes being decoded or answered.
    boost::asio::thread_pool readWorkers_;
    boost::asio::thread_pool writeWorkers_;
    std::atomic<std::int64_t> nextPurge_{0};
    std::mutex underWayMutex_;
    std::condition_variable allAnswered_;
    int underWay_ = 0;
};

} // namespace Star::Backend
