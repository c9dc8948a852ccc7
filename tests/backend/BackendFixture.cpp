/*
 * Runs a back end inside the test process and talks to it over HTTP. The fixture settles the
 * configuration first, picks a database, then starts the service and the server on top of it;
 * clients need the port that server got. A client's Post adds version and token, seals the text in
 * an envelope stamped from the test clock, and hands it to PostRaw, which sends it and decrypts
 * the answer. Other helpers go round HTTP and open the service's database directly. The clock is
 * shared by service and clients, so advancing it moves both.
 */
#include "tests/backend/BackendFixture.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "backend/Ledger.h"
#include "backend/Postgres.h"

namespace StarTest {
namespace {

// libcurl may deliver one response in several pieces, so each is appended, by length because the
// data has no terminating null. Returning anything but the full byte count would make libcurl
// abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

Star::Backend::BackendConfig TestConfig(const std::string& dataDir) {
    Star::Backend::BackendConfig config;
    config.port = 0;
    config.dataDir = dataDir;
    config.aesKey = "0123456789abcdefghijklmnopqrstuv";
    config.signKey = "testsignkey0123456789abcdefghijk";
    config.dev = true;
    // The limits are small enough to reach in a few requests and fit together: grants of 100, 100
    // and 50 fill the daily cap of 250 while staying under five a minute.
    config.addCashPerRequestCap = 100;
    config.addCashDailyCap = 250;
    config.addCashGrantsPerMinute = 5;
    config.withdrawDailyCount = 2;
    config.withdrawOptions = {{1, 1, 30}, {2, 0, 500}, {3, 0, 1000}};
    config.rankRewards = {500, 300, 100};
    config.rivalsPerDay = 4;
    config.writerConnections = 4;  // tests run side by side on one PostgreSQL cluster
    return config;
}

// The clock is held by reference and has to outlive the client. The curl handle belongs to this
// object and must not be used by two threads at once.
BackendClient::BackendClient(unsigned short port, Star::Backend::ProtocolKeys keys, const TestClock& clock)
    : port_(port), baseUrl_("http://127.0.0.1:" + std::to_string(port)), keys_(std::move(keys)), clock_(clock), curl_(curl_easy_init()) {
    if (!curl_) throw std::runtime_error("curl_easy_init failed");
}

BackendClient::~BackendClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

// Keeps the port and changes the scheme for later requests. libcurl checks the host by default, so
// the certificate has to cover 127.0.0.1.
void BackendClient::UseTls(const std::string& caFile) {
    baseUrl_ = "https://127.0.0.1:" + std::to_string(port_);
    caFile_ = caFile;
}

// Works on its own copy of the fields. A token passed in by the caller is replaced once the client
// has one; before the first login no token is added.
std::string BackendClient::InnerText(Json fields) const {
    fields["version"] = "1";
    if (!token_.empty()) fields["token"] = token_;
    return fields.dump(2);
}

Answer BackendClient::Post(const std::string& path, Json fields, std::optional<std::int64_t> t) {
    const std::string body = Star::Backend::EncodeEnvelope(InnerText(std::move(fields)), t.value_or(clock_.Now()), keys_);
    return PostRaw(path, body);
}

// A transport failure throws, while an HTTP error status comes back in the Answer like any other
// response.
Answer BackendClient::PostRaw(const std::string& path, const std::string& body, const char* method) {
    auto* curl = static_cast<CURL*>(curl_);
    Answer answer;
    const std::string url = baseUrl_ + path;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    // libcurl keeps this pointer without copying the body, so the string must live until the
    // transfer has finished.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.raw);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    if (!caFile_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
    const CURLcode result = curl_easy_perform(curl);
    // Freed before the result is checked, so that the throw below does not leak the list.
    curl_slist_free_all(headers);
    if (result != CURLE_OK) throw std::runtime_error(std::string("HTTP request failed: ") + curl_easy_strerror(result));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);

