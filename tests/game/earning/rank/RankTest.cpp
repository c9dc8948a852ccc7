// The daily rank on its real layouts against the reference back end on 127.0.0.1 (its
// development rivals fill the list) and the desktop simulator's videos: the list with its medals,
// a list that cannot be had, and yesterday's prize: shown with its texts, claimed once through
// the back end, never closed without a claim.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "game/data/LocalStorage.h"
#include "game/earning/RowTemplates.h"
#include "game/earning/popups/UICongratsPopup.h"
#include "game/earning/rank/UIRank.h"
#include "game/earning/rank/UIRankRewardPop.h"
#include "game/earning/rank/rankItem.h"
#include "game/roster/StarTools.h"
#include "platform/runtime/Format.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "server/ServerManager.h"
#include "tests/game/GameRig.h"

namespace StarTest {
namespace {

using OFramework::Ossel;
using Star::UIRank;
using Star::UIRankRewardPop;
using Star::rankItem;
using Server = Star::Server::ServerManager;

// Ends in a slash, so a node's name is appended directly.
const std::string kPop = "**/UIRankRewardPop/mask/popwin/";

template <class T>
T* OpenPage(GameRig& rig, const char* path, auto... args) {
    // The extra arguments go on to the page as it opens; the prize popup gets its place and its
    // fen this way.
    auto open = Ossel::OpenPageAsync<T>(path, args...);
    EXPECT_TRUE(rig.RunUntil([&] { return open.IsCompleted(); }, 2));
    rig.Run(0.1);
    return open.IsCompleted() ? open.Result() : nullptr;
}

// A node without an image, or an image without a sprite, gives an empty name, so the comparison
// fails instead of the test crashing.
std::string SpriteOf(const Engine::Node& node) {
    const auto* image = node.GetComponent<Engine::Image>();
    return image && image->GetSprite() ? image->GetSprite()->name : "";
}

TEST(Rank, TodaysListShowsEveryPlaceWithMedalsForTheFirstThree) {
    GameRig rig({.backEnd = true});
    // The list is asked for directly first, so the page is compared with the back end's own answer
    // and not with names written into the test.
    auto expected = Server::RankList();
    ASSERT_TRUE(rig.RunUntil([&] { return expected.IsCompleted(); }));
    const auto answer = expected.Result();
    ASSERT_TRUE(answer);
    const auto list = answer->rank_list;
    // Four places are the least that cover both kinds of row, three with medals and one with a
    // number. It also keeps rows[2] below within range.
    ASSERT_GE(list.size(), 4u);

    UIRank* page = OpenPage<UIRank>(rig, UIRank::PATH);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(rig.RunUntil([&] { return page->Rows().size() == list.size(); }, 10));
    rig.Run(0.2); // the medals' atlas
    const auto rows = page->Rows();
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].ranking);
        const Engine::Node& row = rows[i]->GetNode();
        EXPECT_EQ(rig.ui.Text(*row.Find("labelName_txtpro")), list[i].nick_name);
        // The figure is already in 万, so it is printed as it is and not divided.
        EXPECT_EQ(rig.ui.Text(*row.Find("labelFans_txtpro")), Engine::Format("{0}万", list[i].add_fans));
        EXPECT_EQ(rig.ui.Text(*row.Find("labelReward_txtpro")), Star::StarTools::ToCashShowStr(list[i].reward_cash) + "元红包");
        const bool medal = list[i].ranking <= 3;
        EXPECT_EQ(rig.ui.IsVisible(*row.Find("rank_img")), medal);
        EXPECT_EQ(rig.ui.IsVisible(*row.Find("labelRank_txtpro")), !medal);
        if (medal) EXPECT_EQ(SpriteOf(*row.Find("rank_img")), "phb_" + std::to_string(list[i].ranking));
        else EXPECT_EQ(rig.ui.Text(*row.Find("labelRank_txtpro")), std::to_string(list[i].ranking));
    }
    EXPECT_EQ(rig.ui.Text(*rows[2]->GetNode().Find("labelReward_txtpro")), "5元红包"); // the third prize, 500 fen

    ASSERT_TRUE(rig.Tap("**/UIRank/EventMask_tr/constNode/btnClose_tr"));
    rig.Run(0.1);
    EXPECT_EQ(rig.OpenCount(UIRank::PATH), 0u);
}

