#pragma once
// The service behind the HTTP server: checks each envelope (signature, time window, replay,
// token), runs the path's rule in one transaction, and encrypts the answer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "backend/Config.h"
#include "backend/ConnectionPool.h"
#include "backend/Envelope.h"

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

class Service {
public:
    // Opens (and migrates) the database under the data folder, creating the folder.
    Service(BackendConfig config, Clock clock = SystemClock());
    ~Service();

    // Whether a request for this target is answered without the database (on the network
    // thread); everything else goes to a database worker.
    bool AnswersInline(std::string_view method, std::string_view target) const;

    // Never throws: a failure inside is logged and answered with the internal-error code.
    HttpAnswer Handle(std::string_view method, std::string_view target, std::string_view body);

    const BackendConfig& Config() const { return config_; }

private:
    const Route* FindRoute(std::string_view target) const;
    HttpAnswer Dispatch(std::string_view method, std::string_view target, std::string_view body);
    Reply Run(const Route& route, const DecodedRequest& request, std::int64_t now);
    void PurgeSeenRequests(Sqlite::Connection& db, std::int64_t now);

    BackendConfig config_;
    ProtocolKeys keys_;
    Clock clock_;
    std::unique_ptr<ConnectionPool> pool_;
    // Writers take turns here rather than in SQLite's busy handler, which sleeps between tries.
    std::mutex writeLock_;
    std::atomic<std::int64_t> nextPurge_{0};
};

} // namespace Star::Backend
