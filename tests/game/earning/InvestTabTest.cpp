// The investment tab on its own layout, driven as a player taps it: which offers can be bought,
// single and one-key purchases, what they cost, what they save, and the first-day counting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/earning/invest/InvestItem.h"
#include "game/earning/invest/UIInvest.h"
#include "game/roster/TrainServer.h"
#include "platform/ui/RecyclingView.h"
#include "platform/ui/RichText.h"
#include "tests/game/earning/EarningRig.h"

using Engine::BigInteger;
using Star::UIInvest;
using StarTest::EarningRig;

namespace {

// A small offer table: id, level, multiplier, price.
Engine::Json OfferTable(const std::vector<std::tuple<int, int, int, std::string>>& offers) {
    Engine::Json list = Engine::Json::array();
    for (const auto& [id, level, mul, cost] : offers) list.push_back({{"_id", id}, {"_buffLevel", level}, {"_buffMul", mul}, {"_cost", cost}});
    return {{"ExcelFileName", "test"}, {"ExcelSheetName", "InvestCfg"}, {"KeyFieldName", "Id"}, {"_entryList", list}};
}

class InvestTab : public testing::Test {
protected:
    // The tab opened on a launched game with `money`.
    UIInvest* OpenTab(const BigInteger& money) {
        rig->Launch();
        rig->Info().Money() = money;
        return page = rig->Open<UIInvest>(UIInvest::PATH);
    }
    Engine::Node* Row(int index) { return page->GetNode().Find("listview_tr")->GetComponent<Engine::RecyclingListView>()->GetShownItemByIndex(index); }
    Engine::Node* BuyButton(int index) { return Row(index) ? Row(index)->Find("content/btn_tr") : nullptr; }
    std::string Title(int index) { return rig->driver->Text(*Row(index)->Find("content/title_txtpro")); }
    std::string Price(int index) { return rig->driver->Text(*Row(index)->Find("content/Sub_title/subTitle_txtpro")); }
    std::vector<int> Offered() {
        std::vector<int> ids;
        for (const auto& offer : page->InvestCfgList()) ids.push_back(offer->Id());
        return ids;
    }
    std::vector<int> Bought() { return rig->Invest().Keys(); }
    // Runs a one-key purchase to its end.
    void OneKey() {
        auto run = page->OneKeyInvest();
        ASSERT_TRUE(rig->runtime->RunUntil([&] { return run.IsCompleted(); }, 2));
    }

    // A new phone: nothing bought, nothing counted.
    void NewPhone(const Engine::Json& offers) {
        rig = std::make_unique<EarningRig>();
        rig->SetTable("InvestCfg", offers);
    }

    std::unique_ptr<EarningRig> rig = std::make_unique<EarningRig>();
    UIInvest* page = nullptr;
};

} // namespace

