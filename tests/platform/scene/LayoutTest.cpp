/*
 * Builds node trees from JSON layout text and checks the nodes, the component members and the log
 * lines that come out. TestPage is registered as "Test.Page", so a layout can ask for it; its
 * Deserialize reads flags and resolves references, and its Awake then records what was already in
 * place. Tests that build nodes first create a FakeTimeRuntime, and those with bad input also
 * start a LogCapture before instantiating, so that the warnings are caught. The last test calls
 * the value readers directly and needs neither.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"

namespace Engine {
namespace {

// A page-like component that takes flags and an element reference from its layout.
class TestPage : public Component {
public:
    bool isPopup = false;
    int uiLayer = 0;
    Node* button = nullptr;
    TestPage* peer = nullptr;
    // Set in Awake from button, so it is true only if the reference was resolved before Awake ran.
    bool buttonKnownAtAwake = false;
    int awakeCount = 0;

    // Absent flags fall back to the defaults given here. The element and the peer are named by
    // path, such as "content_tr/btnSure_tr", and resolved relative to the node that holds the
    // component.
    void Deserialize(const Json& p) override {
        isPopup = p.value("_isPopup", false);
        uiLayer = p.value("_uiLayer", 0);
        button = LayoutNode(p.value("_button", ""));
        // The peer is looked up only when the layout has the member, so layouts without "_peer"
        // leave it null and ask for no component.
        if (auto it = p.find("_peer"); it != p.end()) peer = LayoutComponent<TestPage>(it->get<std::string>());
    }

protected:
    void Awake() override {
        ++awakeCount;
        buttonKnownAtAwake = button != nullptr;
    }
};
// The initialiser does the registering while static objects are set up, so the type name is known
// before the tests in this file run.
const bool registered = ComponentRegistry::Register<TestPage>("Test.Page");

// Instantiate takes both the shared document and the element in it to build, which is why callers
// pass doc and *doc. Malformed text makes the parse throw and so fails the test.
std::shared_ptr<const Json> Parse(const char* text) { return std::make_shared<const Json>(Json::parse(text)); }

TEST(Layouts, BuildsTheTreeAndDeserializesBeforeAwake) {
    FakeTimeRuntime runtime;
    auto doc = Parse(R"({"name": "UIGiftPopup", "rect": {"size": [720, 1280], "anchoredPosition": [360, 640]},
        "components": [{"type": "Test.Page", "_isPopup": true, "_uiLayer": 2, "_button": "content_tr/btnSure_tr"}],
        "children": [
          {"name": "content_tr", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
           "children": [{"name": "btnSure_tr", "rect": {"size": [200, 80], "anchoredPosition": [0, -100]}},
                        {"name": "hidden_tr", "active": false}]}]})");
    Node* parent = Node::Create("Canvas");
    Node* page = Layouts::Instantiate(doc, *doc, parent, "Popup/UIGiftPopup");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Parent(), parent);
    auto* component = page->GetComponent<TestPage>();
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->isPopup);
    EXPECT_EQ(component->uiLayer, 2);
    EXPECT_EQ(component->button, page->Find("content_tr/btnSure_tr"));
    EXPECT_TRUE(component->buttonKnownAtAwake);
    EXPECT_EQ(component->awakeCount, 1);
    EXPECT_FALSE(page->Find("content_tr/hidden_tr")->ActiveSelf());
    // The page's centre is at (360, 640). content_tr stretches over the whole page and shares that
    // centre, and the button sits 100 below it, which gives (360, 540).
    EXPECT_EQ(page->Find("content_tr/btnSure_tr")->WorldCenter(), (Vector2{360, 540}));
}

TEST(Layouts, MissingPiecesAreLoggedAndTheRestLoads) {
    FakeTimeRuntime runtime;
    LogCapture log(true);
    // One document holds several faults: an unregistered type, a button path with no node behind
    // it, a peer whose node exists but carries no Test.Page, and a size that is a word. Both
    // children and the known component must still be built.
    auto doc = Parse(R"({"name": "Row", "components": [
          {"type": "Nope.Missing"}, {"type": "Test.Page", "_button": "content/missing", "_peer": "label"}],
        "children": [{"name": "content", "rect": {"size": "wide"}}, {"name": "label"}]})");
    Node* row = Layouts::Instantiate(doc, *doc, nullptr, "Train/TrainItem");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ChildCount(), 2);
    EXPECT_NE(row->GetComponent<TestPage>(), nullptr);
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "Layout Train/TrainItem: unknown component type \"Nope.Missing\" on Row"));
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "names a missing element \"content/missing\""));
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "Test.Page on Row expects a Test.Page at \"label\"")); // by its name
}

// One bad value in a layout is logged with the layout, the node, whose member it is and the
// member's name; everything else in the node still applies. Each case is a label whose node has
// one bad member; its text and its position come after it in the file.
TEST(Layouts, EachBadValueIsLoggedAndTheRestStillApplies) {
    struct Case {
        const char* what;
        const char* rect;      // the rect's members before "anchoredPosition"
        const char* component; // extra components before the label
        const char* label;     // the label's members before "text"
        const char* logged;
    };
    // The fragments are spliced in front of another member or component, so each non-empty one
    // ends with a comma and an empty one leaves the JSON valid.
    const Case cases[] = {
        {"a wrong-typed member", "", "", R"("fontSize": "big",)",
         R"(Layout Test/Bad: RichText on Row/label: "fontSize" is "big", not a number)"},
        {"an unknown enumeration name", "", "", R"("alignment": "Middle",)",
         R"(Layout Test/Bad: RichText on Row/label: "alignment" is "Middle", not one of TopLeft, Top)"},
        {"a colour that is no colour", "", "", R"("color": "#notacolour",)",
         R"(Layout Test/Bad: RichText on Row/label: "color" is "#notacolour", not a colour)"},
        {"a flag that is a number", "", "", R"("wrap": 1,)", R"(RichText on Row/label: "wrap" is 1, not true or false)"},
        {"a size that is a word", R"("size": "wide",)", "", "", R"(Layout Test/Bad: rect of Row/label: "size" is "wide", not a vector [x, y])"},
        {"an anchor of one number", R"("anchorMin": [0],)", "", "", R"(rect of Row/label: "anchorMin" is [0], not a vector)"},
        {"a vector with a text member", R"("pivot": {"x": "left", "y": 0},)", "", "", R"(rect of Row/label: "pivot" is {"x":"left","y":0})"},
        {"a rotation that is a word", R"("rotation": "left",)", "", "", R"(rect of Row/label: "rotation" is "left", not degrees)"},
        {"an alpha that is a word", "", R"({"type": "CanvasGroup", "alpha": "half", "interactable": false},)", "",
         R"(CanvasGroup on Row/label: "alpha" is "half", not a number)"},
        {"a fraction for a whole number", "", R"({"type": "Image", "fillOrigin": 0.5, "preserveAspect": true},)", "",
         R"(Image on Row/label: "fillOrigin" is 0.5, not a whole number)"},
        {"a sprite that is a number", "", R"({"type": "Image", "sprite": 7, "imageType": "Filled"},)", "",
         R"(Image on Row/label: "sprite" is 7, not a texture path)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh runtime and log for each case keep the warning count below from including
        // earlier cases.
        FakeTimeRuntime runtime;
        LogCapture log(true);
        // For the first case the component becomes {"type": "RichText", "fontSize": "big", "text":
        // "你好"}. The leading std::string is needed because two char pointers cannot be added.
        std::string text = std::string(R"({"name": "Row", "children": [{"name": "label", "rect": {)") + c.rect +
                           R"("anchoredPosition": [10, 20]}, "components": [)" + c.component + R"({"type": "RichText", )" + c.label +
                           R"("text": "你好"}]}]})";
        auto doc = std::make_shared<const Json>(Json::parse(text));
        Node* row = Layouts::Instantiate(doc, *doc, nullptr, "Test/Bad");
        ASSERT_NE(row, nullptr);
        Node* node = row->Find("label");
        auto* label = node->GetComponent<RichText>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text(), "你好");
        EXPECT_EQ(node->AnchoredPosition(), (Vector2{10, 20}));
        // No case supplies a valid font size, so 36 is the value a label keeps when the layout
        // gives none or a bad one.
        EXPECT_EQ(label->fontSize, 36);
        // The first captured warning is printed on failure; the empty check avoids indexing into
        // an empty list.
        EXPECT_TRUE(log.ContainsFragment(LogType::Warning, c.logged)) << (log.Lines(LogType::Warning).empty() ? "" : log.Lines(LogType::Warning)[0]);
        // Exactly one warning means the bad value was reported once and the good members around it
        // raised nothing.
        EXPECT_EQ(log.Count(LogType::Warning), 1u);
        EXPECT_EQ(log.Count(LogType::Error), 0u);
        // The members after a bad one in the same component apply too.
        if (auto* group = node->GetComponent<CanvasGroup>()) {
            EXPECT_FALSE(group->interactable);
        }
        if (auto* image = node->GetComponent<Image>()) {
            // Two cases add an Image, and each has a different good member: preserveAspect beside
            // the bad fillOrigin, and the Filled type beside the bad sprite. Either one satisfies
            // the check.
            EXPECT_TRUE(image->preserveAspect || image->type == ImageType::Filled);
        }
    }
}

TEST(Layouts, ClonesRebuildFromTheLayout) {
    FakeTimeRuntime runtime;
    auto doc = Parse(R"({"name": "Item", "active": false, "rect": {"size": [100, 30]},
        "components": [{"type": "Test.Page", "_button": "btn"}], "children": [{"name": "btn"}]})");
    Node* content = Node::Create("content");
    Node* original = Layouts::Instantiate(doc, *doc, content, "List");
    EXPECT_EQ(original->GetComponent<TestPage>()->awakeCount, 0); // inactive templates do not awake
    // Clone gets just the node and a new parent, not the document. The inactive flag from the
    // layout carries over, so the clone's Awake waits for SetActive.
    Node* clone = Layouts::Clone(*original, content);
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->ActiveSelf());
    clone->SetActive(true);
    auto* page = clone->GetComponent<TestPage>();
    // The reference must lead to the clone's own btn; a member copied from the original would
    // still point into the original's tree.
    EXPECT_EQ(page->button, clone->Find("btn"));
    EXPECT_EQ(page->awakeCount, 1);
    EXPECT_EQ(clone->Size(), (Vector2{100, 30}));
}

// Vectors are read from an array or an x/y object. Colours are read from hex text or an array,
// where three numbers get an alpha of 1. Input of another shape, such as five hex digits, gives an
// empty result instead of a default.
TEST(Layouts, ReadsValues) {
    EXPECT_EQ(Layouts::ReadVector2(Json::parse("[1, 2]")), (Vector2{1, 2}));
    EXPECT_EQ(Layouts::ReadVector2(Json::parse(R"({"x": 3, "y": 4})")), (Vector2{3, 4}));
    EXPECT_FALSE(Layouts::ReadVector2(Json::parse(R"("no")")));
    EXPECT_EQ(Layouts::ReadColor(Json::parse(R"("#ff000080")"))->ToHex(), "#ff000080");
    EXPECT_EQ(Layouts::ReadColor(Json::parse("[0, 1, 0]")), (Color{0, 1, 0, 1}));
    EXPECT_FALSE(Layouts::ReadColor(Json::parse(R"("#12345")")));
}

} // namespace
} // namespace Engine
