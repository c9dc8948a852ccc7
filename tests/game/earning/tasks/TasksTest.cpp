// Tasks on the shipped task table: the goal of each type, the red point of the task button, the
// task page's rows with their progress, a claim after a rewarded video (the cash credited by the
// reference back end on 127.0.0.1), and the daily login coming back the next day.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "game/cfg/TaskCfg.h"
#include "game/data/LocalStorage.h"
#include "game/data/TaskUtil.h"
#include "game/earning/popups/UICongratsPopup.h"
#include "game/earning/tasks/UITask.h"
#include "game/earning/tasks/taskItem.h"
#include "game/roster/StarTools.h"
#include "platform/json/Json.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "tests/game/GameRig.h"

namespace StarTest {
namespace {

using OFramework::Ossel;
using Star::TaskUtil;
using Star::UITask;
using Star::taskItem;

// Indices of the shipped table (docs/economy.md orders them as a player meets them).
constexpr int kLogin = 0;       // log in today
constexpr int kUnlock3 = 1;     // 3 unlocked levels
constexpr int kInvest1 = 3;     // 1 investment
constexpr int kInvest3 = 4;     // 3 investments
constexpr int kFans100 = 5;     // 100万 fans
constexpr int kFilm1 = 9;       // 1 completed film

const Game::Cfg::TaskCfgEntry& Row(int index) {
    return *Ossel::GetCfg<Game::Cfg::TaskCfg>()->GetEntryByIndex(index);
}
int TaskCount() { return Ossel::GetCfg<Game::Cfg::TaskCfg>()->GetEntryCount(); }

void Invest(int count) {
    auto& invest = Star::Data::LocalStorage::Require().InvestData();
    for (int i = static_cast<int>(invest.BufferList().size()); i < count; ++i)
        invest.AddBuffer(Star::Data::SpeedBuffer::Create(i + 1, 0, 2), false);
}
void CompleteFilms(int count) {
    ASSERT_TRUE(Engine::FromJson(Engine::Json{{"totalCount", count}}, Star::Data::LocalStorage::Require().EconomyData()));
}
// Gives the unlocked levels `fans` (万) together: all of them to the first level.
void SetFans(GameRig& rig, int fans) {
    bool first = true;
    for (auto& [level, pet] : rig.Info().UnlockPetsDic()) {
        rig.Info().UpdatePetFansNum(level, first ? fans : 0);
        first = false;
    }
}
void ClaimAll() {
    for (int i = 0; i < TaskCount(); ++i) TaskUtil::SetItemGainedState(i);
}

TEST(TaskGoals, EachKindOfGoalIsReachedExactlyAtItsCount) {
    GameRig rig;
    ASSERT_EQ(Row(kUnlock3).Type(), 1);
    ASSERT_EQ(Row(kInvest1).Type(), 3);
    ASSERT_EQ(Row(kFans100).Type(), 2);
    ASSERT_EQ(Row(kFilm1).Type(), 4);

    EXPECT_TRUE(TaskUtil::GetTaskReachState(kLogin));
    rig.UnlockLevels(2);
    EXPECT_FALSE(TaskUtil::GetTaskReachState(kUnlock3));
    rig.UnlockLevels(3);
    EXPECT_TRUE(TaskUtil::GetTaskReachState(kUnlock3));

    EXPECT_FALSE(TaskUtil::GetTaskReachState(kInvest1));
    Invest(1);
    EXPECT_TRUE(TaskUtil::GetTaskReachState(kInvest1));

    // Fans are counted in 万 on both sides: 99万 of 100万 is not yet, 100万 is.
    SetFans(rig, 99);
    EXPECT_FALSE(TaskUtil::GetTaskReachState(kFans100));
    SetFans(rig, 100);
    EXPECT_TRUE(TaskUtil::GetTaskReachState(kFans100));
    EXPECT_EQ(taskItem::Progress(kFans100), (std::pair<std::int64_t, std::int64_t>{100, 100}));

    EXPECT_FALSE(TaskUtil::GetTaskReachState(kFilm1));
    CompleteFilms(1);
    EXPECT_TRUE(TaskUtil::GetTaskReachState(kFilm1));

    // The login goal is its own claimed bit; an index past the table is never reached.
    TaskUtil::SetItemGainedState(kLogin);
    EXPECT_FALSE(TaskUtil::GetTaskReachState(kLogin));
    EXPECT_FALSE(TaskUtil::GetTaskReachState(TaskCount()));
    EXPECT_EQ(taskItem::Progress(TaskCount()).first, -1);
}

TEST(TaskGoals, TheRedPointFollowsTheFirstUnclaimedTaskOnly) {
    GameRig rig;
    EXPECT_TRUE(TaskUtil::IsShowRedPoint()); // today's login
    TaskUtil::SetItemGainedState(kLogin);
    Invest(1); // a later task is reached, but the first unclaimed one is not
    EXPECT_TRUE(TaskUtil::GetTaskReachState(kInvest1));
    EXPECT_FALSE(TaskUtil::IsShowRedPoint());
    rig.UnlockLevels(3);
    EXPECT_TRUE(TaskUtil::IsShowRedPoint());
    ClaimAll();
    EXPECT_FALSE(TaskUtil::IsShowRedPoint());
}

struct TaskRig : GameRig {
    using GameRig::GameRig;
    UITask* Open() {
        auto open = Ossel::OpenPageAsync<UITask>(UITask::PATH);
        EXPECT_TRUE(RunUntil([&] { return open.IsCompleted(); }, 2));
        page = open.IsCompleted() ? open.Result() : nullptr;
        EXPECT_TRUE(page && RunUntil([&] { return page->IsBuilt(); }, 5));
        Run(0.2); // the claim buttons' atlas
        return page;
    }
    taskItem* RowOf(int index) const {
        for (auto* row : page->Rows())
            if (row->Index() == index) return row;
        return nullptr;
    }
    std::string TextOf(int index, const char* path) const { return ui.Text(*RowOf(index)->GetNode().Find(path)); }
    std::string ClaimSprite(int index) const {
        const auto* image = RowOf(index)->GetNode().Find("bg/btnGain_tr")->GetComponent<Engine::Image>();
        return image->GetSprite() ? image->GetSprite()->name : "";
    }
    bool TapClaim(int index) {
        const bool hit = ui.Tap(*RowOf(index)->GetNode().Find("bg/btnGain_tr"));
        Run(0.05);
        return hit;
    }
    UITask* page = nullptr;
};

TEST(TaskPage, ListsTheUnclaimedTasksWithTheirProgressInTableOrder) {
    TaskRig rig;
    rig.UnlockLevels(3);
    Invest(2);
    SetFans(rig, 40);
    TaskUtil::SetItemGainedState(kUnlock3);
    rig.Open();
    const auto rows = rig.page->Rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(TaskCount() - 1));
    EXPECT_EQ(rig.RowOf(kUnlock3), nullptr);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->Index() < b->Index(); }));

    struct Case {
        int index;
        const char* progress;
        float fill;
        bool reached;
    };
    const Case cases[] = {
        {kLogin, "1/1", 1, true},
        {kInvest1, "2/1", 1, true},
        {kInvest3, "2/3", 2.0f / 3, false}, // claimable with the third
        {kFans100, "40/100", 0.4f, false},  // 万 on both sides
        {kFilm1, "0/1", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_NE(rig.RowOf(c.index), nullptr);
        EXPECT_EQ(rig.TextOf(c.index, "bg/labelDes_txtpro"), Row(c.index).Task());
        EXPECT_EQ(rig.TextOf(c.index, "bg/labelRewardDes_txtpro"),
                  "奖励红包" + Star::StarTools::ToCashShowStr(Row(c.index).Reward()) + "元");
        EXPECT_EQ(rig.TextOf(c.index, "bg/sliderNode/progress_txtpro"), c.progress);
        const auto* bar = rig.RowOf(c.index)->GetNode().Find("bg/sliderNode/slider_img")->GetComponent<Engine::Image>();
        EXPECT_NEAR(bar->FillAmount(), c.fill, 1e-6);
        EXPECT_EQ(rig.RowOf(c.index)->ReachTarget(), c.reached);
        EXPECT_EQ(rig.ClaimSprite(c.index), c.reached ? "rwhb_an1" : "rwhb_an2");
    }
    EXPECT_EQ(rig.TextOf(kLogin, "bg/labelRewardDes_txtpro"), "奖励红包0.30元");
}