TEST(Rank, APlaceIsAMedalUpToThreeAndANumberAfter) {
    GameRig rig;
    UIRank* page = OpenPage<UIRank>(rig, UIRank::PATH); // no back end: the list stays empty
    ASSERT_NE(page, nullptr);
    // Gives the failed request time to end; the page must stay open with no rows.
    rig.Run(1);
    EXPECT_TRUE(page->Rows().empty());
    EXPECT_EQ(rig.OpenCount(UIRank::PATH), 1u);

    // With no list to fill the page, one row is made by hand under its content node, so that any
    // place can be tried.
    auto make = Star::MakeRowOf<rankItem>(rankItem::PATH, rig.ui.Find("**/UIRank/**/Content_tr"));
    ASSERT_TRUE(rig.RunUntil([&] { return make.IsCompleted(); }, 2));
    rankItem* row = make.Result();
    ASSERT_NE(row, nullptr);
    struct Case {
        std::int32_t place;
        bool medal;
        const char* sprite; // the medal shown
    };
    // A place of 0 or below keeps whatever medal the row showed.
    for (const Case c : {Case{3, true, "phb_3"}, Case{4, false, ""}, Case{5, false, ""}, Case{1, true, "phb_1"},
                         Case{0, true, "phb_1"}}) {
        SCOPED_TRACE(c.place);
        // The same row is refilled for each case, so their order matters: place 0 comes right
        // after place 1 and must still show phb_1.
        row->InitData(nullptr, {c.place, "甲", "", 12, 500});
        rig.Run(0.1);
        EXPECT_EQ(rig.ui.IsVisible(*row->GetNode().Find("rank_img")), c.medal);
        EXPECT_EQ(rig.ui.IsVisible(*row->GetNode().Find("labelRank_txtpro")), !c.medal);
        if (c.medal) EXPECT_EQ(SpriteOf(*row->GetNode().Find("rank_img")), c.sprite);
        else EXPECT_EQ(rig.ui.Text(*row->GetNode().Find("labelRank_txtpro")), std::to_string(c.place));
        EXPECT_EQ(rig.ui.Text(*row->GetNode().Find("labelFans_txtpro")), "12万");
        EXPECT_EQ(rig.ui.Text(*row->GetNode().Find("labelReward_txtpro")), "5元红包");
    }
}

// An account whose place of yesterday the back end has settled, with its user record fetched
// again, as the next start does.
struct PrizeRig : GameRig {
    PrizeRig() : GameRig({.backEnd = true}) {
        // A starting balance of 100 lets a test tell a prize that is added, 100 + 500 = 600, from
        // one that replaces the balance.
        auto credit = Server::AddCash(100);
        EXPECT_TRUE(RunUntil([&] { return credit.IsCompleted(); }));
        const auto answer = credit.Result();
        // The answer is copied into the local figure by hand. Without an answer it becomes -1,
        // which fails the later cash checks.
        Info().Cash() = answer ? answer->cash : -1;
        const std::string uid = std::to_string(Info().Uid().Value());
        // Settles place 3 with 500 fen for this account. It has to come before the user record is
        // fetched, since that record brings the pending prize.
        EXPECT_NE(backend->Admin({"set-rank", uid, "3", "500"}).find("place 3"), std::string::npos);
        auto user = Server::GetUserInfo();
        EXPECT_TRUE(RunUntil([&] { return user.IsCompleted(); }));
        // Hooked in last, so the requests of the set-up are not counted.
        Server::onRequest() = [this](bool) { ++requests; };
    }
    // The hook is static and captures this rig, so it must be removed before the rig is gone.
    ~PrizeRig() { Server::onRequest() = nullptr; }
    UIRankRewardPop* Offer() {
        // Dereferenced without a check, so the user record must have brought a prize before this
        // is called.
        const auto& pending = *Info().mRankRewardInfo();
        return OpenPage<UIRankRewardPop>(*this, UIRankRewardPop::PATH, pending.ranking, pending.reward_cash);
    }
    int requests = 0;
};

