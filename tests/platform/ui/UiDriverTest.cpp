/*
 * Checks the driver that lets tests act on the UI by path: it finds nodes, dumps the tree, reports
 * what is visible or interactable, and taps. The fixture loads a popup from the test assets under
 * its own canvas, while the pattern tests build small trees by hand and compare what was found as
 * paths. A failed Find returns null and logs a warning, so tests that expect one open a LogCapture
 * first. The last test mixes taps and waiting to show that a destroyed page gets neither throttled
 * clicks nor resumed work.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Layout.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "tests/platform/ui/UiFixture.h"
#include "tests/support/TempDir.h"

namespace Engine {
namespace {
using Testing::UiFixture;

// Gives each test its own canvas with the popup loaded under it. The ui member is built before
// SetUp runs, which needs its canvas node.
class DriverTest : public ::testing::Test {
protected:
    UiFixture ui;
    Node* popup = nullptr;

    void SetUp() override {
        AssetDatabase::Current().SetRoot(StarTest::SourceDir() / "tests/fixtures/assets");
        auto layout = AssetDatabase::Current().LoadKeyed("Popup/UIGiftPopup");
        // The cast is unchecked, so the key must name a layout.
        popup = std::static_pointer_cast<LayoutAsset>(layout)->Instantiate(ui.canvasNode);
    }
};

TEST_F(DriverTest, ListsTheVisibleTreeAndReadsElements) {
    ASSERT_NE(popup, nullptr);
    Node* hidden = Node::Create("hidden_tr", popup);
    hidden->SetActive(false);
    // Two spaces of indent mark a level, and the components follow in brackets. The node hidden_tr
    // is inactive and so missing from the dump.
    EXPECT_EQ(ui.driver.DumpTree(), "Canvas [Canvas order=0]\n"
                                    "  UIGiftPopup\n"
                                    "    content_tr [Image sprite=rwhb_an1]\n"
                                    "      btnSure_tr [Image sprite=rwhb_an2 | Button]\n"
                                    "      title_txtpro [Text \"恭喜获得\"]\n"
                                    "EventSystem\n");
    EXPECT_EQ(ui.driver.Text("Canvas/UIGiftPopup/content_tr/title_txtpro"), "恭喜获得");
    EXPECT_EQ(ui.driver.ScreenCenter(*ui.driver.Find("Canvas/UIGiftPopup/content_tr/btnSure_tr")), (Vector2{360, 520}));
    EXPECT_TRUE(ui.driver.IsVisible("Canvas/UIGiftPopup/content_tr/btnSure_tr"));
    EXPECT_TRUE(ui.driver.IsInteractable("Canvas/UIGiftPopup/content_tr/btnSure_tr"));

    LogCapture log(true);
    EXPECT_EQ(ui.driver.Find("Canvas/UIGiftPopup/missing"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, "UiDriver: no element at \"Canvas/UIGiftPopup/missing\""));

    auto* group = popup->AddComponent<CanvasGroup>();
    group->alpha = 0;
    EXPECT_FALSE(ui.driver.IsVisible("Canvas/UIGiftPopup/content_tr"));
    // Alpha 0 on the popup's group hides its descendants, but unlike an inactive node they stay in
    // the dump, marked.
    EXPECT_NE(ui.driver.DumpTree().find("content_tr [Image sprite=rwhb_an1] (hidden)"), std::string::npos);
    group->alpha = 1;
    popup->SetLocalScale({0, 0, 1});
    EXPECT_FALSE(ui.driver.IsVisible("Canvas/UIGiftPopup/content_tr"));
}

// The path of a node from its scene root, to name what a look-up found.
std::string PathOf(const Node* node) {
    if (!node) return "(none)";
    std::string path = node->Name();
    // Puts each ancestor's name in front. A name that itself holds a slash goes in unchanged and
    // so reads as two segments.
    for (const Node* n = node->Parent(); n; n = n->Parent()) path = n->Name() + "/" + path;
    return path;
}

// Two scenes' worth of roots with look-alike names; the first of each tie is inactive.
TEST(DriverPatterns, TakeTheFirstActiveMatchInTreeOrder) {
    UiFixture ui;
    Node* popup = Node::Create("UIGiftPopup", ui.canvasNode);
    Node* first = Node::Create("first_tr", popup);
    Node::Create("label_txtpro", first);
    first->SetActive(false);
    Node* second = Node::Create("second_tr", popup);
    Node::Create("label_txtpro", second);
    Node* deep = Node::Create("deep_tr", Node::Create("box_tr", second));
    Node::Create("label_txtpro", deep);
    Node* lonely = Node::Create("lonely_tr", popup);
    lonely->SetActive(false);
    struct Case {
        const char* pattern;
        const char* found;
    };
    const Case cases[] = {
        {"**/label_txtpro", "Canvas/UIGiftPopup/second_tr/label_txtpro"}, // the inactive tie is passed over
        {"Canvas/**/label_txtpro", "Canvas/UIGiftPopup/second_tr/label_txtpro"},
        {"**/first_tr/label_txtpro", "Canvas/UIGiftPopup/first_tr/label_txtpro"}, // only an inactive one
        {"**/lonely_tr", "Canvas/UIGiftPopup/lonely_tr"},
        {"Canvas/*/*", "Canvas/UIGiftPopup/second_tr"},
        {"*/UIGiftPopup/second_tr/*/deep_tr/label_txtpro", "Canvas/UIGiftPopup/second_tr/box_tr/deep_tr/label_txtpro"},
        {"**/second_tr/**/label_txtpro", "Canvas/UIGiftPopup/second_tr/label_txtpro"}, // "**" may match nothing
        {"**/box_tr/**/label_txtpro", "Canvas/UIGiftPopup/second_tr/box_tr/deep_tr/label_txtpro"},
        {"**/Canvas", "Canvas"}, // a root has no ancestors to match
        {"*", "Canvas"},
        {"**//deep_tr", "Canvas/UIGiftPopup/second_tr/box_tr/deep_tr"},
        {"*/deep_tr", "(none)"}, // "*" is one name, never more
        {"Canvas/*/label_txtpro", "(none)"},
        {"**/missing_tr", "(none)"},
        {"EventSystem/**/label_txtpro", "(none)"},
    };
    LogCapture log(true);
    for (const Case& c : cases) EXPECT_EQ(PathOf(ui.driver.Find(c.pattern)), c.found) << c.pattern;
    EXPECT_TRUE(log.Contains(LogType::Warning, "UiDriver: no element at \"**/missing_tr\""));
    // Drops the warnings of the loop above, so that the count covers TryFind alone.
    log.Clear();
    EXPECT_EQ(ui.driver.TryFind("**/missing_tr"), nullptr);
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << "TryFind asks quietly";
}

