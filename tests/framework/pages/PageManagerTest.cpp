/*
 * Drives the page manager through whole page lives: opening by name, stacking popups, caching,
 * closing, scene changes and failures. The tests open pages through Ossel or the fixture's Open,
 * step the runtime by frames or seconds, then compare the manager's view, the node tree and the
 * recorded events. Frames matter because closing takes effect at once while destruction follows
 * later, so many checks run a frame between Close and the event list. Tests that need other
 * settings build their own fixture and change the files before the managers start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "platform/anim/Animation.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "tests/framework/pages/PageFixture.h"

using namespace OFramework;
using namespace OFramework::Page;
using namespace PageTests;
using Strings = std::vector<std::string>;

namespace {

// The fixture's constructor only resets shared state; the managers start in SetUp. A test that
// must change settings first therefore uses plain TEST with a local fixture instead of this class.
class PageManagerTest : public testing::Test, public PageFixture {
protected:
    void SetUp() override { StartPages(); }
    Engine::Node* CanvasOf(E_PageLayer layer) { return &Ossel::GetCanvas(layer)->GetNode(); }
};

} // namespace

TEST_F(PageManagerTest, TheUiRootHoldsACanvasPerLayerTheCameraAndTheEventSystem) {
    Engine::Node* root = Pages().UIRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "UIRoot");
    // The root has to outlive scene loads, or the canvases and the pages on them would go with the
    // old scene.
    EXPECT_TRUE(Engine::SceneGraph::Current().IsDontDestroyOnLoad(*root->GetScene()));
    // Sorting orders rise by 200 per layer in the order listed, from 0 for Default to 800 for
    // Hidden, which leaves room between the layers.
    struct Case {
        E_PageLayer layer;
        const char* name;
        int order;
    } cases[] = {{E_PageLayer::Default, "Canvas_Default", 0}, {E_PageLayer::Window, "Canvas_Window", 200},
                 {E_PageLayer::Popup, "Canvas_Popup", 400},   {E_PageLayer::Top, "Canvas_Top", 600},
                 {E_PageLayer::Hidden, "Canvas_Hidden", 800}};
    for (auto& c : cases) {
        Engine::Canvas* canvas = Ossel::GetCanvas(c.layer);
        EXPECT_EQ(canvas->GetNode().Name(), c.name);
        EXPECT_EQ(canvas->GetNode().Parent(), root);
        EXPECT_EQ(canvas->SortingOrder(), c.order) << c.name;
        EXPECT_EQ(canvas->renderMode, Engine::RenderMode::ScreenSpaceCamera);
        EXPECT_EQ(canvas->worldCamera.Get(), Ossel::UICamera());
        auto* scaler = canvas->GetNode().GetComponent<Engine::CanvasScaler>();
        EXPECT_EQ(scaler->referenceResolution.y, 1280);
        EXPECT_EQ(scaler->screenMatchMode, Engine::ScreenMatchMode::Expand);
        // Hidden is the one inactive canvas. Pages parked on it are invisible through their
        // parent, without their own active flag being touched.
        EXPECT_EQ(canvas->GetNode().ActiveSelf(), c.layer != E_PageLayer::Hidden) << c.name;
    }
    Engine::Camera* camera = Ossel::UICamera();
    EXPECT_EQ(camera->GetNode().Name(), "UICamera");
    EXPECT_EQ(camera->clearFlags, Engine::CameraClearFlags::Depth);
    EXPECT_EQ(camera->depth, 1);
    ASSERT_NE(Pages().UIEventSystem(), nullptr);
    EXPECT_EQ(Pages().UIEventSystem()->GetNode().Parent(), root);
}

TEST(PageManagerSettingsTest, WithoutPageSettingsTheCanvasesFailWithNotInit) {
    // The base fixture does not start the page manager, so the settings file can be removed before
    // Initialize is called by hand.
    StarTest::FrameworkFixture fixture;
    std::filesystem::remove(fixture.AssetRoot() / "resources/Ossel/Settings/PageSettings.json");
    IManager* manager = Ossel::CreateManager("OFramework.Page.PageManager");
    ASSERT_NE(manager, nullptr);
    try {
        manager->Initialize();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not Init");
    }
    // After the failed initialisation a canvas request must throw too, not hand out a null canvas.
    EXPECT_THROW(Ossel::GetCanvas(E_PageLayer::Top), std::runtime_error);
}

TEST(PageManagerSettingsTest, WithTheLayerMaskEveryUiObjectIsOnTheUiLayerAndTheCameraDrawsOnlyIt) {
    PageFixture fixture;
    // Written before StartPages, because the manager takes its settings when it starts. The
    // culling mask 128 is 1 << 7, the bit of layer 7, and Top is the fourth layer, so an order
    // space of 10 puts it at 3 * 10 = 30.
    fixture.Write("resources/Ossel/Settings/PageSettings.json",
                  R"({"isUICameraTargetLayerMask": true, "uiLayer": 7, "cameraCullingMask": 128, "orderSpace": 10,
                      "cameraDepth": 3, "cameraClearFlags": 4})");
    fixture.StartPages();
    Engine::Camera* camera = Ossel::UICamera();
    EXPECT_EQ(camera->cullingMask, 128);
    EXPECT_EQ(camera->depth, 3);
    EXPECT_EQ(camera->clearFlags, Engine::CameraClearFlags::Nothing);
    EXPECT_EQ(Ossel::GetCanvas(E_PageLayer::Top)->SortingOrder(), 30);
    EXPECT_EQ(Ossel::GetCanvas(E_PageLayer::Top)->GetNode().Layer(), 7);
    // The nested child is there to show that the layer reaches the whole tree of a page, not just
    // its root.
    fixture.Write("keyed/Common/Deep.json", PageLayout("Deep", "", "Tests.RecordingPage", R"({"name": "inner"})"));
    RecordingPage* page = fixture.Open("Common/Deep");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetNode().Layer(), 7);
    EXPECT_EQ(page->GetNode().Find("inner")->Layer(), 7);
}

TEST_F(PageManagerTest, APopupAbovePausesTheOneBeneathUntilItCloses) {
    RecordingPage* a = Open("Popup/A");
    RecordingPage* b = Open("Popup/B");
    EXPECT_EQ(a->GetNode().Parent(), CanvasOf(E_PageLayer::Popup));
    EXPECT_FALSE(a->GetNode().ActiveSelf());
    EXPECT_EQ(Pages().PopupStack(), (std::vector<PageBase*>{a, b}));
    // The order is part of the contract: B awakes, A is paused, and only then does B get its
    // create call. Start follows in a later step than create.
    EXPECT_EQ(TakeEvents(), (Strings{"Popup/A#1 awake", "Popup/A#1 create", "Popup/A#1 start", "Popup/B#2 awake",
                                     "Popup/A#1 pause", "Popup/B#2 create", "Popup/B#2 start"}));

    // A is active again before any frame runs, and its resume is recorded ahead of B's close. B's
    // destroy needs the frame that follows.
    b->Close();
    EXPECT_TRUE(a->GetNode().ActiveSelf());
    runtime.RunFrames(1);
    EXPECT_EQ(TakeEvents(), (Strings{"Popup/A#1 resume", "Popup/B#2 close", "Popup/B#2 destroy"}));

    // Closing the one beneath the top leaves the top alone; a popup outside the stack pauses nothing.
    b = Open("Popup/B");
    // Tip is a popup with _isStackPopup off, so B stays active above A and the stack remains A, B.
    // Closing A then takes it out from under B, and the event list holds no resume or pause for B.
    Open("Popup/Tip");
    TakeEvents();
    a->Close();
    EXPECT_TRUE(b->GetNode().ActiveSelf());
    EXPECT_EQ(Pages().PopupStack(), (std::vector<PageBase*>{b}));
    runtime.RunFrames(1);
    EXPECT_EQ(TakeEvents(), (Strings{"Popup/A#1 close", "Popup/A#1 destroy"}));
}

TEST_F(PageManagerTest, ACachedPageReopensAsTheSameObjectWithTheNewValues) {
    // Two values now and one on the reopen: the count of 1 further down shows that the arguments
    // are replaced, not added to.
    RecordingPage* first = Open("Common/Cached", 1, std::string("one"));
    first->Close();
    runtime.RunFrames(1);
    // The closed page keeps its own active flag and is hidden by the inactive canvas it was moved
    // to. It counts as cached and no longer as open, so FindPage does not return it.
    EXPECT_EQ(first->GetNode().Parent(), CanvasOf(E_PageLayer::Hidden));
    EXPECT_TRUE(first->GetNode().ActiveSelf());
    EXPECT_EQ(Pages().CachedCount("Common/Cached"), 1);
    EXPECT_EQ(Ossel::FindPage("Common/Cached"), nullptr);

    RecordingPage* again = Open("Common/Cached", 2);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(again->IsClosed());
    EXPECT_EQ(again->GetNode().Parent(), CanvasOf(E_PageLayer::Top));
    EXPECT_EQ(again->lastArgs.Count(), 1);
    EXPECT_EQ(again->lastArgs.Get<int>(0), 2);
    EXPECT_EQ(Pages().CachedCount("Common/Cached"), 0);
    runtime.RunFrames(1);
    // The second opening adds a create but no awake or start, and the first close no destroy. Code
    // that must run at each opening therefore belongs in the create callback.
    EXPECT_EQ(TakeEvents(), (Strings{"Common/Cached#1 awake", "Common/Cached#1 create", "Common/Cached#1 start",
                                     "Common/Cached#1 close", "Common/Cached#1 create"}));
}

TEST_F(PageManagerTest, OpeningASingletonClosesTheOpenOneFirstUnlessItHasAParent) {
    // Held weakly because opening the second page destroys this one; a plain pointer would dangle
    // at the check below.
    Engine::WeakRef<RecordingPage> first = Open("Window/Single");
    EXPECT_EQ(first->GetNode().Parent(), CanvasOf(E_PageLayer::Window));
    TakeEvents();
    RecordingPage* second = Open("Window/Single");
    EXPECT_FALSE(first);
    EXPECT_EQ(Ossel::FindPage("Window/Single"), second);
    runtime.RunFrames(1);
    // The old page closes before the new one awakes, so two singletons are not open together. Its
    // destroy comes later, after the new page's create and before its start.
    EXPECT_EQ(TakeEvents(), (Strings{"Window/Single#1 close", "Window/Single#2 awake", "Window/Single#2 create",
                                     "Window/Single#1 destroy", "Window/Single#2 start"}));

    // With a parent the page is not registered or stacked and closes nothing.
    Engine::Node* holder = Engine::Node::Create("holder", CanvasOf(E_PageLayer::Default));
    auto child = Ossel::OpenChildPageAsync<RecordingPage>("Window/Single", holder);
    ASSERT_TRUE(Finish(child));
    EXPECT_EQ(child.Result()->GetNode().Parent(), holder);
    EXPECT_FALSE(second->IsClosed());
    EXPECT_EQ(Pages().OpenPages("Window/Single"), std::vector<PageBase*>{second});
    auto popup = Ossel::OpenChildPageAsync<RecordingPage>("Popup/A", holder);
    ASSERT_TRUE(Finish(popup));
    // Popup/A is a stack popup by its template, yet with a parent given it stays off the stack.
    EXPECT_TRUE(Pages().PopupStack().empty());
}

TEST_F(PageManagerTest, FindPageAnswersTheOldestOpenPageOfAName) {
    RecordingPage* first = Open("Window/Multi");
    RecordingPage* second = Open("Window/Multi");
    EXPECT_EQ(Ossel::FindPage("Window/Multi"), first);
    // Closing the older page lets the lookup move on to the next one of the same name, and to null
    // when none is left.
    first->Close();
    EXPECT_EQ(Ossel::FindPage("Window/Multi"), second);
    second->Close();
    EXPECT_EQ(Ossel::FindPage("Window/Multi"), nullptr);
}

TEST_F(PageManagerTest, ASceneUnloadClosesThePagesThatAskAndTheNewScenesPagesAreAdopted) {
    // The scene brings its own canvas with a page in it and a second page nested in the first.
    // This separates what happens to an outer page from what happens to one inside another page.
    Write("keyed/Scenes/Next.json", R"({"kind": "scene", "roots": [
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}],
         "children": [{"name": "UIMain", "rect": {"anchoredPosition": [10, 20]},
                       "components": [{"type": "Tests.RecordingPage", "_uiLayer": "Window"}],
                       "children": [{"name": "Tab", "components": [{"type": "Tests.RecordingPage"}]}]}]}]})");
    Engine::WeakRef<RecordingPage> leaving = Open("Window/Multi");
    RecordingPage* staying = Open("Common/Stay");
    TakeEvents();

    auto load = Ossel::LoadSceneAsync("Scenes/Next");
    ASSERT_TRUE(Finish(load));
    // Whether the closed page is already destroyed when the load ends is left open; an expired
    // reference and a closed page both pass.
    EXPECT_TRUE(!leaving || leaving->IsClosed());
    EXPECT_FALSE(staying->IsClosed());
    runtime.RunFrames(2);

    auto* main = dynamic_cast<RecordingPage*>(Ossel::FindPage("UIMain"));
    ASSERT_NE(main, nullptr);
    // The outer page is moved from the scene's canvas to its layer's canvas and keeps its anchored
    // position. The nested one cannot be found by name, yet it still gets create and start as the
    // events below show.
    EXPECT_EQ(main->GetNode().Parent(), CanvasOf(E_PageLayer::Window));
    EXPECT_EQ(main->GetNode().AnchoredPosition(), (Engine::Vector2{10, 20}));
    EXPECT_EQ(Ossel::FindPage("Tab"), nullptr);
    // Numbers 3 and 4 follow from Multi taking 1 and Stay taking 2. Both new pages awake before
    // either is created, and Stay adds no event because it is left alone.
    EXPECT_EQ(TakeEvents(), (Strings{"Window/Multi#1 close", "UIMain#3 awake", "Tab#4 awake", "Window/Multi#1 destroy",
                                     "UIMain#3 create", "Tab#4 create", "UIMain#3 start", "Tab#4 start"}));
    EXPECT_EQ(main->lastArgs.Count(), 0);
}

TEST_F(PageManagerTest, DelayEndsAfterItsTimeOrFailsAsSoonAsThePageIsClosed) {
    RecordingPage* page = Open("Window/Multi");
    auto done = page->Delay(1);
    // The page is checked on both sides of the limit: 0.9 s is short of the 1 s delay, and 0.9 +
    // 0.2 = 1.1 s is past it.
    runtime.RunFor(0.9);
    EXPECT_FALSE(done.IsCompleted());
    runtime.RunFor(0.2);
    ASSERT_TRUE(done.IsCompleted());
    EXPECT_NO_THROW(done.Result());

    auto wait = page->Delay(2);
    auto closed = page->WaitForClose();
    runtime.RunFor(1);
    // Closed halfway through the 2 s delay. One frame later the wait has already ended with the
    // exception, so code awaiting it does not go on for another second on a closed page.
    page->Close();
    runtime.RunFrames(1);
    ASSERT_TRUE(wait.IsCompleted());
    EXPECT_TRUE(closed.IsCompleted());
    try {
        wait.Result();
        ADD_FAILURE() << "no error";
    } catch (const PageCloseException& e) {
        EXPECT_STREQ(e.what(), "Page Close Exception");
    }
}

TEST_F(PageManagerTest, AMissingTemplateFailsTheOpenAndOneWithoutAFittingPageYieldsNull) {
    // The same missing name fails in two ways: the async open completes as faulted and throws when
    // its result is read, the sync one throws from the call itself.
    auto missing = Ossel::OpenPageAsync<RecordingPage>("Common/Missing");
    ASSERT_TRUE(Finish(missing));
    EXPECT_TRUE(missing.IsFaulted());
    EXPECT_THROW(Ossel::OpenPageSync("Common/Missing"), std::runtime_error);
    // A template file that is there but holds no layout says what is wrong with it.
    auto message = [](auto&& open) -> std::string {
        try {
            open();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    };
    auto broken = Ossel::OpenPageAsync<RecordingPage>("Common/Broken");
    ASSERT_TRUE(Finish(broken));
    // Column 46 is one past the 45 characters of the cut-off template, the place where the parser
    // runs out of input.
    EXPECT_THAT(message([&] { broken.Result(); }),
                testing::MatchesRegex("Page template Common/Broken cannot be read: .*/keyed/Common/Broken.json: parse error at line 1, column 46: .*"));
    EXPECT_THAT(message([] { Ossel::OpenPageSync("Sync/List"); }),
                testing::MatchesRegex("Page template Sync/List cannot be read: .*/resources/Sync/List.json is not a layout object"));
    EXPECT_EQ(message([] { Ossel::OpenPageSync("Common/Missing"); }), "Page template Common/Missing is not found");

    // A template that loads but has no page of the requested type gives null instead of an error,
    // so callers have to check the result. For Other the mismatch is also logged, and asking for
    // its real type succeeds.
    EXPECT_EQ(Open("Common/NoPage"), nullptr);
    EXPECT_EQ(Open("Common/Other"), nullptr);
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "Page Common/Other holds a OtherPage"));
    auto other = Ossel::OpenPageAsync<OtherPage>("Common/Other");
    ASSERT_TRUE(Finish(other));
    EXPECT_NE(other.Result(), nullptr);
    runtime.RunFrames(1);
    EXPECT_EQ(CanvasOf(E_PageLayer::Hidden)->ChildCount(), 0); // nothing of the failed opens is left
}

