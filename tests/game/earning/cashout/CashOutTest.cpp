// The cash-out page on its real layouts against the reference back end on 127.0.0.1 and the
// desktop simulator: the option groups and what a chosen option says, the daily activation, every
// answer of a withdrawal, the records and tips panels, and a back end that cannot be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/earning/cashout/UICollectCash.h"
#include "game/earning/cashout/WithdrawItem.h"
#include "game/earning/cashout/WithdrawRecordItem.h"
#include "platform/json/Json.h"
#include "platform/scene/Node.h"
#include "game/roster/StarTools.h"
#include "game/roster/UIToastPopup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "server/ServerManager.h"
#include "server/ServerState.h"
#include "tests/game/GameRig.h"

namespace StarTest {
namespace {

using OFramework::Ossel;
using Star::UICollectCash;
using Star::WithdrawItem;
using Server = Star::Server::ServerManager;

const std::string kPage = "**/UICollectCash/";
const std::string kNode = kPage + "EventMask_tr/mainNode_tr/constHLayoutNode/";
const std::string kTitle = kNode + "taskInfo/curTaskTitle_txtpro";
const std::string kCondition = kNode + "taskInfo/curTaskContent_txtpro";
const std::string kActivate = kNode + "taskInfo/btnActive_tr";
const std::string kWithdraw = kNode + "WithdrawArea/BtnWXCollect_tr";

// The dev configuration's options, with caps raised so that a test can hold more than 50 yuan.
GameRigOptions CashOutOptions(std::string simulator = R"({"videoSeconds": 2})") {
    GameRigOptions options;
    options.backEnd = true;
    options.backEndFlags = {"--add-cash-cap", "50000", "--add-cash-daily-cap", "100000"};
    options.simulator = std::move(simulator);
    return options;
}

// The game after its start-up flow: logged in and the sign-in streak reviewed on the server day.
struct CashOutRig : GameRig {
    explicit CashOutRig(GameRigOptions options = CashOutOptions()) : GameRig(std::move(options)) {
        Star::Data::LocalStorage::Require().WithdrawData().OnServerTimeOK();
        Server::onRequest() = [this](bool) { ++requests; };
        // The start-up flow shows the server client's messages as toasts.
        Server::SetToast([](const std::string& text) { Star::Common::UIToastPopup::Show(text); });
    }
    ~CashOutRig() { Server::onRequest() = nullptr; }

    // Credits `fen` through the back end, as a reward popup does; the balance is its answer.
    void Credit(std::int32_t fen) {
        auto credit = Server::AddCash(fen);
        ASSERT_TRUE(RunUntil([&] { return credit.IsCompleted(); }));
        const auto answer = credit.Result();
        ASSERT_TRUE(answer);
        Info().Cash() = answer->cash;
    }
    // Binds WeChat through the simulator, so that withdrawals reach the later checks.
    void BindWeChat() {
        auto bind = Server::Bind();
        ASSERT_TRUE(RunUntil([&] { return bind.IsCompleted(); }));
        ASSERT_TRUE(Star::Data::LocalStorage::PlayerData().IsBindWechat().Value());
    }
    // Opens the page and runs until its `options` cells are there.
    UICollectCash* Open(std::size_t options = 4) {
        auto open = Ossel::OpenPageAsync<UICollectCash>(UICollectCash::PATH);
        EXPECT_TRUE(RunUntil([&] { return open.IsCompleted(); }, 2));
        page = open.IsCompleted() ? open.Result() : nullptr;
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(page && RunUntil([&] { return page->WithdrawItems().size() == options; }, 5));
        Run(0.1);
        return page;
    }
    WithdrawItem* Option(const std::string& amountText) {
        for (auto* item : page->WithdrawItems())
            if (item->Info().amount_text == amountText) return item;
        ADD_FAILURE() << "no option " << amountText;
        return nullptr;
    }
    void Choose(const std::string& amountText) {
        auto* item = Option(amountText);
        ASSERT_TRUE(item && ui.Tap(item->GetNode()));
        Run(0.3); // past the cells' 0.25 s tap filter
    }
    // Taps withdraw and runs until the page has handled the answer and rebuilt its list of
    // `options` cells.
    void WithdrawAndSettle(std::size_t options = 4) {
        ASSERT_TRUE(Tap(kWithdraw));
        ASSERT_TRUE(RunUntil([&] { return ui.IsInteractable(kWithdraw); }, 10));
        ASSERT_TRUE(RunUntil([&] { return page->WithdrawItems().size() == options; }, 5));
        Run(0.6);
    }
    std::size_t Answers(const std::string& code) const {
        const auto lines = log.Lines(Engine::LogType::Log);
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("str = ", 0) == 0 && line.find("\"code\":" + code + ",") != std::string::npos;
        }));
    }
    bool Toasted(const std::string& text) const {
        return std::find(Toasts().begin(), Toasts().end(), text) != Toasts().end();
    }

    UICollectCash* page = nullptr;
    int requests = 0;
};

