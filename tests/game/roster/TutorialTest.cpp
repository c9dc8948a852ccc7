// The tutorial's step in the key-value store, and the guide view over the game's own layout:
// elements lifted above the mask keep their place on screen, stay usable while everything else
// is blocked, and go back exactly where they came from.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/FrameworkScope.h"
#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "game/roster/TutorialManager.h"
#include "game/roster/UITutorial_view.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "tests/framework/res/FrameworkFixture.h"

using OFramework::Ossel;
using OFramework::Page::E_PageLayer;
using Star::TutorialManager;
using Star::UITutorial_view;
using Step = TutorialManager::eGuideStep;
using Engine::Node;
using Engine::Vector2;

namespace {

// Moving an element to another parent recomputes its place in floating point, so rectangles are
// compared within 0.01 and not for equality.
void ExpectSameRect(const Engine::Rect& a, const Engine::Rect& b) {
    EXPECT_NEAR(a.x, b.x, 0.01);
    EXPECT_NEAR(a.y, b.y, 0.01);
    EXPECT_NEAR(a.width, b.width, 0.01);
    EXPECT_NEAR(a.height, b.height, 0.01);
}

// The game's guide layout, over a small page of buttons on the Default layer: a row "board" of
// three buttons, and "recruit", a stretched button in a scaled panel.
class TutorialTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    void SetUp() override {
        Engine::AssetDatabase::Current().SetRoot(StarTest::SourceDir() / "assets");
        Start({"OFramework.Res.AAResManager", "OFramework.Page.PageManager"});
        Node& canvas = Ossel::GetCanvas(E_PageLayer::Default)->GetNode();
        host = Node::Create("host", &canvas);
        // Anchors at opposite corners with a size delta of 0 stretch the host over the whole
        // canvas.
        host->SetAnchors({0, 0}, {1, 1});
        host->SetSizeDelta({0, 0});
        board = Node::Create("board", host);
        board->SetSizeDelta({600, 160});
        board->SetAnchoredPosition({0, 200});
        for (int i = 0; i < 3; ++i) slots.push_back(MakeButton(*board, "StarItem_" + std::to_string(i), {-200.f + 200 * i, 0}));
        panel = Node::Create("panel", host);
        panel->SetSizeDelta({400, 100});
        panel->SetAnchoredPosition({0, -450});
        // The scale and the stretched anchors below make recruit the hard case for lifting: its
        // size depends on its parent. In the 400 by 100 panel it spans 320 by 80, which the scale
        // of 0.8 reduces to 256 by 64 in the host's units.
        panel->SetLocalScale({0.8f, 0.8f, 1});
        recruit = MakeButton(*panel, "recruit", {0, 0});
        recruit->SetAnchors({0.1f, 0.1f}, {0.9f, 0.9f});
        recruit->SetSizeDelta({0, 0});
        runtime.RunFrames(2);
    }

    // Each click appends the button's name to clicks, so a test sees which buttons were reached
    // and in what order. The subscription ends with the node, since its lambda must not be called
    // for a button that is gone.
    Node* MakeButton(Node& parent, const std::string& name, Vector2 position) {
        Node* node = Node::Create(name, &parent);
        node->SetSizeDelta({160, 120});
        node->SetAnchoredPosition(position);
        node->AddComponent<Engine::Image>();
        auto* button = node->AddComponent<Engine::Button>();
        button->OnClickAsObservable().Subscribe([this, name](Engine::Unit) { clicks.push_back(name); }).AddTo(node->GetCancellationTokenOnDestroy());
        return node;
    }

