// The back end's write path without the network: rounds of 256 add-cash grants handed to the
// service at once (as 256 waiting connections would), answered after their group commit on a real
// SQLite file (synchronous=FULL). Accounts are taken in turn from a few thousand, as many players'
// grants meet in one batch. Also the envelope's decoding and the answer's encoding on their own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "backend/Envelope.h"
#include "backend/Service.h"
#include "platform/runtime/Log.h"

namespace {

namespace fs = std::filesystem;
using Star::Backend::Json;

constexpr int kAccounts = 4096;
constexpr int kInFlight = 256;
constexpr std::int64_t kEpoch = 1'700'000'000;

Star::Backend::ProtocolKeys Keys() { return {"0123456789abcdefghijklmnopqrstuv", "benchsignkey0123456789abcdefghij"}; }

std::string Inner(Json fields, const std::string& token = "") {
    fields["version"] = "1";
    if (!token.empty()) fields["token"] = token;
    return Engine::ToJsonText(fields, true);
}

// A service over a fresh database in the temporary folder, with the add-cash caps lifted.
class WriteBench {
public:
    WriteBench() : root_(fs::temp_directory_path() / ("star-backend-bench-" + std::to_string(::getpid()))) {
        Star::Backend::BackendConfig config;
        config.dataDir = (root_ / "data").string();
        config.aesKey = Keys().aesKey;
        config.signKey = Keys().signKey;
        config.addCashPerRequestCap = 1'000'000;
        config.addCashDailyCap = 2'000'000'000;
        config.addCashGrantsPerMinute = 100'000'000;
        service_ = std::make_unique<Star::Backend::Service>(config, [this] { return now_.load(); });
        for (int i = 0; i < kAccounts; ++i) tokens_.push_back(Login("bench-device-" + std::to_string(i)));
    }
    ~WriteBench() {
        service_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Envelopes for `count` grants, each encrypted on its own so that none is a replay. The clock
    // moves a second each round, so an account's grants spread over the minute as they would.
    std::vector<std::string> Grants(int count) {
        const std::int64_t now = ++now_;
        std::vector<std::string> bodies;
        bodies.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const std::string& token = tokens_[static_cast<std::size_t>(next_++ % kAccounts)];
            bodies.push_back(Star::Backend::EncodeEnvelope(Inner({{"add_cash", 1}}, token), now, Keys()));
        }
        return bodies;
    }

    // Hands every body to the service at once and waits for all the answers; false if any failed.
    bool Round(std::vector<std::string>& bodies) {
        std::mutex mutex;
        std::condition_variable done;
        std::size_t answered = 0;
        bool ok = true;
        for (auto& body : bodies) {
            service_->HandleAsync("POST", "/prod/api/user/add_cash", std::move(body), [&](Star::Backend::HttpAnswer answer) {
                std::lock_guard lock(mutex);
                ok = ok && answer.body.starts_with("{\"code\":0,");
                if (++answered == bodies.size()) done.notify_one();
            });
        }
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return answered == bodies.size(); });
        return ok;
    }

private:
    std::string Login(const std::string& device) {
        const auto answer = service_->Handle("POST", "/prod/api/user/login",
                                             Star::Backend::EncodeEnvelope(Inner({{"device_id", device}}), now_.load(), Keys()));
        const Json parsed = Engine::ParseJson(answer.body).value_or(Json::object());
        const auto data = Star::Backend::DecryptData(parsed.value("data", ""), Keys());
        return Engine::ParseJson(data.value_or("{}")).value_or(Json::object()).value("token", "");
    }

    fs::path root_;
    Engine::LogCapture quiet_{true};
    std::atomic<std::int64_t> now_{kEpoch};
    std::unique_ptr<Star::Backend::Service> service_;
    std::vector<std::string> tokens_;
    std::size_t next_ = 0;
};

void BM_BackendAddCashRounds(benchmark::State& state) {
    WriteBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        auto bodies = bench.Grants(kInFlight);
        state.ResumeTiming();
        if (!bench.Round(bodies)) state.SkipWithError("a grant was refused");
    }
    state.SetItemsProcessed(state.iterations() * kInFlight);
}
BENCHMARK(BM_BackendAddCashRounds)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BackendDecodeEnvelope(benchmark::State& state) {
    const std::string body = Star::Backend::EncodeEnvelope(Inner({{"add_cash", 200}}, std::string(43, 't')), kEpoch, Keys());
    for (auto _ : state) benchmark::DoNotOptimize(Star::Backend::DecodeEnvelope(body, Keys()));
}
BENCHMARK(BM_BackendDecodeEnvelope);

void BM_BackendEncodeAnswer(benchmark::State& state) {
    const auto reply = Star::Backend::Reply::Success(Json{{"cash", 123456}});
    for (auto _ : state) benchmark::DoNotOptimize(Star::Backend::EncodeAnswer(reply, Keys()));
}
BENCHMARK(BM_BackendEncodeAnswer);

} // namespace