TEST_F(InvestTab, ShowsEveryOfferNotBoughtInTableOrderWithItsTitleAndPrice) {
    rig->SetTable("InvestCfg", OfferTable({{1, 0, 2, "1920"}, {2, 5, 3, "45000"}, {3, 31, 4, "100"}, {4, 0, 10, "123456789012"}}));
    rig->Launch();
    rig->Invest().AddBuffer(Star::Data::SpeedBuffer::Create(2, 5, 3), true);
    page = rig->Open<UIInvest>(UIInvest::PATH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Offered(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(Title(0), "所有艺人x2");
    EXPECT_EQ(Price(0), "1920");
    // No star of level 31: the offer is there, without a title.
    EXPECT_EQ(Title(1), "");
    EXPECT_EQ(Title(2), "所有艺人x10");
    EXPECT_EQ(Price(2), "1.23a");
    // Rows take their heights; the last one leaves room above the one-key button.
    EXPECT_FLOAT_EQ(Row(0)->Size().y, UIInvest::kItemHeight);
    EXPECT_FLOAT_EQ(Row(2)->Size().y, UIInvest::kLastItemHeight);

    // A one-level offer is titled by the level's male star.
    rig->SetTable("InvestCfg", OfferTable({{7, 5, 3, "4270"}}));
    rig->Launch();
    page = rig->Open<UIInvest>(UIInvest::PATH);
    EXPECT_EQ(Title(0), Star::RecruitUtils::Require().GetCfgItem(5, Star::Data::ePetSex::eMale)->titleName() + "x3");
}

TEST_F(InvestTab, ABuyButtonWorksOnlyWhileTheMoneyIsAboveThePrice) {
    struct Case {
        int money;
        bool usable;
    };
    for (const Case c : {Case{1919, false}, Case{1920, false}, Case{1921, true}, Case{0, false}}) {
        SCOPED_TRACE(c.money);
        OpenTab(c.money);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->InvestCfgList().front()->Cost(), "1920");
        EXPECT_EQ(rig->driver->IsInteractable(*BuyButton(0)), c.usable);
    }
    // The buttons follow the money while the tab is shown.
    rig->Info().Money() = BigInteger(5000);
    EXPECT_TRUE(rig->driver->IsInteractable(*BuyButton(0)));
    rig->Info().Money() = BigInteger(100);
    EXPECT_FALSE(rig->driver->IsInteractable(*BuyButton(0)));
}

TEST_F(InvestTab, ABuyTakesThePriceStoresTheOfferAndTakesItOffTheList) {
    OpenTab(BigInteger(10000));
    EXPECT_TRUE(rig->Tap(BuyButton(0)));
    EXPECT_EQ(rig->Info().Money().Value(), BigInteger(10000 - 1920));
    EXPECT_EQ(Bought(), (std::vector<int>{1}));
    EXPECT_EQ(rig->Invest().BufferCount().Value(), 1);
    EXPECT_EQ(Offered().front(), 2);
    EXPECT_EQ(Price(0), "4080");

    // Both survive a restart: the offer is not offered again and the money stays spent.
    rig->Launch();
    EXPECT_EQ(Bought(), (std::vector<int>{1}));
    EXPECT_EQ(rig->Info().Money().Value(), BigInteger(10000 - 1920));
    page = rig->Open<UIInvest>(UIInvest::PATH);
    EXPECT_EQ(Offered().front(), 2);
}

TEST_F(InvestTab, OneKeyBuysInTableOrderEveryOfferTheMoneyStillCovers) {
    const auto offers = OfferTable({{1, 0, 2, "100"}, {2, 0, 2, "500"}, {3, 0, 2, "50"}, {4, 0, 2, "1000"}});
    struct Case {
        int money;
        std::vector<int> bought;
        int left;
    };
    const Case cases[] = {
        {620, {1, 2}, 20},       // 100, 500; 50 no longer fits
        {700, {1, 2, 3}, 50},    // every offer in turn while it fits
        {560, {1, 3}, 410},      // the second does not fit after the first; the third does
        {60, {3}, 10},           // enough for a later offer, not for the first
        {100, {1}, 0},           // a price equal to the money is bought by one key
        {2000, {1, 2, 3, 4}, 350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        NewPhone(offers);
        OpenTab(c.money);
        OneKey();
        EXPECT_EQ(Bought(), c.bought);
        EXPECT_EQ(rig->Info().Money().Value(), BigInteger(c.left));
        EXPECT_EQ(rig->Invest().BufferCount().Value(), static_cast<int>(c.bought.size()));
        EXPECT_FALSE(page->IsInvesing());
        // The record on disk holds the purchases.
        rig->Launch();
        EXPECT_EQ(Bought(), c.bought);
    }
}

TEST_F(InvestTab, OneKeyLeavesTheIncomeOfItsWaitWithThePlayer) {
    rig->SetTable("InvestCfg", OfferTable({{1, 0, 2, "100"}, {2, 0, 2, "300"}}));
    OpenTab(1000);
    auto run = page->OneKeyInvest();
    // The run waits a frame between its passes: single purchases are refused meanwhile, and the
    // income paid in that frame stays with the player.
    ASSERT_FALSE(run.IsCompleted());
    EXPECT_TRUE(page->IsInvesing());
    page->OnInvestClick(page->InvestCfgList().front());
    rig->Info().Money() = rig->Info().Money().Value() + 77;
    ASSERT_TRUE(rig->runtime->RunUntil([&] { return run.IsCompleted(); }, 2));
    rig->Run(0.1);
    EXPECT_EQ(rig->Toasts(), (std::vector<std::string>{"正在一键投资中,请稍等"}));
    EXPECT_EQ(rig->Info().Money().Value(), BigInteger(1000 - 400 + 77));
    EXPECT_EQ(Bought(), (std::vector<int>{1, 2}));
}

TEST_F(InvestTab, AnOfferBoughtWhileTheIncomeRunsRaisesTheNextPayout) {
    rig->SetTable("OriginalAttribute", StarTest::StarTable({{10, 1, {"喜剧"}, 10, 1}}));
    rig->SetTable("InvestCfg", OfferTable({{1, 0, 3, "100"}}));
    OpenTab(1000);
    rig->Sign({10});
    Star::TrainServer::Instance()->Init();
    rig->Run(3);
    const BigInteger before = rig->Info().Money().Value();
    rig->Run(1);
    EXPECT_EQ(rig->Info().Money().Value() - before, BigInteger(10));
    EXPECT_TRUE(rig->Tap(BuyButton(0))); // the tap takes a second
    const BigInteger after = rig->Info().Money().Value();
    rig->Run(1);
    EXPECT_EQ(rig->Info().Money().Value() - after, BigInteger(30));
}

TEST_F(InvestTab, PurchasesOfTheFirstDayAreCountedAtOneFiveAndTen) {
    const auto offers = OfferTable({{1, 0, 2, "1"}, {2, 0, 2, "1"}, {3, 0, 2, "1"}, {4, 0, 2, "1"}, {5, 0, 2, "1"}, {6, 0, 2, "1"},
                                    {7, 0, 2, "1"}, {8, 0, 2, "1"}, {9, 0, 2, "1"}, {10, 0, 2, "1"}, {11, 0, 2, "1"}, {12, 0, 2, "100"}});
    for (bool firstDay : {true, false}) {
        SCOPED_TRACE(firstDay);
        NewPhone(offers);
        OpenTab(50);
        rig->SetFirstDay(firstDay);
        EXPECT_TRUE(rig->Tap(BuyButton(0)));
        OneKey();
        EXPECT_EQ(Bought().size(), 11u);
        EXPECT_EQ(rig->Info().totalInvestCount, firstDay ? 11 : 0);
        const std::vector<std::string> expected = {"cud_fd_invest_time_1", "cus_fd_invest_time_5", "cus_fd_invest_time_10"};
        EXPECT_EQ(rig->FirstDayEvents(), firstDay ? expected : std::vector<std::string>());
    }
}

TEST_F(InvestTab, TooLittleMoneyOffersTwoHoursOfIncome) {
    // One key with money for no offer: the offer of two hours of income, nothing bought.
    OpenTab(1000);
    ASSERT_TRUE(rig->Tap(page->GetNode().Find("btnOneKey_tr")));
    EXPECT_EQ(rig->OpenPages(UIInvest::kRewardPopPath).size(), 1u);
    EXPECT_EQ(Bought(), std::vector<int>{});
    EXPECT_EQ(rig->Info().Money().Value(), BigInteger(1000));
    EXPECT_FALSE(page->IsInvesing());

    // A single purchase that the money does not cover (the money fell since the row was drawn).
    rig->OpenPages(UIInvest::kRewardPopPath).front()->Close();
    page->OnInvestClick(page->InvestCfgList().front());
    rig->Run(0.1);
    EXPECT_EQ(rig->OpenPages(UIInvest::kRewardPopPath).size(), 1u);
    EXPECT_EQ(rig->Info().Money().Value(), BigInteger(1000));
    EXPECT_EQ(Bought(), std::vector<int>{});

    // A one-key run that buys something opens no offer.
    rig->OpenPages(UIInvest::kRewardPopPath).front()->Close();
    rig->Info().Money() = BigInteger(5000);
    OneKey();
    rig->Run(0.1);
    EXPECT_EQ(Bought(), (std::vector<int>{1}));
    EXPECT_TRUE(rig->OpenPages(UIInvest::kRewardPopPath).empty());
}