    TutorialManager& Tutorial() { return *TutorialManager::Instance(); }
    // Opens a guide and runs until its view shows it.
    UITutorial_view* OpenGuide(std::vector<Node*> btns, const std::string& text) {
        Tutorial().TutorialOpen(std::move(btns), text);
        // The view opens asynchronously, and a view kept from an earlier guide exists while
        // hidden, so both its existence and its activity are awaited. After 2 seconds without
        // success the answer may be null or a hidden view. When a guide is already showing, the
        // condition holds at once.
        runtime.RunUntil([&] { return Tutorial().View() && Tutorial().View()->GetNode().ActiveInHierarchy(); }, 2);
        return Tutorial().View();
    }
    // Counts the guide's open pages, which tells a reused view from a second one.
    std::vector<OFramework::Page::PageBase*> Views() { return Ossel::PageMgr()->OpenPages(UITutorial_view::PATH); }

    Node* host = nullptr;
    Node* board = nullptr;
    Node* panel = nullptr;
    Node* recruit = nullptr;
    std::vector<Node*> slots;
    std::vector<std::string> clicks;
};

} // namespace

TEST(TutorialStep, IsStoredUnderItsKeyAndSurvivesARestart) {
    StarTest::TempDir dir;
    std::optional<Engine::FakeTimeRuntime> rt;
    // Plays a restart: the old engine is ended before a new one starts over the same folder.
    // Everything in memory is lost and only what was written to the store remains.
    auto launch = [&] {
        rt.reset();
        rt.emplace();
        Engine::Application::SetPersistentDataPath(dir.Path().string());
        OFramework::FrameworkScope::Current();
        return TutorialManager::Instance();
    };
    // The manager belongs to the engine it was created under, so the pointer has to be taken anew
    // after each launch.
    TutorialManager* tutorial = launch();
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("TutorialStep"));
    // Reading the step has a side effect: when the key is missing, the first step is written to
    // the store, as the next two lines check.
    EXPECT_EQ(tutorial->GetTutorialStep(), Step::eFirstSelect); // a new player's step is stored
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey("TutorialStep"));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("TutorialStep", -1), 0);
    tutorial->SetTutorialStep(Step::eRecruit);

    // No pause or quit notice: the step was written when it was set.
    tutorial = launch();
    EXPECT_EQ(tutorial->GetTutorialStep(), Step::eRecruit);
    tutorial->SetTutorialStep(Step::eInvest);
    tutorial = launch();
    EXPECT_EQ(tutorial->GetTutorialStep(), Step::eInvest);
    rt.reset();
}

