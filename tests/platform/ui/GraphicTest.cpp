/*
 * Checks UI graphics without looking at pixels: images are asked for their mesh, labels for their
 * spans and lines, and the results are compared with hand-worked numbers. The image tests share
 * one small sprite and read vertex positions relative to the node's centre. They change the fields
 * first, mark the mesh dirty and then fetch it. A small mesh effect shows that an image's quad can
 * be replaced by another shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/assets/AssetDatabase.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshEffect.h"
#include "platform/ui/RichText.h"
#include "tests/platform/ui/UiFixture.h"

namespace Engine {
namespace {
using Testing::UiFixture;

// Covers half the texture each way, so a full image reaches u = 100 / 200 = 0.5, not 1. The
// 10-unit border is what the sliced test measures.
std::shared_ptr<const Sprite> TestSprite() {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "bar";
    sprite->textureSize = {200, 100};
    sprite->rect = {0, 0, 100, 50}; // the texture's upper-left quarter
    sprite->border[0] = sprite->border[1] = sprite->border[2] = sprite->border[3] = 10;
    return sprite;
}

Rect MeshBounds(const VertexHelper& mesh) {
    // The limits start inside out so that the first vertex replaces both. An empty mesh would
    // leave them inverted, so the fill test handles its empty case before calling this.
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (auto& v : mesh.Vertices()) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    return Rect::MinMax(lo, hi);
}

TEST(Images, FillHorizontallyFromEitherEnd) {
    UiFixture ui;
    Node* node = UiFixture::MakeImage("progress_img", ui.canvasNode, {360, 640}, {200, 20});
    auto* image = node->GetComponent<Image>();
    image->SetSprite(TestSprite());
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Horizontal;
    // A quarter fill from the left is 200 x 0.25 = 50 wide, starting at x = -100, and ends at u =
    // 0.5 x 0.25 = 0.125. Origin 1 keeps the right half instead. Amounts outside 0 to 1 are
    // clamped, and a zero width marks a case without vertices.
    struct Case {
        float amount;
        int origin;
        Rect bounds;
        float uvRight;
    } cases[] = {{0.25f, 0, {-100, -10, 50, 20}, 0.125f}, {1.5f, 0, {-100, -10, 200, 20}, 0.5f},
                 {-1, 0, {0, 0, 0, 0}, 0}, {0.5f, 1, {0, -10, 100, 20}, 0.5f}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.amount);
        image->fillOrigin = c.origin;
        image->SetFillAmount(c.amount);
        // Marks the mesh stale after the fields change, so GetMesh answers for this case and not
        // the one before.
        image->SetVerticesDirty();
        const auto& mesh = image->GetMesh();
        EXPECT_FLOAT_EQ(image->FillAmount(), std::clamp(c.amount, 0.f, 1.f));
        if (c.bounds.width == 0) {
            EXPECT_EQ(mesh.CurrentVertCount(), 0);
            continue;
        }
        EXPECT_EQ(MeshBounds(mesh), c.bounds);
        float uvMax = 0;
        for (auto& v : mesh.Vertices()) uvMax = std::max(uvMax, v.uv.x);
        EXPECT_FLOAT_EQ(uvMax, c.uvRight);
    }
}

TEST(Images, SlicedKeepTheCornersAndPreserveAspectFits) {
    UiFixture ui;
    Node* node = UiFixture::MakeImage("panel_img", ui.canvasNode, {360, 640}, {300, 100});
    auto* image = node->GetComponent<Image>();
    image->SetSprite(TestSprite());
    image->type = ImageType::Sliced;
    EXPECT_EQ(image->GetMesh().CurrentVertCount(), 9 * 4);
    EXPECT_FLOAT_EQ(image->GetMesh().Vertices()[2].position.x, -150 + 10); // the corner stays 10 wide

    image->type = ImageType::Simple;
    image->preserveAspect = true; // a 2:1 sprite in a 3:1 box: 200 x 100, centred
    image->SetVerticesDirty();
    EXPECT_EQ(MeshBounds(image->GetMesh()), (Rect{-100, -50, 200, 100}));
    // The native size is the sprite's rect, 100 x 50, not the 200 x 100 texture it is cut from.
    image->SetNativeSize();
    EXPECT_EQ(node->Size(), (Vector2{100, 50}));
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 100);
}

// Draws its graphic as a disc, as the round avatar picture does.
class DiscEffect : public MeshEffect {
public:
    int segments = 8;
    void ModifyMesh(VertexHelper& mesh) override {
        Rect r = GetNode().GetRect();
        // The colour must be read before Clear drops the vertices; a mesh that is already empty
        // falls back to white.
        Color color = mesh.Vertices().empty() ? Color::White() : mesh.Vertices()[0].color;
        mesh.Clear();
        mesh.AddVert({0, 0}, color, {0.5f, 0.5f});
        // Runs one step past the last segment, so the ring ends with a second vertex at the start
        // angle. With 8 segments that makes 9 ring vertices and the centre, 10 in all, and the
        // last triangle's i + 1 = 9 still exists.
        for (int i = 0; i <= segments; ++i) {
            float a = i * 2 * std::numbers::pi_v<float> / segments;
            mesh.AddVert({r.width / 2 * std::cos(a), r.width / 2 * std::sin(a)}, color, {});
        }
        for (int i = 1; i <= segments; ++i) mesh.AddTriangle(i, 0, i + 1);
    }
};

TEST(Images, MeshEffectsRewriteTheMesh) {
    UiFixture ui;
    Node* node = UiFixture::MakeImage("avatarImg", ui.canvasNode, {360, 640}, {100, 100});
    auto* image = node->GetComponent<Image>();
    EXPECT_EQ(image->GetMesh().CurrentVertCount(), 4);
    auto* effect = node->AddComponent<DiscEffect>();
    EXPECT_EQ(image->GetMesh().CurrentVertCount(), 10);
    EXPECT_EQ(image->GetMesh().CurrentIndexCount(), 24);
    effect->SetEnabled(false);
    EXPECT_EQ(image->GetMesh().CurrentVertCount(), 4);
}

TEST(RichTexts, ColourTagsMakeSpans) {
    UiFixture ui;
    auto* label = Node::Create("label_txtpro", ui.canvasNode)->AddComponent<RichText>();
    label->SetColor(Color::White());
    label->SetText("连续签到365天 (<color=#fdff41>12</color>)");
    EXPECT_EQ(label->GetParsedText(), "连续签到365天 (12)");
    ASSERT_EQ(label->Spans().size(), 3u);
    EXPECT_EQ(label->Spans()[1].text, "12");
    EXPECT_EQ(label->Spans()[1].color.ToHex(), "#fdff41ff");
    EXPECT_EQ(label->Spans()[2].color, Color::White());

    // Bold and size tags vanish from the text without splitting it. A closing colour tag returns
    // to the outer colour, which gives "a ", "red ", "green", " red" and " a". An unknown tag or
    // unreadable colour stays as text, while a stray closing tag is dropped.
    struct Case {
        const char* text;
        const char* plain;
        size_t spans;
    } cases[] = {
        {"<b>bold</b> and <size=30>big</size>", "bold and big", 1},
        {"a <color=#ff0000>red <color=#00ff00>green</color> red</color> a", "a red green red a", 5},
        {"1 < 2 and <unknown> stays", "1 < 2 and <unknown> stays", 1},
        {"</color>unbalanced", "unbalanced", 1},
        {"<color=#zzzzzz>bad colour</color>", "<color=#zzzzzz>bad colour", 1},
        {"", "", 0},
    };
    for (auto& c : cases) {
        label->SetText(c.text);
        EXPECT_EQ(label->GetParsedText(), c.plain) << c.text;
        EXPECT_EQ(label->Spans().size(), c.spans) << c.text;
    }
}

TEST(RichTexts, MeasureAndWrap) {
    UiFixture ui;
    Node* node = Node::Create("label_txtpro", ui.canvasNode);
    node->SetSizeDelta({100, 50});
    auto* label = node->AddComponent<RichText>();
    label->fontSize = 20;
    label->SetText("获取成功");
    EXPECT_FLOAT_EQ(label->PreferredWidth(), 80); // full-width characters are one em
    EXPECT_EQ(label->Lines(100).size(), 1u);
    label->SetText("hello world again");
    // 11 units a character: words move whole to the next line.
    EXPECT_EQ(label->Lines(130), (std::vector<std::string>{"hello world", "again"}));
    EXPECT_EQ(label->Lines(100), (std::vector<std::string>{"hello", "world", "again"}));
    // Two characters take 22 and three would take 33, so the five-letter words split 2 + 2 + 1:
    // three lines for each of three words.
    EXPECT_EQ(label->Lines(30).size(), 9u); // longer words break inside: two characters a line
    label->enableWordWrapping = false;
    EXPECT_EQ(label->Lines(100).size(), 1u);
    EXPECT_FLOAT_EQ(label->PreferredHeight(), 24);
}

} // namespace
} // namespace Engine
