/*
 * Drives recycling lists and grids in a 500-unit view and checks which rows exist, where they lie
 * and which nodes they reuse. MakeView builds the view from JSON; InitListView then takes a count
 * and a provider, a callback that fetches a node with NewListViewItem, fills it and returns it.
 * Scrolling means moving the content node and running a frame, after which rows coming into view
 * use the nodes of rows that left. Later tests change the count, the template or a node while rows
 * are shown, and hold a press on a row across a refresh.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/scene/Layout.h"
#include "platform/ui/RecyclingView.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/UiFixture.h"

namespace Engine {
namespace {
using Testing::UiFixture;

// A 400 x 500 scroll view whose list or grid takes its rows from the layout's templates.
Node* MakeView(UiFixture& ui, const char* viewType, const char* extra) {
    // The extra text is pasted into the view's component after itemTemplates, so it is either
    // empty or starts with a comma. The view sits at the canvas's lower-left corner, so bounds
    // read as canvas units. The content hangs from the viewport's top edge, so a larger anchored y
    // scrolls down, and a 380-wide row centred in 400 starts at x = 10.
    std::string text = std::string(R"({"name": "listView_tr", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
        "pivot": [0, 0], "size": [400, 500]},
      "components": [{"type": "Image"}, {"type": "RectMask"},
                     {"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport", "inertia": false},
                     {"type": ")") + viewType + R"(", "itemTemplates": ["Row", "Banner"])" + extra + R"(}],
      "children": [{"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 0]},
          "children": [{"name": "Row", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "size": [380, 100]},
            "components": [{"type": "Image"}, {"type": "Button"}],
            "children": [{"name": "label_txtpro", "components": [{"type": "RichText"}]}]},
           {"name": "Banner", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "size": [380, 100]},
            "components": [{"type": "Image"}],
            "children": [{"name": "label_txtpro", "components": [{"type": "RichText"}]}]}]}]}]})";
    auto doc = std::make_shared<const Json>(Json::parse(text));
    return Layouts::Instantiate(doc, *doc, ui.canvasNode, "test list");
}

struct Provider {
    std::vector<int> asked;
    std::map<int, float> heights;
    Node* operator()(RecyclingView& view, int index) {
        asked.push_back(index);
        Node* row = view.NewListViewItem("Row");
        // Written on every call, because a reused node still shows the row it held before.
        row->Find("label_txtpro")->GetComponent<RichText>()->SetText("row " + std::to_string(index));
        if (auto it = heights.find(index); it != heights.end()) row->SetSizeDelta({row->SizeDelta().x, it->second});
        return row;
    }
};

TEST(RecyclingViews, ListsMakeOnlyTheRowsInViewAndReuseThem) {
    UiFixture ui;
    Node* view = MakeView(ui, "RecyclingListView", R"(, "spacing": 10)");
    auto* list = view->GetComponent<RecyclingListView>();
    auto* scroll = view->GetComponent<ScrollRect>();
    Provider provider;
    // The lambda holds the provider by reference, so the asked indices land in this object; a copy
    // kept by the list would hide them from the test.
    list->InitListView(100, [&provider](RecyclingView& v, int i) { return provider(v, i); });
    EXPECT_EQ(list->ShownIndices(), (std::vector<int>{0, 1, 2, 3, 4})); // 5 x 110 covers 500
    EXPECT_EQ(list->CreatedItemCount(), 5);
    EXPECT_EQ(scroll->content->Size().y, 100 * 110 - 10);
    EXPECT_EQ(ui.driver.Text(*list->GetShownItemByIndex(3)->Find("label_txtpro")), "row 3");
    EXPECT_EQ(list->GetShownItemByIndex(1)->WorldBounds(), (Rect{10, 290, 380, 100}));

    // Scrolling down by 20 rows brings rows 20..24 in; the nodes are the old ones.
    scroll->content->SetAnchoredPosition({0, 20 * 110});
    ui.driver.RunFrames(1);
    // An offset of 2200 puts row 20 at the top edge and row 24 at 440 below it; row 25 would start
    // at 550, out of view.
    EXPECT_EQ(list->ShownIndices(), (std::vector<int>{20, 21, 22, 23, 24}));
    EXPECT_EQ(list->CreatedItemCount(), 5);
    EXPECT_EQ(list->GetShownItemByIndex(20)->WorldBounds(), (Rect{10, 400, 380, 100}));

    // A new count puts the scroll position back at the start.
    provider.asked.clear();
    list->SetListItemCount(3);
    EXPECT_EQ(scroll->content->AnchoredPosition().y, 0);
    EXPECT_EQ(list->ShownIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(provider.asked, (std::vector<int>{0, 1, 2}));
    provider.asked.clear();
    list->RefreshAllShownItem();
    EXPECT_EQ(provider.asked, (std::vector<int>{0, 1, 2}));
    // Counts the nodes made, not those shown: two of the five are spare now.
    EXPECT_EQ(list->CreatedItemCount(), 5);
}

TEST(RecyclingViews, ListRowsTakeTheHeightTheirProviderGives) {
    UiFixture ui;
    Node* view = MakeView(ui, "RecyclingListView", "");
    auto* list = view->GetComponent<RecyclingListView>();
    Provider provider;
    provider.heights = {{0, 300}, {1, 300}, {2, 50}};
    list->InitListView(3, [&provider](RecyclingView& v, int i) { return provider(v, i); });
    // Rows 0 and 1 reach 600, past the 500 in view, so row 2 is not shown. The content still
    // counts its 50: 300 + 300 + 50 = 650, where the template's 100 would give 700.
    EXPECT_EQ(list->ShownIndices(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->GetShownItemByIndex(1)->WorldBounds().yMax(), 200);
    EXPECT_EQ(list->GetScrollRect()->content->Size().y, 650);
}

TEST(RecyclingViews, GridsPlaceCellsInRows) {
    UiFixture ui;
    Node* view = MakeView(ui, "RecyclingGridView", R"(, "cellSize": [120, 100], "spacing": [10, 10], "columnCount": 3)");
    auto* grid = view->GetComponent<RecyclingGridView>();
    Provider provider;
    grid->InitListView(30, [&provider](RecyclingView& v, int i) { return provider(v, i); });
    // 10 rows of 110; a 500 view shows rows 0..4.
    EXPECT_EQ(grid->ShownIndices().size(), 15u);
    EXPECT_EQ(grid->GetScrollRect()->content->Size().y, 10 * 110 - 10);
    // Cell 4 is row 1, column 1: x = 120 + 10 = 130 and y = 500 - 110 - 100 = 290.
    EXPECT_EQ(grid->GetShownItemByIndex(4)->WorldBounds(), (Rect{130, 290, 120, 100}));
    grid->GetScrollRect()->content->SetAnchoredPosition({0, 550});
    ui.driver.RunFrames(1);
    // The content is 550 / 110 = 5 rows up, so the first cell is 5 x 3 = 15, and the fifteen cells
    // of rows 5 to 9 reuse the same nodes.
    EXPECT_EQ(grid->ShownIndices().front(), 15);
    EXPECT_EQ(grid->CreatedItemCount(), 15);
}

// A provider may change the count while it fills a row, as a list that loads more when its last
// row comes into view does.
TEST(RecyclingViews, AProviderMayChangeTheCountWhileItFills) {
    struct Case {
        const char* what;
        int start, changeTo;
        std::vector<int> shown;
    } cases[] = {
        {"more rows", 3, 13, {0, 1, 2, 3, 4}},
        {"fewer rows", 5, 2, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiFixture ui;
        Node* view = MakeView(ui, "RecyclingListView", "");
        auto* list = view->GetComponent<RecyclingListView>();
        Provider provider;
        bool changed = false;
        list->InitListView(c.start, [&](RecyclingView& v, int i) {
            Node* row = provider(v, i);
            // Fires once, for the last row of the starting count. The refill after the change may
            // ask for this index again, and without the flag that would change the count again
            // from inside itself.
            if (i == c.start - 1 && !changed) {
                changed = true;
                v.SetListItemCount(c.changeTo, false);
            }
            // In the shrinking case this is row 4 of a list that now has two, so the view must not
            // show it.
            return row;
        });
        EXPECT_TRUE(changed);
        EXPECT_EQ(list->ItemCount(), c.changeTo);
        EXPECT_EQ(list->ShownIndices(), c.shown);
        EXPECT_EQ(list->GetScrollRect()->content->Size().y, c.changeTo * 100);
        ui.driver.RunFrames(1);
        EXPECT_EQ(list->ShownIndices(), c.shown);
    }
}

// Rows that show a version of their data, with a click counter on each row's button; one row
// may be shown as a banner (another template) instead.
struct ClickableRows {
    int version = 1;
    int bannerAt = -1;
    std::vector<std::string> clicked;
    // One subscription per node, not per index. Nodes are reused, so subscribing on every fill
    // would record one click several times.
    std::map<Node*, Subscription> bound;
    Node* operator()(RecyclingView& view, int index) {
        Node* row = view.NewListViewItem(index == bannerAt ? "Banner" : "Row");
        row->Find("label_txtpro")->GetComponent<RichText>()->SetText("row " + std::to_string(index) + " v" +
                                                                     std::to_string(version));
        // Banners have no Button, so the look-up gives null and they are left unbound.
        if (auto* button = row->GetComponent<Button>(); button && !bound.contains(row))
            bound[row] = button->OnClickAsObservable().Subscribe([this, row] {
                // Reads the label when the click comes, so the record tells which row and version
                // the node shows then, not when it was bound.
                clicked.push_back(row->Find("label_txtpro")->GetComponent<RichText>()->GetParsedText());
            });
        return row;
    }
};

// A list of ten clickable rows, five in view.
struct ClickableList {
    ClickableList() {
        list = MakeView(ui, "RecyclingListView", "")->GetComponent<RecyclingListView>();
        list->InitListView(10, [this](RecyclingView& v, int i) { return rows(v, i); });
    }
    // Declared first, so it is built before the rows and destroyed after them and their
    // subscriptions.
    UiFixture ui;
    ClickableRows rows;
    RecyclingListView* list = nullptr;
};

TEST(RecyclingViews, ARefreshRedrawsEachRowOnItsOwnNodeSoAPressAcrossItStillClicks) {
    const std::function<void(RecyclingView&)> refreshes[] = {
        [](RecyclingView& view) { view.RefreshAllShownItem(); },
        [](RecyclingView& view) { view.RefreshItemByIndex(1); },
    };
    for (const auto& refresh : refreshes) {
        ClickableList rig;
        // Binds to the rig's members in the order they are declared, so reordering them would
        // change what these names mean.
        auto& [ui, rows, list] = rig;
        std::map<int, Node*> nodes;
        for (int index : list->ShownIndices()) nodes[index] = list->GetShownItemByIndex(index);

        auto& input = UiSystem::Current();
        const Vector2 centre = ui.driver.ScreenCenter(*nodes[1]);
        input.QueuePointer({PointerAction::Down, centre, 0});
        ui.driver.RunFrames(1);
        // The data changes between press and release. The click can complete only if row 1 is
        // still on the pressed node, and the text it records is then the new version.
        rows.version = 2;
        refresh(*list);
        input.QueuePointer({PointerAction::Up, centre, 0});
        ui.driver.RunFrames(1);

        EXPECT_EQ(rows.clicked, std::vector<std::string>{"row 1 v2"});
        EXPECT_EQ(list->CreatedItemCount(), 5);
        for (auto [index, node] : nodes) {
            EXPECT_EQ(list->GetShownItemByIndex(index), node) << index;
            EXPECT_TRUE(node->ActiveInHierarchy()) << index;
        }
        EXPECT_EQ(ui.driver.Text(*nodes[1]->Find("label_txtpro")), "row 1 v2");
    }
}

TEST(RecyclingViews, ARowRefreshedIntoAnotherTemplateChangesNodeAndPoolsTheOld) {
    ClickableList rig;
    auto& [ui, rows, list] = rig;
    Node* before = list->GetShownItemByIndex(2);
    rows.bannerAt = 2;
    list->RefreshAllShownItem();
    Node* banner = list->GetShownItemByIndex(2);
    ASSERT_NE(banner, nullptr);
    EXPECT_NE(banner, before);
    EXPECT_EQ(banner->GetComponent<Button>(), nullptr);
    EXPECT_FALSE(before->ActiveInHierarchy());
    // Five rows plus one banner: the replaced row is kept inactive rather than destroyed.
    EXPECT_EQ(list->CreatedItemCount(), 6);

    rows.bannerAt = -1;
    list->RefreshAllShownItem();
    EXPECT_EQ(list->GetShownItemByIndex(2), before) << "the pooled row is taken again";
    EXPECT_FALSE(banner->ActiveInHierarchy());
    EXPECT_EQ(list->CreatedItemCount(), 6);
    EXPECT_EQ(list->ShownIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RecyclingViews, ARowDestroyedByItsPageIsMadeAgain) {
    UiFixture ui;
    Node* view = MakeView(ui, "RecyclingListView", "");
    auto* list = view->GetComponent<RecyclingListView>();
    Provider provider;
    list->InitListView(10, [&provider](RecyclingView& v, int i) { return provider(v, i); });
    Object::Destroy(list->GetShownItemByIndex(2));
    ui.driver.RunFrames(2);
    ASSERT_NE(list->GetShownItemByIndex(2), nullptr);
    EXPECT_EQ(ui.driver.Text(*list->GetShownItemByIndex(2)->Find("label_txtpro")), "row 2");
    EXPECT_EQ(list->ShownIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RecyclingViews, AMissingTemplateIsLogged) {
    UiFixture ui;
    LogCapture log(true);
    Node* view = MakeView(ui, "RecyclingListView", "");
    auto* list = view->GetComponent<RecyclingListView>();
    // The unknown name is logged and its row left out, so the list ends up empty and the test goes
    // on.
    list->InitListView(2, [](RecyclingView& v, int) { return v.NewListViewItem("Nope"); });
    EXPECT_TRUE(list->ShownIndices().empty());
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "no item template \"Nope\""));
}

} // namespace
} // namespace Engine