std::vector<std::string> Amounts(const std::vector<WithdrawItem*>& items, const Engine::Node* group) {
    std::vector<std::string> amounts;
    for (auto* item : items)
        if (item->GetNode().Parent() == group) amounts.push_back(item->Info().amount_text);
    return amounts;
}

TEST(CashOut, OptionsSitInTheirGroupsAndAChosenOneSaysWhatItNeeds) {
    CashOutRig rig;
    rig.Credit(12000);
    UICollectCash* page = rig.Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rig.Text(kNode + "profitInfo/profit_txtpro"), "120元");
    EXPECT_EQ(Amounts(page->WithdrawItems(), rig.ui.Find(kNode + "newPlayer_tr")), (std::vector<std::string>{"0.30"}));
    EXPECT_EQ(Amounts(page->WithdrawItems(), rig.ui.Find(kNode + "bigCollect_tr")),
              (std::vector<std::string>{"100", "200", "500"}));
    EXPECT_TRUE(rig.Visible(kNode + "newPlayer_tr"));
    EXPECT_TRUE(rig.Visible(kNode + "bigCollect_tr"));
    EXPECT_EQ(rig.ui.Text(*rig.Option("100")->GetNode().Find("amount_txtpro")), "100元");
    EXPECT_FALSE(page->SelectedItemInfo());
    EXPECT_FALSE(rig.Visible(kActivate));

    struct Case {
        const char* option;
        const char* title;
        const char* condition; // without its colour mark
        bool activation;
    };
    const Case cases[] = {
        // Less than the balance: a withdrawal task with the streak.
        {"100", "100元提现任务:", "连续签到365天 (0/365)", true},
        {"200", "200元-大额提现", "", false},
        // A new player's red packet never asks for the streak, whatever the balance.
        {"0.30", "0.30元-新人红包", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        rig.Choose(c.option);
        EXPECT_EQ(page->SelectedItemInfo()->amount_text, c.option);
        EXPECT_EQ(rig.Text(kTitle), c.title);
        EXPECT_EQ(rig.Text(kCondition), c.condition);
        EXPECT_EQ(rig.Visible(kActivate), c.activation);
        for (auto* item : page->WithdrawItems())
            EXPECT_EQ(rig.ui.IsVisible(*item->GetNode().Find("frame_tr")), item->Info().amount_text == c.option);
    }
    rig.Choose("100");
    auto* condition = rig.ui.Find(kCondition)->GetComponent<Engine::RichText>();
    EXPECT_EQ(condition->Text(), "连续签到365天 (<color=#fdff41>0/365</color>)");

    // Two rebuilds at once end with one set of cells, the chosen one framed again.
    auto first = page->GetWithDrawList();
    auto second = page->GetWithDrawList();
    ASSERT_TRUE(rig.RunUntil([&] { return first.IsCompleted() && second.IsCompleted(); }, 5));
    rig.Run(0.1);
    int cells = 0;
    for (const char* group : {"newPlayer_tr", "bigCollect_tr"})
        for (int i = 0; i < rig.ui.Find(kNode + group)->ChildCount(); ++i)
            cells += rig.ui.Find(kNode + group)->GetChild(i)->GetComponent<WithdrawItem>() ? 1 : 0;
    EXPECT_EQ(cells, 4);
    EXPECT_EQ(page->WithdrawItems().size(), 4u);
    EXPECT_TRUE(rig.ui.IsVisible(*rig.Option("100")->GetNode().Find("frame_tr")));
}

