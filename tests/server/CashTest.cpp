// The cash, rank and withdrawal endpoints against the Python interop server on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Time.h"
#include "tests/server/InteropServer.h"

namespace StarTest {
namespace {

using Engine::Json;
using Star::Server::ServerManager;

// An HTTP status of 500 makes the call itself fail, so the client has no result code to read.
Json Failure() { return Json{{"status", 500}, {"raw", "busy"}}; }
// The counterpart of Failure: this answer arrives normally and carries a result code, which the
// client hands on or turns into an absent value instead of throwing.
Json Code(int code) { return Json{{"code", code}, {"message", "refused"}}; }

class CashTest : public InteropServerTest {
protected:
    // The base class has already started the server and written the settings, so here just the
    // login is replaced by a stored token.
    CashTest() { StoreToken("py-token-cash"); }
};

TEST_F(CashTest, AddCashKeepsPostingWithGrowingPausesUntilTheBackEndAnswers) {
    // Seven failures are scripted. The eighth request finds the script used up and gets the
    // server's own answer, which ends the loop.
    python.Script("/api/user/add_cash", Json::array({Failure(), Failure(), Failure(), Failure(), Failure(), Failure(), Failure()}));
    // Each pause runs from the end of one attempt to the start of the next.
    std::vector<double> sent, ended;
    ServerManager::onRequest() = [&sent](bool withBlock) {
        EXPECT_TRUE(withBlock);
        sent.push_back(Engine::Time::realtimeSinceStartupAsDouble());
    };
    ServerManager::onResponse() = [&ended](bool) { ended.push_back(Engine::Time::realtimeSinceStartupAsDouble()); };
    PumpOptions options;
    // Short frames keep a pause from overrunning by much: the 0.2 seconds allowed below are four
    // frames of 0.05.
    options.frameSeconds = 0.05;
    const auto response = Run(ServerManager::AddCash(30), options);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->cash, 30);

    // The pause doubles from 0.5 to 8 and then stops at 10, where doubling would give 16. The
    // second 10 shows that the limit holds.
    const std::vector<double> pauses = {0.5, 1, 2, 4, 8, 10, 10};
    // Seven pauses lie between eight attempts. This has to be an ASSERT, since the loop reads
    // sent[i + 1].
    ASSERT_EQ(sent.size(), pauses.size() + 1);
    for (size_t i = 0; i < pauses.size(); ++i) {
        SCOPED_TRACE(i);
        // The 1e-6 absorbs rounding in the difference of two doubles.
        EXPECT_GE(sent[i + 1] - ended[i], pauses[i] - 1e-6);
        EXPECT_LT(sent[i + 1] - ended[i], pauses[i] + 0.2);
    }
    size_t retries = 0;
    // The comparison yields 0 or 1, so the sum counts the lines that are exactly the retry
    // message.
    for (const auto& line : log.Lines(Engine::LogType::Log)) retries += line == "重试";
    EXPECT_EQ(retries, pauses.size());
    EXPECT_EQ(python.Requests().size(), pauses.size() + 1);
}

TEST_F(CashTest, AddCashEndsAtOnceWithNothingForAResultCode) {
    python.Script("/api/user/add_cash", Json::array({Code(20002)}));
    EXPECT_EQ(Run(ServerManager::AddCash(500)), std::nullopt);
    // A single path shows that a result code, unlike a transport failure, is not retried.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/user/add_cash"}));
    EXPECT_TRUE(records->calls.empty()); // the caller sets the balance
}

TEST_F(CashTest, TheDataPushAnswersWhetherTheCodeWasZero) {
    python.Script("/api/user/data/push", Json::array({Code(10007)}));
    // The explicit std::string selects the overload that pushes data; a number would select the
    // one that adds cash. The first call uses up the scripted code, so the second gets the
    // server's ordinary answer.
    EXPECT_FALSE(Run(ServerManager::AddCash(std::string("fans=3"))));
    EXPECT_TRUE(Run(ServerManager::AddCash(std::string("fans=3"))));
}

TEST_F(CashTest, AWithdrawalSetsTheBalanceBeforeTheCallerSeesTheAnswer) {
    // The task is kept and pumped by hand so that the recorded calls can be checked before
    // Result() is read.
    auto withdraw = ServerManager::Withdraw(1);
    ASSERT_TRUE(Pump([&withdraw] { return withdraw.IsCompleted(); }));
    EXPECT_EQ(records->calls, (std::vector<std::string>{"Cash=70"}));
    EXPECT_EQ(withdraw.Result().data.value().cash, 70);
    EXPECT_EQ(python.Requests()[0]["inner"]["android_id"], ServerManager::GetAndroidID());

    for (int code : {20201, 20202, 20203, 20204}) {
        SCOPED_TRACE(code);
        // Clears the earlier "Cash=70", so that the last check of the round sees just what the
        // refused withdrawal did.
        records->calls.clear();
        python.Script("/api/withdraw", Json::array({Code(code)}));
        const auto refused = Run(ServerManager::Withdraw(2));
        EXPECT_EQ(refused.code, code);
        EXPECT_EQ(refused.message, "refused");
        EXPECT_FALSE(refused.data);
        EXPECT_TRUE(records->calls.empty());
    }
}

TEST_F(CashTest, RankAndWithdrawalListsAreAbsentForAResultCodeAndEmptyListsStayEmpty) {
    // Answers are used up in order: the first call gets a result code, the second code 0 with an
    // empty list. The caller must be able to tell the two apart, as nullopt and as a present
    // record of size 0.
    python.Script("/api/rank/today", Json::array({Code(10006), Json{{"code", 0}, {"data", {{"rank_list", Json::array()}}}}}));
    python.Script("/api/rank/draw_reward", Json::array({Code(20301)}));
    python.Script("/api/withdraw/list", Json::array({Code(10006)}));
    python.Script("/api/withdraw/records", Json::array({Code(10006), Json{{"code", 0}, {"data", {{"items", Json::array()}}}}}));
    EXPECT_EQ(Run(ServerManager::RankList()), std::nullopt);
    EXPECT_EQ(Run(ServerManager::RankList()).value().rank_list.size(), 0u);
    EXPECT_EQ(Run(ServerManager::RankDrawReward()), std::nullopt);
    EXPECT_EQ(Run(ServerManager::WithdrawList()), std::nullopt);
    EXPECT_EQ(Run(ServerManager::WithdrawRecord()), std::nullopt);
    EXPECT_EQ(Run(ServerManager::WithdrawRecord()).value().items.size(), 0u);
}

TEST_F(CashTest, TransportFailuresOfTheOtherEndpointsReachTheCaller) {
    // One failure per path is enough: if these calls retried as AddCash does, the second attempt
    // would get an ordinary answer and no error would reach the test.
    for (const char* path : {"/api/rank/today", "/api/withdraw"}) python.Script(path, Json::array({Failure()}));
    EXPECT_EQ(FailureOf(ServerManager::RankList()), "Request fail url =" + python.BaseUrl() + "/api/rank/today");
    EXPECT_EQ(FailureOf(ServerManager::Withdraw(1)), "Request fail url =" + python.BaseUrl() + "/api/withdraw");
    EXPECT_TRUE(records->calls.empty());
}

} // namespace
} // namespace StarTest