TEST_F(PageManagerTest, SyncOpensTakeTheTemplateFromTheResourcesOrAtHand) {
    // Sync/Page is written under resources/, unlike the keyed/ templates of the async opens. The
    // value 5 arrives in the create callback as with an async open.
    auto* page = Ossel::OpenPageSync<RecordingPage>("Sync/Page", 5);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->lastArgs.Get<int>(0), 5);
    EXPECT_EQ(Ossel::FindPage("Sync/Page"), page);

    auto layout = Ossel::LoadSync<Engine::LayoutAsset>("Sync/Page");
    // Opening from a loaded layout needs no path; the node takes the name in the template, "Page".
    PageBase* fromTemplate = Ossel::OpenPageSync(std::shared_ptr<const Engine::LayoutAsset>(layout));
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_EQ(fromTemplate->GetNode().Name(), "Page");
    EXPECT_EQ(Ossel::OpenPageSync<OtherPage>("Sync/Page"), nullptr);
}

TEST_F(PageManagerTest, TheCloseClipPlaysBeforeThePageClosesAndTheCreateClipAtOnce) {
    RecordingPage* page = Open("Common/Animated");
    Engine::WeakRef<RecordingPage> alive(page);
    auto* animation = page->PageAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->PlayingClipName(), "open");
    // The open clip lasts 0.2 s, so after 0.3 s it has ended and cannot disturb the scale that the
    // close clip drives.
    runtime.RunFor(0.3);
    EXPECT_FALSE(animation->IsPlaying());

    auto closing = page->CloseAsync();
    EXPECT_TRUE(page->IsClosing());
    // At 0.4 s of the 0.5 s close clip the page is closing but not yet closed, and its x scale has
    // fallen from 1 towards 0. The further 0.2 s below carry it past the end, after which the page
    // is destroyed and may be reached only through the weak reference.
    runtime.RunFor(0.4);
    EXPECT_FALSE(page->IsClosed());
    EXPECT_LT(page->GetNode().LocalScale().x, 0.5f);
    page->CloseAsyncForget(); // a second close while closing does nothing
    runtime.RunFor(0.2);
    EXPECT_TRUE(closing.IsCompleted());
    EXPECT_FALSE(alive);
}