    // Parsing without exceptions lets a body that is not JSON through: the caller then gets status
    // and raw text, with code still -1.
    const Json outer = Json::parse(answer.raw, nullptr, false);
    if (!outer.is_object()) return answer;
    answer.code = outer.value("code", -1);
    answer.message = outer.value("message", "");
    const std::string data = outer.value("data", "");
    if (!data.empty()) {
        const auto plain = Star::Backend::DecryptData(data, keys_);
        if (!plain) throw std::runtime_error("the answer's data does not decrypt");
        answer.data = Json::parse(*plain);
    }
    return answer;
}

std::int64_t BackendClient::Login(const std::string& deviceId) {
    const Answer answer = Post("/prod/api/user/login", {{"device_id", deviceId}});
    if (answer.code != 0) throw std::runtime_error("login refused: " + answer.raw);
    // Has to be stored before the next request, since Post attaches it and the uid is read from an
    // answer that needs the new token.
    token_ = answer.data.at("token").get<std::string>();
    const Answer info = Post("/prod/api/info", {{"android_id", deviceId}});
    return info.data.at("user_info").at("uid").get<std::int64_t>();
}

std::optional<std::string> TestPostgresUrl() {
    const char* file = std::getenv("STAR_TEST_POSTGRES_FILE");
    // No variable, or an empty one, means SQLite. A variable naming a file without a usable first
    // line throws instead, so a misconfigured run does not quietly test the other database.
    if (!file || !*file) return std::nullopt;
    std::ifstream in(file);
    std::string url;
    if (!std::getline(in, url) || url.empty()) throw std::runtime_error(std::string("no PostgreSQL cluster is described in ") + file);
    return url;
}

TestDatabase::TestDatabase(const std::string& clusterUrl) : clusterUrl_(clusterUrl) {
    static std::atomic<int> counter{0};
    // The process id separates test processes running side by side, and the counter separates
    // databases within one process, as in star_test_4321_0.
    name_ = "star_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    Star::Backend::Postgres::PgConnection admin(clusterUrl_, 5000);
    // Clears a database left behind by an earlier process that had the same id.
    admin.Execute("DROP DATABASE IF EXISTS " + name_);
    admin.Execute("CREATE DATABASE " + name_);
}

TestDatabase::~TestDatabase() {
    try {
        Star::Backend::Postgres::PgConnection admin(clusterUrl_, 5000);
        // PostgreSQL refuses to drop a database that still has sessions; FORCE ends them first.
        admin.Execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster is thrown away after the run in any case.
    }
}

std::string TestDatabase::Url() const {
    // The cluster's URL names its maintenance database "postgres".
    std::string url = clusterUrl_;
    url.replace(url.find("/postgres?"), 10, "/" + name_ + "?");
    return url;
}

BackendFixture::BackendFixture(std::optional<Star::Backend::BackendConfig> custom)
    : config(custom.value_or(TestConfig((dir.Path() / "data").string()))) {
    // A custom configuration never keeps its own data directory, so two fixtures given the same
    // settings do not share files.
    if (custom) config.dataDir = (dir.Path() / "data").string();
    // Run with a PostgreSQL cluster at hand, every service test runs on a database of its own.
    if (const auto cluster = TestPostgresUrl(); cluster && config.database.empty()) {
        database = std::make_unique<TestDatabase>(*cluster);
        config.database = database->Url();
    }
    // The service's clock function points into the clock member, and the server refers to the
    // service; hence this order here and the reverse in the destructor.
    service = std::make_unique<Star::Backend::Service>(config, clock.AsClock());
    server = std::make_unique<Star::Backend::HttpServer>(*service);
}

BackendFixture::~BackendFixture() {
    // The server stops before the service it calls into. The test database is a member destroyed
    // after this body, when the service is already gone.
    server.reset();
    service.reset();
}

std::vector<int> BackendFixture::PostAtOnce(const std::vector<std::unique_ptr<BackendClient>>& clients, const std::string& path,
                                           const Json& fields) const {
    std::vector<int> codes(clients.size(), -1);
    std::vector<std::thread> threads;
    std::atomic<size_t> ready{0};
    for (size_t i = 0; i < clients.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // its own slot of codes and uses its own client, so no lock is needed.
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < clients.size()) std::this_thread::yield();
            // With three clients the stamps are now, now - 1 and now - 2.
            codes[i] = clients[i]->Post(path, fields, clock.Now() - static_cast<std::int64_t>(i)).code;
        });
    }
    for (auto& thread : threads) thread.join();
    return codes;
}

std::unique_ptr<Star::Backend::Db::Connection> BackendFixture::OpenDatabase() const {
    return Star::Backend::Db::Open(Star::Backend::DatabaseLocation(config), 5000);
}

std::unique_ptr<BackendClient> BackendFixture::NewClient() const {
    return std::make_unique<BackendClient>(server->Port(), Star::Backend::ProtocolKeys{config.aesKey, config.signKey}, clock);
}

std::unique_ptr<BackendClient> BackendFixture::Player(const std::string& deviceId, std::int64_t* uid) const {
    auto client = NewClient();
    const std::int64_t id = client->Login(deviceId);
    if (uid) *uid = id;
    return client;
}

void BackendFixture::GiveCash(std::int64_t uid, std::int64_t fen) const {
    const auto db = OpenDatabase();
    Star::Backend::Db::Transaction transaction(*db);
    // ASSERT_TRUE leaves this function when the ledger refuses the change, so Commit is not
    // reached; the calling test itself runs on.
    ASSERT_TRUE(Star::Backend::Ledger::Change(*db, uid, clock.Now(), fen, "test").has_value());
    transaction.Commit();
}

std::unique_ptr<BackendClient> BackendFixture::WithdrawingPlayer(const std::string& deviceId, std::int64_t fen, std::int64_t* uid) const {
    auto player = Player(deviceId, uid);
    BindWeChat(*player, deviceId);
    // Unlike in Player, uid must not be null here: Player fills it and this line reads it back.
    GiveCash(*uid, fen);
    return player;
}

void BackendFixture::BindWeChat(BackendClient& client, const std::string& openId) const {
    const Answer answer = client.Post("/prod/api/user/wechat/bind", {{"auth_code", "devwx-" + openId}});
    ASSERT_EQ(answer.code, 0) << answer.raw;
}

} // namespace StarTest