TEST(TaskPage, WithEveryTaskClaimedThePageIsEmptyAndTheRedPointOff) {
    TaskRig rig;
    ClaimAll();
    rig.Open();
    EXPECT_TRUE(rig.page->Rows().empty());
    EXPECT_FALSE(TaskUtil::IsShowRedPoint());
    ASSERT_TRUE(rig.Tap("**/UITask/EventMask_tr/constNode/btnClose_tr"));
    rig.Run(0.1);
    EXPECT_EQ(rig.OpenCount(UITask::PATH), 0u);
}

TEST(TaskPage, AReachedTaskIsClaimedAfterAPaidVideoAndTheBackEndCreditsIt) {
    TaskRig rig({.backEnd = true});
    rig.Open();
    const auto claimed = [] { return Engine::PlayerPrefs::GetInt(TaskUtil::_taskStateKey); };

    // An unmet goal: a tap does nothing at all.
    ASSERT_TRUE(rig.TapClaim(kUnlock3));
    rig.Run(1);
    EXPECT_FALSE(rig.sim->Screen().Value().overlay);
    EXPECT_TRUE(rig.Events().empty());

    // A video closed early: the task stays unclaimed, the tap is still logged.
    rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Skip);
    ASSERT_TRUE(rig.TapClaim(kLogin));
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.events->events.empty(); }, 10));
    EXPECT_NE(rig.RowOf(kLogin), nullptr);
    EXPECT_FALSE(TaskUtil::IsGained(kLogin));
    EXPECT_EQ(rig.Events(), (std::vector<std::string>{"cus_taskreward_button_click"}));

    rig.Run(0.5);
    ASSERT_TRUE(rig.TapClaim(kLogin));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.RowOf(kLogin) == nullptr; }, 10));
    EXPECT_TRUE(TaskUtil::IsGained(kLogin));
    EXPECT_EQ(claimed() & 1, 1); // stored at once
    ASSERT_TRUE(rig.RunUntil([&] { return rig.OpenCount(Star::UICongratsPopup::PATH) == 1; }, 2));
    EXPECT_EQ(rig.Text("**/UICongratsPopup/content_tr/num_txtpro"), "0.30");
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Info().Cash().Value() == 30; }, 10)); // the back end's answer
    EXPECT_EQ(rig.page->Rows().size(), static_cast<std::size_t>(TaskCount() - 1));
}

TEST(TaskPage, TheDailyLoginCanBeClaimedAgainTheNextDay) {
    TempDir device;
    GameRigOptions options;
    options.dataFolder = device.Path();
    {
        TaskRig day1(options);
        TaskUtil::SetItemGainedState(kLogin);
        Engine::Application::NotifyPause(true); // the app goes to the background
        day1.Run(0.1);
    }
    {
        TaskRig sameDay(options);
        sameDay.Open();
        EXPECT_EQ(sameDay.RowOf(kLogin), nullptr);
        Engine::Application::NotifyPause(true);
        sameDay.Run(0.1);
    }
    options.wallMs += kDay;
    TaskRig nextDay(options);
    nextDay.Open();
    ASSERT_NE(nextDay.RowOf(kLogin), nullptr);
    EXPECT_TRUE(nextDay.RowOf(kLogin)->ReachTarget());
    EXPECT_TRUE(TaskUtil::IsShowRedPoint());
}

} // namespace
} // namespace StarTest