TEST_F(PageManagerTest, APageDestroyedWhileItsCloseClipPlaysEndsTheCloseQuietly) {
    Engine::Node* holder = Engine::Node::Create("holder", CanvasOf(E_PageLayer::Default));
    auto open = Ossel::OpenChildPageAsync<RecordingPage>("Common/Animated", holder);
    ASSERT_TRUE(Finish(open));
    runtime.RunFor(0.3);
    auto closing = open.Result()->CloseAsync();
    // Only 0.1 s into the 0.5 s clip, so the close is still waiting when its page disappears. The
    // task must still complete, and without a fault, or whoever awaits it would hang or get an
    // error.
    runtime.RunFor(0.1);
    Engine::Object::Destroy(holder); // the page goes with its parent, mid-clip
    runtime.RunFrames(2);
    ASSERT_TRUE(closing.IsCompleted());
    EXPECT_FALSE(closing.IsFaulted());
}

TEST_F(PageManagerTest, ACachedPopupClosedWhilePausedReopensVisible) {
    Write("keyed/Popup/Kept.json", PageLayout("Kept", R"("_isPopup": true, "_isCached": true)"));
    RecordingPage* kept = Open("Popup/Kept");
    RecordingPage* top = Open("Popup/B");
    ASSERT_FALSE(kept->GetNode().ActiveSelf());
    // Closed while inactive beneath B, so the page enters the cache with its active flag off.
    // Reopening has to switch it back on; moving it to the popup canvas alone would leave it
    // invisible.
    kept->Close();
    top->Close();
    RecordingPage* again = Open("Popup/Kept");
    ASSERT_EQ(again, kept);
    EXPECT_TRUE(again->GetNode().ActiveInHierarchy());
    EXPECT_EQ(Pages().PopupStack(), std::vector<PageBase*>{again});
}