TEST(CashOut, AnOptionOfExactlyTheBalanceIsALargeWithdrawalAndCanBeWithdrawn) {
    CashOutRig rig;
    rig.BindWeChat();
    rig.Credit(10000);
    rig.Open();
    rig.Choose("100");
    EXPECT_EQ(rig.Text(kTitle), "100元-大额提现");
    EXPECT_FALSE(rig.Visible(kActivate));
    rig.WithdrawAndSettle();
    EXPECT_TRUE(rig.Toasted("提现成功"));
    EXPECT_EQ(rig.Info().Cash().Value(), 0);
    EXPECT_EQ(rig.Text(kNode + "profitInfo/profit_txtpro"), "0.00元");
}

TEST(CashOut, AWithdrawalAnsweredAfterItsPageClosedStillSetsTheBalance) {
    CashOutRig rig;
    rig.BindWeChat();
    rig.Credit(12000);
    rig.Open();
    rig.Choose("100");
    ASSERT_TRUE(rig.ui.Tap(kWithdraw));
    rig.page->Close();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Info().Cash().Value() == 2000; }, 5));
    EXPECT_EQ(rig.OpenCount(UICollectCash::PATH), 0u);
}

TEST(CashOut, TheStreakIsActivatedByAPaidVideoOncePerServerDay) {
    CashOutRig rig;
    rig.Credit(12000);
    rig.Open();
    rig.Choose("100");
    ASSERT_TRUE(rig.Visible(kActivate));
    auto& streak = Star::Data::LocalStorage::Require().WithdrawData();

    // A video closed early pays nothing: the streak and the page stay as they were.
    rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Skip);
    ASSERT_TRUE(rig.Tap(kActivate));
    rig.Run(5);
    EXPECT_EQ(streak.ContinuousActiveDayCount(), 0);
    EXPECT_TRUE(rig.Visible(kActivate));
    EXPECT_FALSE(rig.Toasted("激活成功"));

    rig.events->events.clear();
    ASSERT_TRUE(rig.Tap(kActivate));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Toasted("激活成功"); }, 10));
    EXPECT_EQ(streak.ContinuousActiveDayCount(), 1);
    EXPECT_FALSE(rig.Visible(kActivate));
    EXPECT_EQ(rig.Text(kCondition), "连续签到365天 (1/365)");
    const auto keys = rig.Events();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "cus_redeem_hongbao_click"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "cus_redeem_hongbao_success"), keys.end());

    // The page opened again the same day offers no second activation.
    rig.page->Close();
    rig.Run(0.2);
    rig.Open();
    rig.Choose("100");
    EXPECT_FALSE(rig.Visible(kActivate));
    EXPECT_EQ(rig.Text(kCondition), "连续签到365天 (1/365)");
}

TEST(CashOut, NothingChosenOrTooLittleCashSendsNoRequest) {
    CashOutRig rig;
    rig.Credit(12000);
    rig.Open();
    const int before = rig.requests;
    rig.WithdrawAndSettle();
    EXPECT_TRUE(rig.Toasted("请选择提现金额"));
    rig.Choose("200");
    rig.WithdrawAndSettle();
    EXPECT_TRUE(rig.Toasted("余额不足"));
    EXPECT_EQ(rig.requests, before);
    EXPECT_EQ(rig.Info().Cash().Value(), 12000);
}

TEST(CashOut, AnUnboundAccountIsBoundOnceAndTheSameOptionSentAgain) {
    CashOutRig rig(CashOutOptions(R"({"videoSeconds": 2, "authDelaySeconds": 1.5})"));
    rig.Credit(100);
    rig.Open();
    rig.Choose("0.30");
    ASSERT_TRUE(rig.Tap(kWithdraw));
    // A second tap while the binding runs sends nothing: the button waits for the answer.
    rig.Run(0.6);
    EXPECT_FALSE(rig.ui.IsInteractable(kWithdraw));
    rig.Tap(kWithdraw);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ui.IsInteractable(kWithdraw); }, 10));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.page->WithdrawItems().size() == 3; }, 5));

    EXPECT_EQ(rig.Answers("20201"), 1u);
    EXPECT_TRUE(rig.Toasted("绑定成功"));
    EXPECT_TRUE(rig.Toasted("提现成功"));
    EXPECT_EQ(rig.Info().Cash().Value(), 70); // the back end's new balance
    EXPECT_TRUE(Star::Data::LocalStorage::PlayerData().IsBindWechat().Value());
    // The new player's red packet is paid once: the rebuilt list has none, and hides its group.
    EXPECT_FALSE(rig.Visible(kNode + "newPlayer_tr"));
    EXPECT_TRUE(rig.Visible(kNode + "bigCollect_tr"));
    // The choice is remembered after the rebuild.
    ASSERT_TRUE(rig.page->SelectedItemInfo());
    EXPECT_EQ(rig.page->SelectedItemInfo()->sku_id, 1);
}

