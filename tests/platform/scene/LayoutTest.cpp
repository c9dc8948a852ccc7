#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"

namespace Engine {
namespace {

// A page-like component that takes flags and an element reference from its layout.
class TestPage : public Component {
public:
    bool isPopup = false;
    int uiLayer = 0;
    Node* button = nullptr;
    TestPage* peer = nullptr;
    bool buttonKnownAtAwake = false;
    int awakeCount = 0;

    void Deserialize(const Json& p) override {
        isPopup = p.value("_isPopup", false);
        uiLayer = p.value("_uiLayer", 0);
        button = LayoutNode(p.value("_button", ""));
        if (auto it = p.find("_peer"); it != p.end()) peer = LayoutComponent<TestPage>(it->get<std::string>());
    }

protected:
    void Awake() override {
        ++awakeCount;
        buttonKnownAtAwake = button != nullptr;
    }
};
const bool registered = ComponentRegistry::Register<TestPage>("Test.Page");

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
    EXPECT_EQ(page->Find("content_tr/btnSure_tr")->WorldCenter(), (Vector2{360, 540}));
}

TEST(Layouts, MissingPiecesAreLoggedAndTheRestLoads) {
    FakeTimeRuntime runtime;
    LogCapture log(true);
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

TEST(Layouts, ClonesRebuildFromTheLayout) {
    FakeTimeRuntime runtime;
    auto doc = Parse(R"({"name": "Item", "active": false, "rect": {"size": [100, 30]},
        "components": [{"type": "Test.Page", "_button": "btn"}], "children": [{"name": "btn"}]})");
    Node* content = Node::Create("content");
    Node* original = Layouts::Instantiate(doc, *doc, content, "List");
    EXPECT_EQ(original->GetComponent<TestPage>()->awakeCount, 0); // inactive templates do not awake
    Node* clone = Layouts::Clone(*original, content);
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->ActiveSelf());
    clone->SetActive(true);
    auto* page = clone->GetComponent<TestPage>();
    EXPECT_EQ(page->button, clone->Find("btn"));
    EXPECT_EQ(page->awakeCount, 1);
    EXPECT_EQ(clone->Size(), (Vector2{100, 30}));
}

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
