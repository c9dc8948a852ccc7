#include <gtest/gtest.h>

#include <string>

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
    std::vector<OFramework::Page::PageBase*> Toasts() { return Ossel::PageMgr()->OpenPages(UIToastPopup::PATH); }
    // Runs until a toast more than `count` is open; answers the newest.
    UIToastPopup* WaitForToast(size_t count = 0) {
        runtime.RunUntil([&] { return Toasts().size() > count; }, 1);
        return Toasts().size() > count ? dynamic_cast<UIToastPopup*>(Toasts().back()) : nullptr;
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
    EXPECT_EQ(node.LocalScale().x, 0);
    auto* group = node.GetComponent<Engine::CanvasGroup>();

    runtime.RunFor(0.05);
    EXPECT_GT(node.LocalScale().x, 0.5f); // out-back rises fast
    runtime.RunFor(0.1);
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
    Engine::WeakRef<UIToastPopup> second = WaitForToast(1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get());

    runtime.RunFor(1.6);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    runtime.RunFor(0.5);
    EXPECT_FALSE(second);
}

TEST_F(UIToastPopupTest, AToastOpenedWithoutAMessageKeepsTheTextOfItsLayout) {
    auto open = Ossel::OpenPageAsync<UIToastPopup>(UIToastPopup::PATH);
    ASSERT_TRUE(Finish(open));
    ASSERT_NE(open.Result(), nullptr);
    EXPECT_EQ(open.Result()->MessageLbl->Text(), "提示");
}