TEST(TutorialStep, AStoredNumberThatIsNoStepReadsAsTheNextStep) {
    struct Case {
        int stored;
        Step step;
        bool warned;
    };
    // A valid number is taken as it is. A gap moves up to the next step, so 6 becomes eEconomy,
    // which is 8. Outside the range the nearest end is used: -4 gives eFirstSelect and 42 gives
    // eNextGuide.
    const Case cases[] = {
        {1, Step::eRecruit, false}, {2, Step::eFirstCombine, false}, {8, Step::eEconomy, false},
        {9, Step::eNextGuide, false}, {3, Step::eInvest, true},      {6, Step::eEconomy, true},
        {42, Step::eNextGuide, true}, {-4, Step::eFirstSelect, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Every case has its own folder and engine, so no manager or stored step is carried over
        // from the case before.
        StarTest::TempDir dir;
        Engine::FakeTimeRuntime rt;
        Engine::LogCapture log(true);
        Engine::Application::SetPersistentDataPath(dir.Path().string());
        OFramework::FrameworkScope::Current();
        // The number has to be in the store before the manager is first asked for its step.
        Engine::PlayerPrefs::SetInt("TutorialStep", c.stored);
        EXPECT_EQ(TutorialManager::Instance()->GetTutorialStep(), c.step);
        EXPECT_EQ(log.Count(Engine::LogType::Warning), c.warned ? 1u : 0u);
    }
}

TEST_F(TutorialTest, AGuideLiftsItsElementsAboveTheMaskWhereTheyWereOnScreen) {
    // Measured before the guide opens, because afterwards the elements already hang under the
    // view.
    const Engine::Rect slot0 = slots[0]->WorldBounds(), slot1 = slots[1]->WorldBounds();
    UITutorial_view* view = OpenGuide({slots[0], slots[1]}, "现在您拥有两名一级艺人啦");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetNode().Parent(), &Ossel::GetCanvas(E_PageLayer::Top)->GetNode());
    // Lifting really moves the nodes to the view on the Top canvas, so what keeps them in place is
    // a recomputed position and not their old parent.
    EXPECT_EQ(slots[0]->Parent(), view->responseObjs_tr.Get());
    EXPECT_EQ(slots[1]->Parent(), view->responseObjs_tr.Get());
    ExpectSameRect(slots[0]->WorldBounds(), slot0);
    ExpectSameRect(slots[1]->WorldBounds(), slot1);
    EXPECT_EQ(driver.Text(view->label_txtpro->GetNode()), "现在您拥有两名一级艺人啦");

    // The view fades in over half a second.
    auto* group = view->GetNode().GetComponent<Engine::CanvasGroup>();
    // OpenGuide returns as soon as the view is active, so the fade has barely begun. The bounds
    // further down are wide because the exact frame of the start is not fixed.
    EXPECT_LT(group->alpha, 0.2f);
    runtime.RunFor(0.25);
    EXPECT_GT(group->alpha, 0.3f);
    EXPECT_LT(group->alpha, 0.7f);
    runtime.RunFor(0.3);
    EXPECT_FLOAT_EQ(group->alpha, 1);

    // Only the lifted elements take taps.
    EXPECT_TRUE(driver.Tap(*slots[1]));
    EXPECT_FALSE(driver.Tap(*slots[2]));
    EXPECT_FALSE(driver.Tap(*recruit));
    // Confirms from the receiving side that the two refused taps reached no button.
    EXPECT_EQ(clicks, std::vector<std::string>{"StarItem_1"});
}

TEST_F(TutorialTest, AStretchedElementInAScaledPanelKeepsItsRectangleOnScreen) {
    // The stretched size and the scale both come from the panel. On a parent of another size and
    // scale, unchanged anchors and size delta would give a different rectangle.
    const Engine::Rect before = recruit->WorldBounds();
    OpenGuide({recruit}, "点击招募按钮即可招募艺人");
    ExpectSameRect(recruit->WorldBounds(), before);
    EXPECT_TRUE(driver.Tap(*recruit));
    EXPECT_EQ(clicks, std::vector<std::string>{"recruit"});
}

TEST_F(TutorialTest, ClosingPutsEveryElementBackExactlyWhereItWas) {
    const Engine::Rect slot1 = slots[1]->WorldBounds(), button = recruit->WorldBounds();
    // Equal bounds would not be enough: a button turned into a fixed size could cover the same
    // rectangle and yet no longer stretch with its panel. The anchors and the size delta are
    // therefore compared too.
    const Vector2 anchorMin = recruit->AnchorMin(), anchorMax = recruit->AnchorMax(), size = recruit->SizeDelta();
    UITutorial_view* view = OpenGuide({slots[1], recruit}, "引导");
    // Tells a hidden view from a destroyed one without touching a pointer that may be dangling.
    Engine::WeakRef<UITutorial_view> alive(view);
    Tutorial().TutorialClose();
    EXPECT_FALSE(Tutorial().IsGuideShown());
    EXPECT_TRUE(alive); // hidden, kept for the next guide
    EXPECT_FALSE(view->GetNode().ActiveSelf());
    EXPECT_EQ(slots[1]->Parent(), board);
    // Back between its neighbours and not appended as the last child, which would change the order
    // of the row.
    EXPECT_EQ(slots[1]->GetSiblingIndex(), 1);
    EXPECT_EQ(recruit->Parent(), panel);
    EXPECT_EQ(recruit->AnchorMin(), anchorMin);
    EXPECT_EQ(recruit->AnchorMax(), anchorMax);
    EXPECT_EQ(recruit->SizeDelta(), size);
    ExpectSameRect(slots[1]->WorldBounds(), slot1);
    ExpectSameRect(recruit->WorldBounds(), button);
    EXPECT_TRUE(driver.Tap(*slots[2])); // nothing blocks the game any more
    EXPECT_TRUE(driver.Tap(*recruit));

    // The next guide shows in the same view.
    EXPECT_EQ(OpenGuide({slots[2]}, "下一步"), view);
    EXPECT_TRUE(view->GetNode().ActiveSelf());
    // The view was shown again, and no second page was opened beside it.
    EXPECT_EQ(Views().size(), 1u);
    EXPECT_EQ(slots[2]->Parent(), view->responseObjs_tr.Get());
}

