// The endpoints against the reference back end, a separate process on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "sdk/vesko/Common.h"
#include "tests/server/ReferenceBackEnd.h"

namespace StarTest {
namespace {

using Star::Server::ServerManager;

class BackEnd : public ReferenceBackEndTest {
protected:
    BackEnd() { StartNativeSdk(); }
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

} // namespace
} // namespace StarTest