TEST_F(PageManagerTest, AnAutoReleasedPageFreesItsTemplateWhenItCloses) {
    RecordingPage* released = Open("Common/Released");
    RecordingPage* kept = Open("Window/Multi");
    auto& assets = Engine::AssetDatabase::Current();
    EXPECT_EQ(assets.ReferenceCount("Common/Released"), 1);
    released->Close();
    kept->Close();
    // Both pages are closed, but only the one with _isAutoRelease gives its template back, taking
    // the count from 1 to 0. The other template stays loaded with a count of 1.
    EXPECT_EQ(assets.ReferenceCount("Common/Released"), 0);
    EXPECT_EQ(assets.ReferenceCount("Window/Multi"), 1);
}

TEST_F(PageManagerTest, ForgottenOpensAndPreloadsRunOnTheirOwn) {
    Ossel::OpenPageAsyncForget("Window/Multi", 1);
    auto preload = Pages().PreloadUI({"Popup/A", "Popup/B"});
    // The forgotten open returns nothing to wait on; the frames run for the preload also carry it
    // to its end. Preloading holds a reference to each template without opening a page, hence the
    // count of 1 and the null lookup.
    ASSERT_TRUE(Finish(preload));
    EXPECT_NE(Ossel::FindPage("Window/Multi"), nullptr);
    EXPECT_EQ(Engine::AssetDatabase::Current().ReferenceCount("Popup/B"), 1);
    EXPECT_EQ(Ossel::FindPage("Popup/A"), nullptr);
}