// A page takes its path for its name ("Popup/UIGiftPopup"); paths and patterns name it by the
// segments of that path.
TEST(DriverPatterns, APageNamedByItsPathSpansThatManySegments) {
    UiFixture ui;
    Node* page = Node::Create("Popup/UIGiftPopup", ui.canvasNode);
    Node::Create("btnGet_tr", Node::Create("content_tr", page));
    Node::Create("UIGiftPopup", ui.canvasNode); // a look-alike without the folder
    struct Case {
        const char* path;
        const char* found;
    };
    const Case cases[] = {
        {"Canvas/Popup/UIGiftPopup/content_tr/btnGet_tr", "Canvas/Popup/UIGiftPopup/content_tr/btnGet_tr"},
        {"**/UIGiftPopup/content_tr", "Canvas/Popup/UIGiftPopup/content_tr"},
        {"**/Popup/UIGiftPopup/**/btnGet_tr", "Canvas/Popup/UIGiftPopup/content_tr/btnGet_tr"},
        {"Canvas/*/*/content_tr", "Canvas/Popup/UIGiftPopup/content_tr"},
        {"Canvas/UIGiftPopup", "Canvas/UIGiftPopup"},
        {"Canvas/*/content_tr", "(none)"}, // the page's name is two names
        {"Canvas/Popup/content_tr", "(none)"},
    };
    LogCapture log(true);
    for (const Case& c : cases) EXPECT_EQ(PathOf(ui.driver.Find(c.path)), c.found) << c.path;
}

TEST(DriverPatterns, ListEveryElementWithItsStateAndText) {
    UiFixture ui;
    Node* button = UiFixture::MakeImage("btnSure_tr", ui.canvasNode, {360, 640}, {200, 80});
    button->AddComponent<Button>();
    Node* label = Node::Create("title_txtpro", button);
    label->AddComponent<RichText>()->SetText("<color=#ff0000>说 \"好\"</color>\n第二行");
    Node* off = Node::Create("off_tr", ui.canvasNode);
    Node::Create("child_tr", off);
    off->SetActive(false);
    // One line a node, inactive ones included: path, active state, interactable or "-", and any
    // text in quotes, parted by tabs. Colour tags are gone, and quotes and line breaks are escaped
    // so that an element stays on one line. The node child_tr was never switched off itself but
    // counts as inactive under off_tr.
    EXPECT_EQ(ui.driver.ListElements(), "Canvas\tactive\tinteractable\n"
                                        "Canvas/btnSure_tr\tactive\tinteractable\n"
                                        "Canvas/btnSure_tr/title_txtpro\tactive\tinteractable\t\"说 \\\"好\\\"\\n第二行\"\n"
                                        "Canvas/off_tr\tinactive\t-\n"
                                        "Canvas/off_tr/child_tr\tinactive\t-\n"
                                        "EventSystem\tactive\t-\n");
    button->GetComponent<Button>()->SetInteractable(false);
    EXPECT_NE(ui.driver.ListElements().find("Canvas/btnSure_tr\tactive\t-\n"), std::string::npos);
}

