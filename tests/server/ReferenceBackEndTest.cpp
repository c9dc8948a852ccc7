// The endpoints against the reference back end, a separate process on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <vector>
#include <string>

#include "sdk/vesko/Common.h"
#include "tests/server/LossyLink.h"
#include "tests/server/ReferenceBackEnd.h"

namespace StarTest {
namespace {

using Star::Server::ServerManager;

class BackEnd : public ReferenceBackEndTest {
protected:
    BackEnd() { StartNativeSdk(); }

    std::int64_t SignIn() {
        Run(ServerManager::Initialize());
        if (!Run(ServerManager::LoginAsync()) || !records->playerUser) throw std::runtime_error("the login failed");
        return records->playerUser->uid;
    }
    // The account's add-cash rows in the back end's ledger, as "delta balance".
    std::vector<std::string> Credits(std::int64_t uid) const {
        std::vector<std::string> credits;
        std::istringstream ledger(backend.Admin({"ledger", std::to_string(uid)}));
        for (std::string line; std::getline(ledger, line);) {
            std::istringstream fields(line);
            std::string date, time, delta, reason, balance;
            if (fields >> date >> time >> delta >> reason >> balance && reason == "add_cash") credits.push_back(delta + " " + balance);
        }
        return credits;
    }
    size_t Retries() const {
        const auto lines = log.Lines(Engine::LogType::Log);
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), "重试"));
    }
    // Frames of 50 ms: the game's 3-second time-out passes in a fraction of a real second.
    static PumpOptions FastFrames() {
        PumpOptions options;
        options.frameSeconds = 0.05;
        options.realSecondsLimit = 30;
        return options;
    }
};

TEST_F(BackEnd, ANewPlayerSynchronisesLogsInAndGetsTheAccountRecord) {
    EXPECT_TRUE(Run(ServerManager::Initialize()));
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(static_cast<double>(ServerManager::ServerTime()->NowStamp()), static_cast<double>(now), 5);

    ASSERT_TRUE(Run(ServerManager::LoginAsync()));
    ASSERT_TRUE(records->playerUser);
    const auto user = *records->playerUser;
    EXPECT_GT(user.uid, 0);
    EXPECT_EQ(user.nick_name, "游客" + std::to_string(user.uid));
    EXPECT_EQ(user.play_days, 1);
    EXPECT_EQ(records->rankReward, (Star::Server::RankRewardInfo{0, 0}));
    EXPECT_EQ(sdk->common->GetUserId(), user.nick_name);
    EXPECT_FALSE(ServerManager::Token().empty());

    // The stored token is enough for the next launch: the same account, no new login.
    const auto info = Run(ServerManager::GetUserInfo());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->uid, user.uid);
    EXPECT_TRUE(Run(ServerManager::LoginAsync()));
    EXPECT_EQ(records->playerUser->uid, user.uid);
}

// Under load the back end gathers its log lines and writes them together; a quiet one still
// shows each request's line while it runs, not only when it stops.
TEST_F(BackEnd, EachRequestIsLoggedWhileTheBackEndRuns) {
    const auto uid = SignIn();
    EXPECT_TRUE(backend.Logs("/api/info uid=" + std::to_string(uid) + " code=0"));
}