TEST_F(TutorialTest, AGuideOpenedOverAnotherReturnsTheFirstGuidesElements) {
    OpenGuide({slots[0], slots[1]}, "一");
    // Opened without closing the first guide. Its two elements must return to the board before the
    // new one is lifted, or closing later would lose track of where they belong.
    UITutorial_view* view = OpenGuide({recruit}, "二");
    EXPECT_EQ(slots[0]->Parent(), board);
    EXPECT_EQ(slots[1]->Parent(), board);
    EXPECT_EQ(slots[0]->GetSiblingIndex(), 0);
    EXPECT_EQ(recruit->Parent(), view->responseObjs_tr.Get());
    Tutorial().TutorialClose();
    EXPECT_EQ(recruit->Parent(), panel);
}

TEST_F(TutorialTest, AGuideClosedWhileItsViewIsOpeningNeverShows) {
    // No frame runs between the open and the close, so the view is still on its way. The guide
    // already counts as shown although nothing is visible.
    Tutorial().TutorialOpen({slots[0]}, "请选择一名您想要签约的艺人");
    EXPECT_TRUE(Tutorial().IsGuideShown());
    Tutorial().TutorialClose();
    // Long enough for the opening to finish. The view then exists but has to stay hidden, with the
    // element on its board and the other buttons free to tap.
    runtime.RunFor(0.5);
    ASSERT_NE(Tutorial().View(), nullptr);
    EXPECT_FALSE(Tutorial().View()->GetNode().ActiveSelf());
    EXPECT_EQ(slots[0]->Parent(), board);
    EXPECT_TRUE(driver.Tap(*slots[2]));
}

TEST_F(TutorialTest, ClosingWithoutAGuideDoesNothing) {
    Tutorial().TutorialClose();
    // Gives a page that was opened by mistake the time to appear before its absence is checked.
    runtime.RunFrames(2);
    EXPECT_EQ(Tutorial().View(), nullptr);
    EXPECT_TRUE(Views().empty());
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0u);
}

TEST_F(TutorialTest, AnElementWhosePageWentWhileItWasLiftedGoesWithIt) {
    Node* other = MakeButton(*host, "other", {0, -200});
    Node* gone = Node::Create("gone", host);
    Node* orphan = MakeButton(*gone, "orphan", {0, 0});
    // Both nodes are destroyed during the test, so they are watched through weak references.
    Engine::WeakRef<Node> orphanRef(orphan), otherRef(other);
    // The three elements cover the three outcomes of a close: orphan has lost its parent, other no
    // longer exists, and slots[0] can simply go back.
    OpenGuide({orphan, other, slots[0]}, "引导");
    Engine::Object::Destroy(gone);
    Engine::Object::Destroy(other); // destroyed itself while lifted
    runtime.RunFrames(1);
    EXPECT_TRUE(orphanRef); // on the guide now, outside its page
    // An element without a parent to return to is destroyed with a warning, as it would otherwise
    // remain on the guide's view. The destroyed one is passed over, and neither keeps slots[0]
    // from returning.
    Tutorial().TutorialClose();
    runtime.RunFrames(1);
    EXPECT_FALSE(orphanRef);
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(slots[0]->Parent(), board);
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Warning, "the parent of orphan is gone"));
}