TEST_F(DriverTest, TapsReachButtonsUnlessSomethingCoversThem) {
    Node* sure = popup->Find("content_tr/btnSure_tr");
    int clicks = 0;
    auto sub = sure->GetComponent<Button>()->OnClickAsObservable().Subscribe([&] { ++clicks; });
    EXPECT_TRUE(ui.driver.Tap("Canvas/UIGiftPopup/content_tr/btnSure_tr"));
    EXPECT_EQ(clicks, 1);

    // A full-screen mask above (the tutorial's dimming layer) takes the tap.
    Node* top = UiFixture::MakeCanvas("Canvas_Top", 600);
    Node* mask = UiFixture::MakeImage("mask_tr", top, {360, 640}, {720, 1280});
    EXPECT_FALSE(ui.driver.Tap(*sure));
    EXPECT_EQ(clicks, 1);
    // The mask stays in place but no longer catches pointers, so the same tap gets through to the
    // button.
    mask->GetComponent<Image>()->raycastTarget = false;
    EXPECT_TRUE(ui.driver.Tap(*sure));
    EXPECT_EQ(clicks, 2);
}

TEST_F(DriverTest, ALayoutWithAMissingSpriteLogsAndLoadsTheRest) {
    LogCapture log(true);
    // One unknown sprite in a known atlas, one unknown atlas and one good sprite. The first two
    // log different warnings that give the node's full path, and the third shows that loading goes
    // on after them.
    auto doc = std::make_shared<const Json>(Json::parse(R"({"name": "row", "children": [
        {"name": "a_img", "components": [{"type": "Image", "sprite": {"atlas": "Task/task", "name": "nope"}}]},
        {"name": "b_img", "components": [{"type": "Image", "sprite": {"atlas": "Missing/atlas", "name": "x"}}]},
        {"name": "c_img", "components": [{"type": "Image", "sprite": {"atlas": "Task/task", "name": "rwhb_an1"}}]}]})"));
    Node* row = Layouts::Instantiate(doc, *doc, ui.canvasNode, "Task/taskItem");
    EXPECT_TRUE(log.Contains(LogType::Warning, "Layout Task/taskItem: no sprite \"nope\" in atlas \"Task/task\" on Canvas/row/a_img"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Layout Task/taskItem: no sprite atlas \"Missing/atlas\" on Canvas/row/b_img"));
    EXPECT_EQ(row->Find("a_img")->GetComponent<Image>()->GetSprite(), nullptr);
    EXPECT_EQ(row->Find("c_img")->GetComponent<Image>()->GetSprite()->name, "rwhb_an1");
}

// ---- Nothing runs against a destroyed page -------------------------------------------------

// A page that binds a shared button with a throttled click and starts work from the click.
class ClickPage : public Component {
public:
    Button* button = nullptr;
    std::vector<std::string>* trace = nullptr;
    int clicks = 0;

    // Static, with the page as a plain pointer that does not keep it alive. After the wait it
    // reads self, so the work must be cancelled when the page is destroyed; the token given to
    // Forget is there for that.
    static Task<void> AfterClick(ClickPage* self) {
        co_await Delay(1.0);
        self->trace->push_back("after click " + std::to_string(self->clicks));
    }

protected:
    // Reads button and trace, which the test sets after AddComponent, so it relies on not running
    // before the first frame.
    void Start() override {
        // Lets the first click through and drops others for 0.5 seconds. The button is on the
        // popup and outlives the page, so the subscription is tied to the page's token; otherwise
        // a later click would call into a destroyed page.
        button->OnClickAsObservable()
            .ThrottleFirst(0.5)
            .Subscribe([this] {
                ++clicks;
                trace->push_back("click");
                AfterClick(this).Forget(GetCancellationTokenOnDestroy());
            })
            .AddTo(GetCancellationTokenOnDestroy());
    }
};

TEST_F(DriverTest, DestroyingAPageMidThrottleAndMidAwaitRunsNothingAgainstIt) {
    std::vector<std::string> trace;
    Node* sure = popup->Find("content_tr/btnSure_tr");
    Node* pageNode = Node::Create("page", ui.canvasNode);
    auto* page = pageNode->AddComponent<ClickPage>();
    page->button = sure->GetComponent<Button>();
    page->trace = &trace;
    ui.driver.RunFrames(1);

    ui.driver.Tap(*sure);
    ui.driver.Tap(*sure); // inside the throttle window
    EXPECT_EQ(trace, (std::vector<std::string>{"click"}));
    // Longer than the 1.0 second delay, so the awaited line runs; it says 1 because the second tap
    // was dropped.
    ui.driver.RunFor(1.2);
    EXPECT_EQ(trace, (std::vector<std::string>{"click", "after click 1"}));

    ui.driver.RunFor(0.6);
    ui.driver.Tap(*sure); // starts the awaited work again...
    Object::Destroy(pageNode); // ...and the page goes while it waits and while the throttle is open
    ui.driver.RunFrames(1);
    // The button is still there to be tapped. The 0.6 seconds outlast the throttle and the 2
    // seconds outlast the delay, so a leftover subscription or await would have added to the
    // trace.
    ui.driver.Tap(*sure);
    ui.driver.RunFor(0.6);
    ui.driver.Tap(*sure);
    ui.driver.RunFor(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"click", "after click 1", "click"}));
}

} // namespace
} // namespace Engine
