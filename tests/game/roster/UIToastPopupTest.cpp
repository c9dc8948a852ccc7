/*
 * Follows toasts from opening to closing on a fake clock, using the shipped layout. Show only
 * starts the opening of a page, so a test waits until the page manager lists it and then reads its
 * scale, height and opacity at chosen moments. Each toast has its own two seconds, but a new one
 * changes the heights of those already open, which is why several tests look at all of them
 * together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "game/roster/UIToastPopup.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichText.h"
#include "tests/framework/res/FrameworkFixture.h"

using OFramework::Ossel;
using OFramework::Page::E_PageLayer;
using Star::Common::UIToastPopup;

namespace {

// The game's own toast layout and settings.
class UIToastPopupTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    void SetUp() override {
        Engine::AssetDatabase::Current().SetRoot(StarTest::SourceDir() / "assets");
        Start({"OFramework.Res.AAResManager", "OFramework.Page.PageManager"});
    }
    // The newest toast comes last in this list, and other helpers and tests rely on that.
    std::vector<OFramework::Page::PageBase*> Toasts() { return Ossel::PageMgr()->OpenPages(UIToastPopup::PATH); }
    // Runs until a toast more than `count` is open; answers the newest.
    UIToastPopup* WaitForToast(size_t count = 0) {
        runtime.RunUntil([&] { return Toasts().size() > count; }, 1);
        // The count is checked again because the wait ends after a second even if no toast came;
        // the answer is null then.
        return Toasts().size() > count ? dynamic_cast<UIToastPopup*>(Toasts().back()) : nullptr;
    }
    // The heights of the open toasts, lowest first.
    std::vector<float> Heights() {
        std::vector<float> heights;
        for (auto* toast : Toasts()) heights.push_back(toast->GetNode().LocalPosition().y);
        // Sorted so that neighbours in the list are neighbours on screen, as ExpectNoneCovers
        // compares only adjacent entries.
        std::ranges::sort(heights);
        return heights;
    }
    // Each toast sits at least a toast's height above the one below it.
    void ExpectNoneCovers(const std::vector<float>& heights, float room) {
        for (size_t i = 1; i < heights.size(); ++i) EXPECT_GE(heights[i] - heights[i - 1], room) << "toast " << i;
    }
};

} // namespace

TEST_F(UIToastPopupTest, AToastPopsUpFloatsAwayAndClosesTwoSecondsAfterItAppeared) {
    UIToastPopup::Show("余额不足");
    UIToastPopup* toast = WaitForToast();
    ASSERT_NE(toast, nullptr);
    Engine::WeakRef<UIToastPopup> alive(toast);
    Engine::Node& node = toast->GetNode();
    EXPECT_EQ(node.Parent(), &Ossel::GetCanvas(E_PageLayer::Top)->GetNode());
    EXPECT_EQ(driver.Text(toast->MessageLbl->GetNode()), "余额不足");
    // The toast is caught before its first step of growth, so its scale is still 0.
    EXPECT_EQ(node.LocalScale().x, 0);
    auto* group = node.GetComponent<Engine::CanvasGroup>();

    runtime.RunFor(0.05);
    EXPECT_GT(node.LocalScale().x, 0.5f); // out-back rises fast
    runtime.RunFor(0.1);
    // At 0.15 seconds the pop is over: full size, full opacity and still at height 0.
    EXPECT_FLOAT_EQ(node.LocalScale().x, 1);
    EXPECT_TRUE(driver.IsVisible(node));
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(node.LocalPosition().y, 0);

    runtime.RunFor(1.7); // 1.85 s: floating and fading
    EXPECT_GT(node.LocalPosition().y, 0);
    EXPECT_LT(node.LocalPosition().y, 100);
    EXPECT_GT(group->alpha, 0);
    EXPECT_LT(group->alpha, 1);
    EXPECT_TRUE(alive);

    runtime.RunFor(0.2); // 2.05 s
    EXPECT_FALSE(alive);
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(UIToastPopupTest, TwoToastsInQuickSuccessionAreTwoPagesEachOnItsOwnClock) {
    UIToastPopup::Show("一");
    Engine::WeakRef<UIToastPopup> first = WaitForToast();
    runtime.RunFor(0.5);
    UIToastPopup::Show("二");
    // Waits for more than one toast, since the first is still open and would satisfy the default
    // count at once.
    Engine::WeakRef<UIToastPopup> second = WaitForToast(1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get());

    // The first toast is now past 2.1 seconds and the second near 1.6, so only the first may be
    // gone. Another half second takes the second past its own end.
    runtime.RunFor(1.6);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    runtime.RunFor(0.5);
    EXPECT_FALSE(second);
}

TEST_F(UIToastPopupTest, ANewToastLiftsTheOnesStillShowingSoNoneCoversAnother) {
    UIToastPopup::Show("登陆失败，尝试第0次重试");
    Engine::WeakRef<UIToastPopup> first = WaitForToast();
    // The toast's height is the least distance that keeps two of them from overlapping.
    const float room = first->GetNode().Size().y;
    runtime.RunFor(0.5);
    UIToastPopup::Show("登陆失败，尝试第1次重试");
    Engine::WeakRef<UIToastPopup> second = WaitForToast(1);
    runtime.RunFor(0.2);
    EXPECT_FLOAT_EQ(second->GetNode().LocalPosition().y, 0);
    ExpectNoneCovers(Heights(), room);

    runtime.RunFor(1.15); // the first floats away from its lifted place
    ASSERT_TRUE(first);
    // Higher than one toast's height: the float starts from the lifted place. Starting from 0
    // again would carry it through the second toast.
    EXPECT_GT(first->GetNode().LocalPosition().y, room);
    ExpectNoneCovers(Heights(), room);
}

// The login's retries without a back end open their toasts in one frame.
TEST_F(UIToastPopupTest, ToastsOpenedInOneFrameStackTheNewestInTheMiddlePlace) {
    for (const char* text : {"一", "二", "三", "四"}) UIToastPopup::Show(text);
    // No frame ran between the four calls, so the toasts are opened together and none had settled
    // before the next was asked for.
    runtime.RunUntil([&] { return Toasts().size() == 4; }, 1);
    runtime.RunFor(0.2);
    ASSERT_EQ(Toasts().size(), 4u);
    EXPECT_FLOAT_EQ(Heights().front(), 0);
    ExpectNoneCovers(Heights(), Toasts().front()->GetNode().Size().y);
    // The last one asked for takes height 0 and the older ones are stacked above it.
    auto* newest = dynamic_cast<UIToastPopup*>(Toasts().back());
    EXPECT_EQ(driver.Text(newest->MessageLbl->GetNode()), "四");
    EXPECT_FLOAT_EQ(newest->GetNode().LocalPosition().y, 0);
}

TEST_F(UIToastPopupTest, AToastOpenedWithoutAMessageKeepsTheTextOfItsLayout) {
    // Opens the page directly and not through Show, so no message is handed over and the layout's
    // own text has to remain.
    auto open = Ossel::OpenPageAsync<UIToastPopup>(UIToastPopup::PATH);
    ASSERT_TRUE(Finish(open));
    ASSERT_NE(open.Result(), nullptr);
    EXPECT_EQ(open.Result()->MessageLbl->Text(), "提示");
}