TEST_F(BackEnd, CashRankBindingAndWithdrawalRunEndToEnd) {
    Run(ServerManager::Initialize());
    ASSERT_TRUE(Run(ServerManager::LoginAsync()));
    const std::string nick = records->nickName;

    EXPECT_EQ(Run(ServerManager::AddCash(30)).value().cash, 30);
    EXPECT_TRUE(Run(ServerManager::AddCash(std::string(R"({"add_fans": 12})"))));
    const auto rank = Run(ServerManager::RankList());
    ASSERT_TRUE(rank);
    const auto mine = std::find_if(rank->rank_list.begin(), rank->rank_list.end(), [&](const auto& item) { return item.nick_name == nick; });
    ASSERT_NE(mine, rank->rank_list.end());
    EXPECT_EQ(mine->add_fans, 12);
    EXPECT_EQ(Run(ServerManager::RankDrawReward()), std::nullopt); // no prize from yesterday

    const auto options = Run(ServerManager::WithdrawList());
    ASSERT_TRUE(options);
    ASSERT_EQ(options->items.size(), 4u);
    EXPECT_EQ(options->items[0].type, 1);
    EXPECT_EQ(options->items[0].amount, 30);

    EXPECT_EQ(Run(ServerManager::Withdraw(1)).code, Star::Server::ResultCode::NotBoundToWeChat);
    const auto bind = Run(ServerManager::Bind());
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->code, 0);
    EXPECT_EQ(toasts, (std::vector<std::string>{"绑定成功"}));
    EXPECT_EQ(records->calls.back(), "AccountType=2");

    // The refused withdrawal is repeated after the binding, as the cash-out page does; encrypted
    // anew, the same request is a new one to the back end, even within the same second.
    records->calls.clear();
    const auto withdrawal = Run(ServerManager::Withdraw(1));
    ASSERT_EQ(withdrawal.code, 0) << withdrawal.message;
    EXPECT_EQ(withdrawal.data.value().cash, 0);
    EXPECT_EQ(records->calls, (std::vector<std::string>{"Cash=0"}));
    const auto history = Run(ServerManager::WithdrawRecord());
    ASSERT_TRUE(history);
    ASSERT_EQ(history->items.size(), 1u);
    EXPECT_EQ(history->items[0].amount_text, "0.30");
}

TEST_F(BackEnd, ARewardWhoseAnswersAreLostIsCreditedOnce) {
    LossyLink link(backend.Port());
    WriteSettings("http://127.0.0.1:" + std::to_string(link.Port()) + "/prod");
    const std::int64_t uid = SignIn();
    link.LoseAnswers("/api/user/add_cash", 2);  // the back end credits; the game hears nothing

    const auto reward = Run(ServerManager::AddCash(200), FastFrames());
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->cash, 200);
    // Both losses were retried (by the game, or by the HTTP client on a reused connection), and
    // every attempt carried the one envelope of this reward.
    const auto bodies = link.Bodies("/api/user/add_cash");
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[1], bodies[0]);
    EXPECT_EQ(bodies[2], bodies[0]);
    EXPECT_GE(Retries(), 1u);
    EXPECT_EQ(Credits(uid), (std::vector<std::string>{"200 200"}));

    EXPECT_EQ(Run(ServerManager::AddCash(200)).value().cash, 400);  // the next reward is a new one
}

TEST_F(BackEnd, ARewardWhoseFirstAttemptCommitsAfterTheTimeOutIsCreditedOnce) {
    const std::int64_t uid = SignIn();
    // Another program holds the database's write lock for four seconds, past the game's 3-second
    // time-out and within the back end's 5-second busy time-out: the first attempt waits for it
    // on the back end while the game times out and posts again.
    const std::string hold = "import sqlite3, sys, time\n"
                             "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                             "db.execute('BEGIN IMMEDIATE')\n"
                             "print('locked', flush=True)\n"
                             "time.sleep(4)\n"
                             "db.execute('COMMIT')\n";
    ChildProcess holder({"/usr/bin/python3", "-c", hold, (backend.DataDir() / "star-backend.sqlite3").string()});
    ASSERT_TRUE(holder.WaitForLine([](const std::string& line) { return line == "locked" ? std::optional(line) : std::nullopt; }))
        << holder.Output();

    const auto reward = Run(ServerManager::AddCash(200), FastFrames());
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->cash, 200);
    EXPECT_GE(Retries(), 1u);
    EXPECT_EQ(Credits(uid), (std::vector<std::string>{"200 200"}));
}

TEST_F(BackEnd, AStoredTokenTheBackEndRefusesIsReplacedByANewLogin) {
    const std::int64_t uid = SignIn();
    const std::string first = ServerManager::Token();
    // The device logs in elsewhere (a reinstall, say): its earlier tokens are revoked.
    const Star::Server::LoginRequest request{ServerManager::GetAndroidID()};
    const auto other = Run(ServerManager::PostDataAsync<Star::Server::LoginResponse>("/api/user/login", Engine::ToJson(request), false));
    ASSERT_EQ(other.code, 0);

    EXPECT_TRUE(Run(ServerManager::LoginAsync()));
    EXPECT_TRUE(log.Contains("The stored token was refused; logging in again"));
    EXPECT_NE(ServerManager::Token(), first);
    EXPECT_EQ(records->playerUser->uid, uid);
    EXPECT_EQ(Run(ServerManager::AddCash(10)).value().cash, 10);
}

} // namespace
} // namespace StarTest