TEST(CashOut, ADeclinedBindingRefreshesTheListAndNothingElse) {
    CashOutRig rig(CashOutOptions(R"({"videoSeconds": 2, "authFails": true})"));
    rig.Credit(100);
    rig.Open();
    rig.Choose("0.30");
    rig.WithdrawAndSettle();
    EXPECT_EQ(rig.Answers("20201"), 1u);
    EXPECT_FALSE(rig.Toasted("提现成功"));
    EXPECT_EQ(rig.Info().Cash().Value(), 100);
    EXPECT_EQ(rig.page->WithdrawItems().size(), 4u);
    EXPECT_FALSE(Star::Data::LocalStorage::PlayerData().IsBindWechat().Value());
}

TEST(CashOut, RefusedWithdrawalsSayWhyAndLeaveTheBalance) {
    struct Case {
        const char* name;
        const char* toast;
    };
    for (const Case c : {Case{"daily limit", "今日提现到达限额"}, Case{"abnormal", "检测到用户行为异常，提现失败"}}) {
        SCOPED_TRACE(c.name);
        CashOutRig rig;
        rig.BindWeChat();
        rig.Credit(24000);
        if (std::string(c.name) == "daily limit") {
            rig.Open();
            rig.Choose("100");
            rig.WithdrawAndSettle();
            ASSERT_TRUE(rig.Toasted("提现成功"));
        } else {
            // More grants in a minute than videos allow mark the account abnormal.
            for (int i = 0; i < 9; ++i) rig.Credit(1); // the tenth grant of the minute
            auto refused = Server::AddCash(1);
            ASSERT_TRUE(rig.RunUntil([&] { return refused.IsCompleted(); }));
            EXPECT_FALSE(refused.Result());
            rig.Open();
            rig.Choose("100");
        }
        const std::int32_t balance = rig.Info().Cash().Value();
        rig.WithdrawAndSettle();
        EXPECT_TRUE(rig.Toasted(c.toast));
        EXPECT_EQ(rig.Info().Cash().Value(), balance);
        EXPECT_EQ(rig.Text(kNode + "profitInfo/profit_txtpro"), Star::StarTools::ToCashShowStr(balance) + "元");
    }
}

