// The service killed with SIGKILL in the middle of a burst of credits: after a restart on the
// same database every acknowledged credit is in the ledger, and none is there twice.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "backend/Sqlite.h"
#include "tests/backend/BackendFixture.h"
#include "tests/support/ChildProcess.h"

namespace StarTest {
namespace {

using namespace Star::Backend;

// star-backend itself, with the development configuration, the load profile (grants as fast as
// the test sends them) and the test's own settings, on a data folder that outlives it.
class BackendProcess {
public:
    BackendProcess(const std::string& dataDir, const std::string& settings) {
        process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            (BinaryDir() / "backend/star-backend").string(), "--config", (SourceDir() / "backend/dev-config.json").string(),
            "--config", (SourceDir() / "backend/load-profile.json").string(), "--config", settings, "--port", "0", "--data-dir",
            dataDir});
        const auto port = process_->WaitForLine([](const std::string& line) -> std::optional<std::string> {
            const auto at = line.find("star-backend listening on http://127.0.0.1:");
            if (at == std::string::npos) return std::nullopt;
            return line.substr(at + 43, line.find('/', at + 43) - (at + 43));
        });
        if (!port) throw std::runtime_error("star-backend did not start: " + process_->Output());
        port_ = static_cast<unsigned short>(std::stoi(*port));
    }
    unsigned short Port() const { return port_; }
    void Kill() { process_->Kill(); }

private:
    std::unique_ptr<ChildProcess> process_;
    unsigned short port_ = 0;
};

struct Acknowledged {
    std::string body;
    std::int64_t balance;
};

// Run with every commit syncing itself, and with the log synced on a thread of its own.
class BackendCrash : public ::testing::TestWithParam<bool> {};

TEST_P(BackendCrash, EveryAcknowledgedCreditSurvivesAKillAndNoneIsDoubled) {
    const BackendConfig dev = LoadConfigFile((SourceDir() / "backend/dev-config.json").string());
    const ProtocolKeys keys{dev.aesKey, dev.signKey};
    TempDir dir;
    const std::string dataDir = dir / "data";
    const std::string settings = dir / "settings.json";
    std::ofstream(settings) << "{\"log_sync_thread\": " << (GetParam() ? "true" : "false") << "}";
    TestClock clock;
    clock.Set(SystemClock()());
    constexpr int kPlayers = 6;

    std::vector<std::vector<Acknowledged>> acknowledged(kPlayers);
    std::vector<std::string> unanswered(kPlayers);  // the credit in flight at the kill, if any
    std::vector<std::int64_t> uids(kPlayers);
    {
        BackendProcess first(dataDir, settings);
        std::vector<std::unique_ptr<BackendClient>> players;
        for (int i = 0; i < kPlayers; ++i) {
            players.push_back(std::make_unique<BackendClient>(first.Port(), keys, clock));
            uids[static_cast<size_t>(i)] = players.back()->Login("device-crash-" + std::to_string(i));
        }
        std::atomic<int> credited{0};
        std::vector<std::thread> senders;
        for (int i = 0; i < kPlayers; ++i) {
            senders.emplace_back([&, i] {
                auto& player = *players[static_cast<size_t>(i)];
                for (;;) {
                    const std::string body = EncodeEnvelope(player.InnerText({{"add_cash", 1}}), clock.Now(), keys);
                    unanswered[static_cast<size_t>(i)] = body;
                    try {
                        const Answer answer = player.PostRaw("/prod/api/user/add_cash", body);
                        if (answer.code != 0) return;
                        acknowledged[static_cast<size_t>(i)].push_back({body, answer.data.at("cash").get<std::int64_t>()});
                        unanswered[static_cast<size_t>(i)].clear();
                        ++credited;
                    } catch (const std::exception&) {
                        return;  // the service is gone
                    }
                }
            });
        }
        std::mt19937 random(std::random_device{}());
        while (credited < 150) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20'000)(random)));
        first.Kill();
        for (auto& sender : senders) sender.join();
    }

    BackendProcess second(dataDir, settings);
    for (int i = 0; i < kPlayers; ++i) {
        SCOPED_TRACE(i);
        const auto& mine = acknowledged[static_cast<size_t>(i)];
        BackendClient player(second.Port(), keys, clock);
        // Every acknowledged credit, sent again, gets the answer it got before the kill.
        for (const auto& credit : mine) {
            const Answer again = player.PostRaw("/prod/api/user/add_cash", credit.body);
            ASSERT_EQ(again.code, 0) << again.raw;
            EXPECT_EQ(again.data.at("cash"), credit.balance);
        }
        // The one in flight counts once, whether or not it committed before the kill.
        if (!unanswered[static_cast<size_t>(i)].empty()) {
            const Answer once = player.PostRaw("/prod/api/user/add_cash", unanswered[static_cast<size_t>(i)]);
            ASSERT_EQ(once.code, 0) << once.raw;
            EXPECT_EQ(player.PostRaw("/prod/api/user/add_cash", unanswered[static_cast<size_t>(i)]).data, once.data);
        }
        Sqlite::SqliteConnection db((std::filesystem::path(dataDir) / "star-backend.sqlite3").string(), 5000);
        Db::Statement ledger(db, "SELECT delta, balance FROM ledger WHERE uid = ? ORDER BY id");
        ledger.BindAll(uids[static_cast<size_t>(i)]);
        std::int64_t rows = 0;
        while (ledger.Step()) {
            ++rows;
            EXPECT_EQ(ledger.Int(0), 1);
            EXPECT_EQ(ledger.Int(1), rows);  // one row per credit: no hole, no copy
        }
        const std::int64_t expected = static_cast<std::int64_t>(mine.size()) + (unanswered[static_cast<size_t>(i)].empty() ? 0 : 1);
        EXPECT_EQ(rows, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(SyncModes, BackendCrash, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "LogSyncThread" : "SyncInCommit"; });

} // namespace
} // namespace StarTest
