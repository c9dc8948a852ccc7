#pragma once
// A running back end on 127.0.0.1 (a port the OS picks) over a fresh temporary database, with a
// clock the test moves, and a client that speaks the game's envelope over real HTTP.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/Config.h"
#include "backend/Envelope.h"
#include "backend/HttpServer.h"
#include "backend/Service.h"
#include "tests/support/TempDir.h"

namespace StarTest {

using Star::Backend::Json;

inline constexpr std::int64_t kTestEpoch = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
inline constexpr std::int64_t kTestDayStart = 1'699'920'000;  // 2023-11-14 00:00:00 UTC

// The settings every back-end test starts from: development mode, small caps.
Star::Backend::BackendConfig TestConfig(const std::string& dataDir);

class TestClock {
public:
    std::int64_t Now() const { return now_.load(); }
    void Set(std::int64_t now) { now_ = now; }
    void Advance(std::int64_t seconds) { now_ += seconds; }
    Star::Backend::Clock AsClock() {
        return [this] { return now_.load(); };
    }

private:
    std::atomic<std::int64_t> now_{kTestEpoch};
};

struct Answer {
    long status = 0;
    int code = -1;
    std::string message;
    Json data;  // decrypted response record; null when absent
    std::string raw;
};

// One keep-alive HTTP connection speaking the game's protocol.
class BackendClient {
public:
    BackendClient(unsigned short port, Star::Backend::ProtocolKeys keys, const TestClock& clock);
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // Posts `fields` with "version" and the stored token appended, as the game does; `t` defaults
    // to the test clock.
    Answer Post(const std::string& path, Json fields = Json::object(), std::optional<std::int64_t> t = std::nullopt);
    // Posts a ready body as is.
    Answer PostRaw(const std::string& path, const std::string& body, const char* method = "POST");
    // The inner text the game would sign for `fields`.
    std::string InnerText(Json fields) const;

    // Speaks HTTPS, trusting only the certificate in `caFile`.
    void UseTls(const std::string& caFile);

    // Logs in with a device id and keeps the token; answers the uid.
    std::int64_t Login(const std::string& deviceId);
    void SetToken(std::string token) { token_ = std::move(token); }
    const std::string& Token() const { return token_; }

private:
    unsigned short port_;
    std::string baseUrl_;
    std::string caFile_;
    Star::Backend::ProtocolKeys keys_;
    const TestClock& clock_;
    std::string token_;
    void* curl_;
};

// The PostgreSQL cluster the tests may use ("postgresql:///postgres?host=…"), read from the file
// STAR_TEST_POSTGRES_FILE names; nothing without one (the tests then use SQLite).
std::optional<std::string> TestPostgresUrl();

// A database of its own on that cluster, dropped when done.
class TestDatabase {
public:
    explicit TestDatabase(const std::string& clusterUrl);
    ~TestDatabase();
    std::string Url() const;

private:
    std::string clusterUrl_;
    std::string name_;
};

class BackendFixture {
public:
    explicit BackendFixture(std::optional<Star::Backend::BackendConfig> config = std::nullopt);
    ~BackendFixture();

    std::unique_ptr<BackendClient> NewClient() const;
    // A client already logged in with `deviceId`.
    std::unique_ptr<BackendClient> Player(const std::string& deviceId, std::int64_t* uid = nullptr) const;
    // Gives an account cash straight through the ledger (for tests of what spends it).
    void GiveCash(std::int64_t uid, std::int64_t fen) const;
    // Posts `fields` from every client at the same moment, each its own envelope with stamps
    // spread over the window; the answers' codes in the clients' order.
    std::vector<int> PostAtOnce(const std::vector<std::unique_ptr<BackendClient>>& clients, const std::string& path, const Json& fields) const;
    // A connection of the test's own to the service's database.
    std::unique_ptr<Star::Backend::Db::Connection> OpenDatabase() const;
    // A player bound to WeChat (the openid is the device id) holding `fen` of cash.
    std::unique_ptr<BackendClient> WithdrawingPlayer(const std::string& deviceId, std::int64_t fen, std::int64_t* uid) const;
    // Binds an account to a WeChat identity as the simulator's code would.
    void BindWeChat(BackendClient& client, const std::string& openId) const;

    TestClock clock;
    TempDir dir;
    std::unique_ptr<TestDatabase> database;  // only on PostgreSQL
    Star::Backend::BackendConfig config;
    std::unique_ptr<Star::Backend::Service> service;
    std::unique_ptr<Star::Backend::HttpServer> server;
};

} // namespace StarTest