TEST(CashOut, TheRecordsAndTipsPanelsOpenOverTheMainView) {
    CashOutRig rig;
    rig.BindWeChat();
    rig.Credit(100);
    UICollectCash* page = rig.Open();
    rig.Choose("0.30");
    rig.WithdrawAndSettle(3);
    ASSERT_TRUE(rig.Toasted("提现成功"));
    auto* mask = rig.ui.Find(kPage + "EventMask_tr")->GetComponent<Engine::Image>();
    EXPECT_EQ(mask->GetColor(), (Engine::Color{0, 0, 0, 0.8f}));

    ASSERT_TRUE(rig.Tap(kNode + "profitInfo/btnRecord_tr"));
    ASSERT_TRUE(rig.RunUntil([&] { return page->WithdrawRecordItems().size() == 1; }, 5));
    rig.Run(0.1);
    EXPECT_EQ(page->CurTab(), UICollectCash::eTabEnum::eRecord);
    EXPECT_EQ(mask->GetColor().a, 0);
    const std::string row = kPage + "EventMask_tr/recordNode_tr/**/WithdrawRecordItem/content/";
    EXPECT_EQ(rig.Text(row + "labelContent_txtpro"), "0.30元");
    EXPECT_EQ(rig.Text(row + "oderDes_txtpro"), "新人红包提现");
    EXPECT_FALSE(rig.Text(row + "timeDes_txtpro").empty());

    // Opened again, the panel refills the rows it has instead of adding more.
    ASSERT_TRUE(rig.Tap(kPage + "EventMask_tr/recordNode_tr/constNode/bg/btnRecordClose_tr"));
    EXPECT_EQ(page->CurTab(), UICollectCash::eTabEnum::eMain);
    EXPECT_EQ(mask->GetColor().a, 0.8f);
    EXPECT_FALSE(rig.Visible(kPage + "EventMask_tr/recordNode_tr"));
    rig.Run(0.3);
    ASSERT_TRUE(rig.Tap(kNode + "profitInfo/btnRecord_tr"));
    rig.Run(1);
    EXPECT_EQ(page->WithdrawRecordItems().size(), 1u);

    ASSERT_TRUE(rig.Tap(kPage + "EventMask_tr/recordNode_tr/constNode/bg/btnRecordClose_tr"));
    rig.Run(0.3);
    ASSERT_TRUE(rig.Tap(kNode + "WithdrawArea/functionTips_tr"));
    EXPECT_EQ(page->CurTab(), UICollectCash::eTabEnum::eTip);
    EXPECT_TRUE(rig.Visible(kPage + "EventMask_tr/tipsNode_tr"));
    EXPECT_EQ(mask->GetColor().a, 0);
    ASSERT_TRUE(rig.Tap(kPage + "EventMask_tr/tipsNode_tr/btnSure_tr"));
    EXPECT_EQ(page->CurTab(), UICollectCash::eTabEnum::eMain);
    EXPECT_FALSE(rig.Visible(kPage + "EventMask_tr/tipsNode_tr"));

    // The close button ends the page.
    rig.Run(0.3);
    ASSERT_TRUE(rig.Tap(kNode + "Top/btnClose_tr"));
    rig.Run(0.1);
    EXPECT_EQ(rig.OpenCount(UICollectCash::PATH), 0u);
}

TEST(CashOut, RecordRowsOfAnEarlierLongerListAreHidden) {
    CashOutRig rig;
    rig.BindWeChat();
    rig.Credit(100);
    UICollectCash* page = rig.Open();
    rig.Choose("0.30");
    rig.WithdrawAndSettle(3);
    const std::string records = kNode + "profitInfo/btnRecord_tr";
    const std::string close = kPage + "EventMask_tr/recordNode_tr/constNode/bg/btnRecordClose_tr";
    ASSERT_TRUE(rig.Tap(records));
    ASSERT_TRUE(rig.RunUntil([&] { return page->WithdrawRecordItems().size() == 1; }, 5));
    ASSERT_TRUE(rig.Tap(close));

    // Another account, without withdrawals, answers the next records request.
    auto login = Server::PostDataAsync<Star::Server::LoginResponse>(
        Star::Server::ApiPath::Login, Engine::ToJson(Star::Server::LoginRequest{"another-device"}), false);
    ASSERT_TRUE(rig.RunUntil([&] { return login.IsCompleted(); }));
    const auto answer = login.Result();
    ASSERT_EQ(answer.code, 0);
    ASSERT_TRUE(answer.data);
    Star::Server::detail::ServerState::Current().Token().SetValue(answer.data->token);
    rig.Run(0.3);
    ASSERT_TRUE(rig.Tap(records));
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.ui.IsVisible(page->WithdrawRecordItems()[0]->GetNode()); }, 5));
    ASSERT_EQ(page->WithdrawRecordItems().size(), 1u);
}

TEST(CashOut, ABackEndThatCannotBeReachedClosesThePageWithAMessage) {
    CashOutRig rig;
    rig.Credit(100);
    rig.backend.reset();
    auto open = Ossel::OpenPageAsync<UICollectCash>(UICollectCash::PATH);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Toasted("加载失败，请稍后再试"); }, 10));
    rig.Run(0.2);
    EXPECT_EQ(rig.OpenCount(UICollectCash::PATH), 0u);
    EXPECT_EQ(rig.Toasts(), (std::vector<std::string>{"加载失败，请稍后再试"}));
    EXPECT_EQ(rig.Info().Cash().Value(), 100);
}

} // namespace
} // namespace StarTest
