// The client against an independent implementation of the protocol in Python: it decrypts and
// checks every envelope and answers with records it encrypted itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/server/InteropServer.h"

namespace StarTest {
namespace {

using Engine::Json;
using Star::Server::ServerManager;

// Takes the key list that the server wrote down, so a test can compare the order of the members as
// it arrived there.
std::vector<std::string> Keys(const Json& request) { return request["keys"].get<std::vector<std::string>>(); }

using Interop = InteropServerTest;

// Follows a first start from the time request through the login to the player information, and
// checks both what the client stored and what the server saw.
TEST_F(Interop, ANewPlayersStartUpIsReadAndAnsweredByTheIndependentServer) {
    ASSERT_TRUE(Run(ServerManager::Initialize()));
    // The server's clock is an hour ahead of the device's, so each later `t` shows which of the
    // two clocks it came from.
    EXPECT_EQ(ServerManager::ServerTime()->NowStamp(), 1767225600 + 3600);
    ASSERT_TRUE(Run(ServerManager::LoginAsync()));

    const std::string device = ServerManager::GetAndroidID();
    EXPECT_TRUE(ServerManager::Token().starts_with("py-token-"));
    ASSERT_TRUE(records->playerUser);
    // The default nickname is a fixed prefix and the first four characters of the device ID, which
    // shows that the ID arrived intact.
    EXPECT_EQ(records->playerUser->nick_name, "星探" + device.substr(0, 4));
    EXPECT_EQ(records->playerUser->first_login, 1767225600);
    EXPECT_EQ(records->rankReward, (Star::Server::RankRewardInfo{2, 1000}));

    const Json requests = python.Requests();
    // ASSERT, because the checks below index the first three requests.
    ASSERT_EQ(Paths(), (std::vector<std::string>{"/api/current_time", "/api/user/login", "/api/info"}));
    for (const auto& request : requests) {
        SCOPED_TRACE(request["path"].get<std::string>());
        // An empty list means that the server's own checks of the envelope found nothing to object
        // to.
        EXPECT_EQ(request["problems"], Json::array());
        EXPECT_EQ(request["content_type"], "application/json");
    }
    EXPECT_EQ(requests[0]["t"], 1767225600); // the device's time: the clock had no reference yet
    EXPECT_EQ(Keys(requests[0]), (std::vector<std::string>{"version"}));
    EXPECT_EQ(Keys(requests[1]), (std::vector<std::string>{"device_id", "version"}));
    EXPECT_EQ(requests[1]["inner"]["device_id"], device);
    // The login request had no token member; this one, sent after the login stored its token,
    // carries it last.
    EXPECT_EQ(Keys(requests[2]), (std::vector<std::string>{"android_id", "version", "token"}));
    EXPECT_EQ(requests[2]["inner"]["token"], ServerManager::Token());
    // By now the clock is synchronised, so `t` is 1767229200, an hour past the device's time.
    EXPECT_EQ(requests[2]["t"], 1767225600 + 3600);
}

TEST_F(Interop, CashRankAndWithdrawalRecordsCrossInBothDirections) {
    StoreToken("py-token-cash");
    // This sends request 0, so the calls below are numbered from 1: two cash additions, the data
    // push at 3, the rank list at 4, the reward at 5, the withdrawal list at 6, the withdrawal at
    // 7 and the records at 8.
    Run(ServerManager::Initialize());

    EXPECT_EQ(Run(ServerManager::AddCash(30)).value().cash, 30);
    // The server keeps a running balance: 30 and 45 make 75.
    EXPECT_EQ(Run(ServerManager::AddCash(45)).value().cash, 75);
    // Chinese text, quotes and a line feed need JSON escaping and UTF-8 on both sides; request 3
    // is compared with the same text below.
    EXPECT_TRUE(Run(ServerManager::AddCash(std::string("推送的数据 \"quoted\"\n"))));

    const auto rank = Run(ServerManager::RankList());
    ASSERT_EQ(rank->rank_list.size(), 2u);
    EXPECT_EQ(rank->rank_list[0].nick_name, "第一名");
    EXPECT_EQ(rank->rank_list[1].add_fans, 90);
    EXPECT_EQ(Run(ServerManager::RankDrawReward()).value().reward_cash, 1000);

    const auto options = Run(ServerManager::WithdrawList());
    ASSERT_EQ(options->items.size(), 2u);
    EXPECT_EQ(options->items[0].type, 1);
    EXPECT_EQ(options->items[1].amount_text, "50");
    const auto withdrawal = Run(ServerManager::Withdraw(1));
    EXPECT_EQ(withdrawal.code, 0);
    EXPECT_EQ(withdrawal.data.value().cash, 70);
    // Adding cash left no call here, so the single entry comes from the withdrawal.
    EXPECT_EQ(records->calls, (std::vector<std::string>{"Cash=70"}));
    EXPECT_EQ(Run(ServerManager::WithdrawRecord()).value().items.at(0).title, "新人红包提现");

    const Json requests = python.Requests();
    for (const auto& request : requests) EXPECT_EQ(request["problems"], Json::array()) << request["path"];
    EXPECT_EQ(requests[1]["inner"]["add_cash"], 30);
    EXPECT_EQ(requests[3]["inner"]["data"], "推送的数据 \"quoted\"\n");
    EXPECT_EQ(Keys(requests[4]), (std::vector<std::string>{"version", "token"}));
    EXPECT_EQ(Keys(requests[7]), (std::vector<std::string>{"android_id", "sku_id", "version", "token"}));
    EXPECT_EQ(requests[7]["inner"]["sku_id"], 1);
}

TEST_F(Interop, ResultCodesAndEmptyDataFromTheIndependentServerPassThrough) {
    StoreToken("py-token-codes");
    python.Script("/api/user/wechat/bind", Json::array({{{"code", 20101}, {"message", "该账号已被绑定"}}}));
    // Both answers have code 0. The first has no data at all and gives an absent value; the second
    // has a record with an empty list and gives a present one.
    python.Script("/api/rank/today", Json::array({{{"code", 0}, {"message", "success"}}, {{"code", 0}, {"data", {{"rank_list", Json::array()}}}}}));
    const auto bind = Run(ServerManager::WXBindAysnc("code"));
    EXPECT_EQ(bind.code, 20101);
    EXPECT_EQ(bind.message, "该账号已被绑定");
    EXPECT_FALSE(bind.data);
    EXPECT_EQ(Run(ServerManager::RankList()), std::nullopt); // code 0, empty data
    const auto empty = Run(ServerManager::RankList());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->rank_list.empty());
}

TEST_F(Interop, TheIndependentServerRefusesAWrongSignKey) {
    // Changes just the client's sign key after the server has started with the development keys.
    // The AES key still matches, so the server can decrypt the envelope and the signature is what
    // it refuses.
    WriteSettings(python.BaseUrl(), kDevAesKey, "not-the-sign-key");
    const auto response = Run(ServerManager::PostDataAsync<Star::Server::ServerTimeResponse>("/api/current_time", std::nullopt, false));
    // The refusal is a normal answer with a result code, so the call returns it and does not
    // throw.
    EXPECT_EQ(response.code, 10003);
    EXPECT_EQ(response.message, "python: the signature does not match");
}

} // namespace
} // namespace StarTest
