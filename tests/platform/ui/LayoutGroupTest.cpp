/*
 * Runs layout groups on a 400 x 600 panel and compares where the children land, in canvas units
 * with y upwards. A test adds a group, sets its fields, adds children and forces a rebuild before
 * it reads positions. Changes made after that are left to the next frame, whose layout step picks
 * them up. The last test gives a grid settings with no usable cell step or count and asks for
 * finite positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RichText.h"
#include "tests/platform/ui/UiFixture.h"

namespace Engine {
namespace {
using Testing::UiFixture;

// A 400 x 600 panel at the canvas's lower-left corner, so positions read as canvas units.
Node* Panel(UiFixture& ui) {
    Node* panel = Node::Create("panel", ui.canvasNode);
    panel->SetAnchors({0, 0}, {0, 0});
    panel->SetPivot({0, 0});
    panel->SetSizeDelta({400, 600});
    return panel;
}

Node* Child(Node* parent, const std::string& name, Vector2 size) {
    Node* n = Node::Create(name, parent);
    n->SetSizeDelta(size);
    return n;
}

TEST(LayoutGroups, VerticalStacksChildrenWithPaddingAndSpacing) {
    UiFixture ui;
    Node* panel = Panel(ui);
    auto* group = panel->AddComponent<VerticalLayoutGroup>();
    // The third value is the top padding: a starts at 600 - 20 - 50 = 530, b at 530 - 5 - 30 = 495
    // and c at 495 - 5 - 40 = 450. Across, children are centred, so a sits at (400 - 100) / 2 =
    // 150.
    group->padding = {10, 10, 20, 0};
    group->spacing = 5;
    // With forced expansion off the children keep their own sizes and pack against the top instead
    // of sharing the spare height.
    group->childForceExpandHeight = false;
    group->childForceExpandWidth = false;
    group->childAlignment = TextAnchor::UpperCenter;
    Node* a = Child(panel, "a", {100, 50});
    Node* b = Child(panel, "b", {200, 30});
    Node* hidden = Child(panel, "hidden", {100, 100});
    // An inactive child takes neither height nor a spacing gap, as the preferred height below
    // shows.
    hidden->SetActive(false);
    Node* c = Child(panel, "c", {50, 40});
    LayoutRebuilder::ForceRebuildImmediate(*panel);
    EXPECT_EQ(a->WorldBounds(), (Rect{150, 530, 100, 50}));
    EXPECT_EQ(b->WorldBounds(), (Rect{100, 495, 200, 30}));
    EXPECT_EQ(c->WorldBounds(), (Rect{175, 450, 50, 40}));
    EXPECT_FLOAT_EQ(group->PreferredHeight(), 20 + 50 + 5 + 30 + 5 + 40);

    // Showing a child marks the layout dirty; the frame's layout step places it.
    hidden->SetActive(true);
    ui.driver.RunFrames(1);
    // 495 - 5 - 100 = 390, and c moves down by 105, the new child and its gap.
    EXPECT_EQ(hidden->WorldBounds(), (Rect{150, 390, 100, 100})); // between b and c
    EXPECT_EQ(c->WorldBounds(), (Rect{175, 345, 50, 40}));
}

TEST(LayoutGroups, HorizontalSharesFlexibleSpace) {
    UiFixture ui;
    Node* panel = Panel(ui);
    auto* group = panel->AddComponent<HorizontalLayoutGroup>();
    // The children are created at 0 x 0, so their widths and heights must come from the group.
    group->childControlWidth = true;
    group->childControlHeight = true;
    group->childForceExpandWidth = false;
    group->spacing = 10;
    Node* fixed = Child(panel, "fixed", {0, 0});
    auto* e = fixed->AddComponent<LayoutElement>();
    e->preferredWidth = 100;
    Node* grow1 = Child(panel, "grow1", {0, 0});
    grow1->AddComponent<LayoutElement>()->flexibleWidth = 1;
    Node* grow3 = Child(panel, "grow3", {0, 0});
    grow3->AddComponent<LayoutElement>()->flexibleWidth = 3;
    LayoutRebuilder::ForceRebuildImmediate(*panel);
    // 400 - 100 - 2 x 10 = 280 of flexible space, shared 1 : 3.
    EXPECT_EQ(fixed->WorldBounds(), (Rect{0, 0, 100, 600}));
    // One share is 280 / 4 = 70. This child starts at 100 + 10 = 110, the next at 110 + 70 + 10 =
    // 190, and its 210 ends exactly at the panel's 400.
    EXPECT_EQ(grow1->WorldBounds(), (Rect{110, 0, 70, 600}));
    EXPECT_EQ(grow3->WorldBounds(), (Rect{190, 0, 210, 600}));
}

TEST(LayoutGroups, GridFillsRowsFromTheUpperLeft) {
    UiFixture ui;
    Node* panel = Panel(ui);
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    std::vector<Node*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Child(panel, "cell" + std::to_string(i), {1, 1}));
    LayoutRebuilder::ForceRebuildImmediate(*panel);
    EXPECT_EQ(cells[0]->WorldBounds(), (Rect{0, 550, 100, 50}));
    // Column 2 starts at 2 x (100 + 10) = 220. Cell 3 wraps to the second row, at 600 - 50 - 20 -
    // 50 = 480.
    EXPECT_EQ(cells[2]->WorldBounds(), (Rect{220, 550, 100, 50}));
    EXPECT_EQ(cells[3]->WorldBounds(), (Rect{0, 480, 100, 50}));
    EXPECT_FLOAT_EQ(grid->PreferredHeight(), 50 * 2 + 20);
    EXPECT_FLOAT_EQ(grid->PreferredWidth(), 100 * 3 + 20);
}

TEST(LayoutGroups, FittersGrowWithTheirContentDeepestFirst) {
    UiFixture ui;
    Node* panel = Panel(ui);
    auto* column = panel->AddComponent<VerticalLayoutGroup>();
    column->childForceExpandHeight = false;
    column->childControlHeight = true; // the rows' preferred heights, not their current ones
    panel->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // A row that fits its label, inside the panel that fits its rows.
    Node* row = Child(panel, "row", {400, 10});
    auto* rowGroup = row->AddComponent<HorizontalLayoutGroup>();
    rowGroup->childControlWidth = rowGroup->childControlHeight = true;
    row->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Node* labelNode = Child(row, "label_txtpro", {0, 0});
    auto* label = labelNode->AddComponent<RichText>();
    label->fontSize = 20;
    label->SetText("line one\nline two");
    Child(panel, "spacer", {400, 0})->AddComponent<LayoutElement>()->preferredHeight = 100;
    LayoutRebuilder::ForceRebuildImmediate(*panel);
    // Two lines of 20 x 1.2 = 24 give 48, not the 10 the row was created with. The panel's height
    // builds on the row's: 48 plus the spacer's 100.
    EXPECT_FLOAT_EQ(row->Size().y, 2 * 20 * 1.2f);
    EXPECT_FLOAT_EQ(panel->Size().y, 2 * 20 * 1.2f + 100);

    // A longer text grows everything at the next layout step.
    label->SetText("line one\nline two\nline three");
    ui.driver.RunFrames(1);
    EXPECT_FLOAT_EQ(panel->Size().y, 3 * 20 * 1.2f + 100);
}

// Layouts come from files: a grid with empty cells or an absurd constraint still arranges its
// children somewhere on screen.
TEST(LayoutGroups, GridsWithDegenerateSettingsStillArrange) {
    using Constraint = GridLayoutGroup::Constraint;
    // The first two cases make the step from cell to cell zero (0 + 0 and 10 - 10), so dividing
    // the panel's width by it gives no usable column count. The huge counts are the largest int,
    // where adding one or multiplying in int would overflow. A count of 0 offers no rows to share
    // five cells among.
    struct Case {
        const char* what;
        Vector2 cellSize, spacing;
        Constraint constraint;
        int count;
    } cases[] = {
        {"empty cells", {0, 0}, {0, 0}, Constraint::Flexible, 2},
        {"negative spacing eats the cells", {10, 10}, {-10, -10}, Constraint::Flexible, 2},
        {"a huge column count", {100, 50}, {0, 0}, Constraint::FixedColumnCount, std::numeric_limits<int>::max()},
        {"a huge row count", {100, 50}, {0, 0}, Constraint::FixedRowCount, std::numeric_limits<int>::max()},
        {"no count, set by code", {100, 50}, {0, 0}, Constraint::FixedRowCount, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiFixture ui;
        Node* panel = Panel(ui);
        auto* grid = panel->AddComponent<GridLayoutGroup>();
        grid->cellSize = c.cellSize;
        grid->spacing = c.spacing;
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        std::vector<Node*> cells;
        for (int i = 0; i < 5; ++i) cells.push_back(Child(panel, "cell" + std::to_string(i), {1, 1}));
        LayoutRebuilder::ForceRebuildImmediate(*panel);
        for (Node* cell : cells) {
            Rect r = cell->WorldBounds();
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << cell->Name();
            EXPECT_EQ(r.size(), c.cellSize) << cell->Name();
        }
        EXPECT_TRUE(std::isfinite(grid->PreferredWidth()) && std::isfinite(grid->PreferredHeight()));
    }
}

} // namespace
} // namespace Engine