TEST(RankPrize, YesterdaysPlaceIsOfferedAndPaidOnceThroughTheBackEnd) {
    PrizeRig rig;
    ASSERT_TRUE(rig.Info().mRankRewardInfo());
    EXPECT_EQ(*rig.Info().mRankRewardInfo(), (Star::Server::RankRewardInfo{3, 500}));
    // A weak reference, because the popup is destroyed when it closes: the test sees the closing
    // as the reference turning empty.
    Engine::WeakRef<UIRankRewardPop> pop = rig.Offer();
    ASSERT_TRUE(pop);
    EXPECT_EQ(rig.Text(kPop + "labelRank_txtpro"), "恭喜您昨日在排行榜中获得了第3名");
    EXPECT_EQ(rig.Text(kPop + "labelReward_txtpro"), "点击领取5元红包奖励");

    // Neither the mask nor anything but the claim closes it.
    rig.Tap("**/UIRankRewardPop/mask");
    rig.Run(0.5);
    EXPECT_TRUE(pop);

    ASSERT_TRUE(rig.Tap(kPop + "btnReward_tr"));
    ASSERT_TRUE(rig.RunUntil([&] { return !pop; }, 10));
    rig.Run(0.2);
    // 100 + 500, the balance of the set-up plus the prize.
    EXPECT_EQ(rig.Info().Cash().Value(), 600); // the draw's answer
    // A ranking of 0 marks that no prize is pending any more.
    EXPECT_EQ(rig.Info().mRankRewardInfo()->ranking, 0);
    auto congrats = Ossel::PageMgr()->OpenPages(Star::UICongratsPopup::PATH);
    ASSERT_EQ(congrats.size(), 1u);
    EXPECT_EQ(rig.Text("**/UICongratsPopup/content_tr/num_txtpro"), "5");
    EXPECT_TRUE(rig.Visible("**/UICongratsPopup/content_tr/cash_tr"));

    // The prize offered again (an old record) is refused by the back end: nothing is credited and
    // the popup stays.
    rig.Tap("**/UICongratsPopup/content_tr/btnSure_tr");
    rig.Run(0.5);
    pop = rig.Offer();
    ASSERT_TRUE(rig.Tap(kPop + "btnReward_tr"));
    // Checks the reference before asking the popup, so one that closed wrongly makes the wait time
    // out instead of being dereferenced.
    ASSERT_TRUE(rig.RunUntil([&] { return pop && !pop->IsClaiming(); }, 10));
    rig.Run(1);
    EXPECT_TRUE(pop);
    EXPECT_EQ(rig.Info().Cash().Value(), 600);
    EXPECT_TRUE(Ossel::PageMgr()->OpenPages(Star::UICongratsPopup::PATH).empty());
}

TEST(RankPrize, AVideoThatDoesNotPayDrawsNothingAndKeepsThePopup) {
    PrizeRig rig;
    Engine::WeakRef<UIRankRewardPop> pop = rig.Offer();
    ASSERT_TRUE(pop);
    // Taken after the popup has opened, so only requests caused by the claim could raise the
    // count.
    const int before = rig.requests;
    rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Skip);
    ASSERT_TRUE(rig.Tap(kPop + "btnReward_tr"));
    ASSERT_TRUE(rig.RunUntil([&] { return !pop->IsClaiming(); }, 10));
    rig.Run(0.5);
    EXPECT_TRUE(pop);
    // The draw is asked for only after a paid video: a skipped one sends no request at all.
    EXPECT_EQ(rig.requests, before);
    EXPECT_EQ(rig.Info().Cash().Value(), 100);
    // The prize is still pending, so it can be claimed with another video.
    EXPECT_EQ(rig.Info().mRankRewardInfo()->ranking, 3);
}

} // namespace
} // namespace StarTest
