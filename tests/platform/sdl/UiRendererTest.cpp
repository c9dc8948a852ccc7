// The renderer draws a test screen offscreen; pixels at known places show what it drew.
#include "tests/platform/sdl/SdlTestScreen.h"

#include "platform/anim/SkeletonGraphic.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshEffect.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiDriver.h"

namespace Engine::Testing {
namespace {

// Every kind of element the renderer draws, each in a place of its own (canvas units).
ordered_json TestScreen() {
    ordered_json rows = ordered_json::array();
    for (int i = 0; i < 6; ++i)
        rows.push_back({{"name", "row" + std::to_string(i)},
                        {"rect", {{"anchorMin", {0.5, 1}}, {"anchorMax", {0.5, 1}}, {"anchoredPosition", {0, -40 - 80 * i}},
                                  {"size", {400, 76}}}},
                        {"components", {Sprite("blue")}},
                        {"children", {Element("label_txtpro", 200, 38, 400, 76,
                                              {{{"type", "RichText"}, {"text", "第" + std::to_string(i + 1) + "行"}, {"fontSize", 40}}})}}});
    ordered_json content{{"name", "content"},
                         {"rect", {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"size", {0, 480}}}},
                         {"children", rows}};
    ordered_json toggleMark = Element("mark", 30, 30, 40, 40, {Sprite("green")});
    auto toggle = [&](const std::string& name, float x, bool on) {
        return Element(name, x, 1000, 60, 60, {Sprite("white"), {{"type", "Toggle"}, {"isOn", on}, {"graphic", "mark"}}}, {toggleMark});
    };
    return CanvasScene({
        Element("red", 60, 1220, 80, 80, {Sprite("red")}),
        Element("tinted", 160, 1220, 80, 80, {Sprite("white", {{"color", "#3366ff"}})}),
        Element("faded", 260, 1220, 80, 80, {{{"type", "CanvasGroup"}, {"alpha", 0.5}}}, {Element("white", 40, 40, 80, 80, {Sprite("white")})}),
        Element("grey", 360, 1220, 80, 80, {Sprite("red", {{"material", "Grey"}})}),
        Element("plain", 460, 1220, 80, 80, {{{"type", "Image"}, {"color", "#00ff00"}}}),
        Element("sliced", 200, 1100, 300, 120, {Sprite("panel", {{"imageType", "Sliced"}})}),
        Element("simple", 540, 1100, 300, 120, {Sprite("panel")}),
        toggle("toggle_on", 100, true),
        toggle("toggle_off", 200, false),
        Element("aspect", 400, 940, 200, 100, {Sprite("bar", {{"preserveAspect", true}})}),
        Element("rotated", 620, 940, 100, 100, {Sprite("white")}),
        Element("progress", 360, 840, 400, 40, {Sprite("blue")},
                {Element("fill", 200, 20, 400, 40,
                         {Sprite("bar", {{"imageType", "Filled"}, {"fillMethod", "Horizontal"}, {"fillAmount", 0.45}})})}),
        Element("title_txtpro", 360, 720, 600, 80,
                {{{"type", "RichText"}, {"text", "获得<color=#ff0000>红包</color>奖励"}, {"fontSize", 40}}}),
        Element("scroll", 360, 400, 400, 200, {{{"type", "ScrollRect"}, {"content", "viewport/content"}, {"viewport", "viewport"},
                                               {"horizontal", false}}},
                {{{"name", "viewport"},
                  {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}}},
                  {"components", {{{"type", "RectMask"}}}},
                  {"children", {content}}}}),
    });
}

class Renderer : public SdlScreen {
protected:
    void SetUp() override {
        ordered_json scene = TestScreen();
        scene["roots"][0]["children"][10]["rect"]["rotation"] = 45;
        Open(scene);
    }
};

TEST_F(Renderer, PicturesDrawTheirSpritesTintsAndMaterials) {
    struct Case {
        const char* what;
        float x, y;
        Rgb expected;
    };
    const Case cases[] = {
        {"an atlas sprite", 60, 1220, {255, 0, 0}},
        {"a tinted white sprite", 160, 1220, {51, 102, 255}},
        {"a canvas group at half alpha over black", 260, 1220, {128, 128, 128}},
        {"the grey material of a red sprite", 360, 1220, {76, 76, 76}},
        {"a picture without a sprite in its colour", 460, 1220, {0, 255, 0}},
        {"a sliced panel keeps its 8-unit border", 200 - 150 + 4, 1100, {0, 0, 128}},
        {"inside a sliced panel's border", 200 - 150 + 20, 1100, kPanelCentre},
        {"a simple panel stretches its border", 540 - 150 + 20, 1100, {0, 0, 128}},
        {"the middle of a simple panel", 540, 1100, kPanelCentre},
        {"a preserved aspect keeps the bar's 4:1", 400, 940, {255, 220, 0}},
        {"above the preserved bar", 400, 940 + 35, {0, 0, 0}},
        {"a rotated square's centre", 620, 940, {255, 255, 255}},
        {"a rotated square reaches along its diagonal", 620 + 62, 940, {255, 255, 255}},
        {"a rotated square leaves its corners", 620 + 42, 940 + 42, {0, 0, 0}},
        {"the background", 700, 600, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rgb got = At(c.x, c.y);
        EXPECT_NEAR(got.r, c.expected.r, 2) << c.what << " " << got;
        EXPECT_NEAR(got.g, c.expected.g, 2) << c.what << " " << got;
        EXPECT_NEAR(got.b, c.expected.b, 2) << c.what << " " << got;
    }
}

TEST_F(Renderer, AProgressBarFillsFortyFivePercentFromTheLeft) {
    // The bar spans x 160..560; 45 % of it ends at x 340.
    EXPECT_EQ(At(165, 840), (Rgb{255, 220, 0}));
    EXPECT_EQ(At(335, 840), (Rgb{255, 220, 0}));
    EXPECT_EQ(At(345, 840), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(555, 840), (Rgb{0, 0, 255}));
}

TEST_F(Renderer, ATogglesMarkShowsOnlyWhenItIsOn) {
    EXPECT_EQ(At(100, 1000), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(200, 1000), (Rgb{255, 255, 255}));
    // Turning it on through a tap shows the mark in the next frame.
    UiDriver driver(runtime);
    ASSERT_TRUE(driver.Tap("Canvas/toggle_off"));
    Capture();
    EXPECT_EQ(At(200, 1000), (Rgb{0, 255, 0}));
}

TEST_F(Renderer, ChineseRichTextShowsItsColourSpanInsideTheLabel) {
    // The label spans x 60..660, y 680..760; six characters of 40 units are centred on x 360.
    int light = Count(60, 680, 660, 760, IsLight);
    int red = Count(60, 680, 660, 760, IsRed);
    EXPECT_GT(light, 200) << "the white characters";
    EXPECT_GT(red, 100) << "the red span";
    // The red span is the middle two characters: x 320..400.
    EXPECT_EQ(Count(60, 680, 315, 760, IsRed), 0);
    EXPECT_EQ(Count(405, 680, 660, 760, IsRed), 0);
    EXPECT_GT(Count(320, 680, 400, 760, IsRed), 100);
    // Nothing around the label.
    auto drawn = [](Rgb c) { return !IsBlack(c); };
    EXPECT_EQ(Count(60, 660, 660, 680, drawn), 0);
    EXPECT_EQ(Count(60, 760, 660, 780, drawn), 0);
}

TEST_F(Renderer, AScrollListIsClippedToItsMask) {
    // The viewport spans y 300..500: rows 0 and 1 are inside, row 2 is cut at y 300, rows 3..5
    // (down to y 20) are beneath it.
    EXPECT_EQ(At(170, 460), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(170, 302), (Rgb{0, 0, 255}));
    EXPECT_GT(Count(160, 420, 560, 500, IsLight), 50) << "the first row's label";
    auto drawn = [](Rgb c) { return !IsBlack(c); };
    EXPECT_EQ(Count(160, 20, 560, 298, drawn), 0) << "nothing of the rows beneath the mask";
    // Scrolled up by two rows, the fourth row's label shows in the viewport instead.
    SceneManager::GetActiveScene().FindRoot("Canvas")->Find("scroll/viewport/content")->SetAnchoredPosition({0, 160});
    Capture();
    EXPECT_EQ(At(170, 460), (Rgb{0, 0, 255}));
    EXPECT_EQ(Count(160, 20, 560, 298, drawn), 0);
}

TEST_F(Renderer, ALabelIsRenderedOnceWhileItStaysTheSame) {
    TextRenderer& text = shell->Ui().Text();
    auto before = text.RenderedCount();
    for (int i = 0; i < 5; ++i) Capture();
    EXPECT_EQ(text.RenderedCount(), before);
    auto* label = SceneManager::GetActiveScene().FindRoot("Canvas")->Find("title_txtpro")->GetComponent<RichText>();
    label->SetText("新的文字");
    Capture();
    EXPECT_EQ(text.RenderedCount(), before + 1);
    EXPECT_GT(Count(60, 680, 660, 760, IsLight), 100);
    EXPECT_EQ(Count(60, 680, 660, 760, IsRed), 0);
    // Without the cache every drawing renders every label again.
    text.SetCacheEnabled(false);
    auto uncached = text.RenderedCount();
    Capture();
    EXPECT_GT(text.RenderedCount(), uncached);
}

// Characters beyond the 16-bit range (a nickname's emoji) take their glyph's width like any
// other: the font draws a box for them, and the text after them is not cut off.
TEST_F(Renderer, CharactersBeyondSixteenBitsTakeTheirWidth) {
    auto* label = SceneManager::GetActiveScene().FindRoot("Canvas")->Find("title_txtpro")->GetComponent<RichText>();
    label->SetText("\U0001F600\U0001F600");
    Capture();
    EXPECT_GT(Count(60, 680, 660, 760, IsLight), 50) << "two boxes";
    // Three characters of 40 units centred on x 360: the last one spans x 400..440.
    label->SetText("奖\U0001F600励");
    Capture();
    EXPECT_GT(Count(402, 680, 440, 760, IsLight), 20) << "the character after the emoji";
    EXPECT_EQ(Count(60, 680, 298, 760, IsLight), 0);
    EXPECT_EQ(Count(442, 680, 660, 760, IsLight), 0);
}

int OpenFileCount() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// A label scaled through many sizes, as a popup growing in, is drawn at each pixel size with one
// open font file: a font opened once per size would hold a file descriptor for each.
TEST_F(Renderer, ALabelScaledThroughManySizesHoldsOneFontFileOpen) {
    Node* title = SceneManager::GetActiveScene().FindRoot("Canvas")->Find("title_txtpro");
    int before = OpenFileCount();
    for (int i = 1; i <= 40; ++i) {
        title->SetLocalScale({i / 40.f, i / 40.f, 1});
        Capture();
    }
    EXPECT_LE(OpenFileCount() - before, 1);
    EXPECT_GT(Count(60, 680, 660, 760, IsRed), 100) << "the label still draws at its full size";
    title->SetLocalScale({0.5f, 0.5f, 1});
    Capture();
    EXPECT_GT(Count(210, 700, 510, 740, IsLight), 50) << "and at half size, in the middle";
    EXPECT_EQ(Count(60, 680, 200, 760, IsLight), 0);
}

// A round avatar: the picture's quad becomes a disc (a fan of 32 triangles).
class RoundAvatar : public MeshEffect {
public:
    void ModifyMesh(VertexHelper& mesh) override {
        if (mesh.Vertices().size() < 4) return;
        auto quad = mesh.Vertices();
        Rect r = Rect::MinMax(quad[0].position, quad[2].position), uv = Rect::MinMax(quad[0].uv, quad[2].uv);
        mesh.Clear();
        mesh.AddVert(r.center(), quad[0].color, uv.center());
        for (int i = 0; i <= 32; ++i) {
            float a = static_cast<float>(i) / 32 * 6.2831853f;
            Vector2 d{std::cos(a) / 2, std::sin(a) / 2};
            mesh.AddVert({r.center().x + d.x * r.width, r.center().y + d.y * r.height}, quad[0].color,
                         {uv.center().x + d.x * uv.width, uv.center().y + d.y * uv.height});
            if (i > 0) mesh.AddTriangle(0, i, i + 1);
        }
    }
};

TEST_F(Renderer, MeshEffectsShapeWhatIsDrawn) {
    Node* avatar = SceneManager::GetActiveScene().FindRoot("Canvas")->Find("red");
    avatar->AddComponent<RoundAvatar>();
    Capture();
    EXPECT_EQ(At(60, 1220), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(60 + 36, 1220), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(60 + 36, 1220 + 36), (Rgb{0, 0, 0})) << "the square's corner is cut off";
}

TEST_F(Renderer, TheCanvasScalesToAnySizeKeepingTheAspect) {
    struct Case {
        int width, height;
        int barLeft, barTop; // where the letterbox puts the screen in the target
        float scale;
    };
    for (Case c : {Case{360, 640, 0, 0, 0.5f}, Case{500, 640, 70, 0, 0.5f}, Case{720, 1400, 0, 60, 1.f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        shell.reset();
        ShellOptions options;
        options.offscreen = true;
        options.width = c.width;
        options.height = c.height;
        options.audio = false;
        shell = std::make_unique<Shell>(options);
        EXPECT_EQ(shell->Viewport().x, c.barLeft);
        EXPECT_EQ(shell->Viewport().y, c.barTop);
        runtime.RunFrames(1);
        Capture();
        EXPECT_EQ(frame->w, static_cast<int>(720 * c.scale));
        EXPECT_EQ(At(60, 1220, c.scale), (Rgb{255, 0, 0}));
        EXPECT_EQ(At(345, 840, c.scale), (Rgb{0, 0, 255}));
        EXPECT_EQ(At(335, 840, c.scale), (Rgb{255, 220, 0}));
    }
}

} // namespace
} // namespace Engine::Testing

namespace Engine::Testing {
namespace {

// A star picture of two bones: a red body at the root and a blue hand 80 units to its right,
// swung up a quarter turn by its "wave" animation.
constexpr const char* kSkeleton = R"({
    "name": "star", "atlas": "Test/ui",
    "bones": [{"name": "root"}, {"name": "hand", "parent": "root", "x": 80}],
    "slots": [
        {"name": "body", "bone": "root", "attachments": [{"name": "body", "sprite": "red", "size": [60, 60]}]},
        {"name": "hand", "bone": "hand", "attachments": [{"name": "hand", "sprite": "blue", "size": [30, 30]}]}
    ],
    "animations": [{"name": "wave", "tracks": [{"bone": "root", "channel": "rotate", "keys": [[0, 90]]}]}]})";

class Skeletons : public SdlScreen {};

TEST_F(Skeletons, ASkeletonDrawsThePoseOfItsSpriteAttachments) {
    WriteText(dir.Path() / "keyed/Test/star.skeleton.json", kSkeleton);
    Open(CanvasScene({Element("star", 300, 600, 200, 200, {{{"type", "SkeletonGraphic"}, {"skeletonData", "Test/star"},
                                                             {"startingLoop", false}}})}));
    EXPECT_EQ(At(300, 600), (Rgb{255, 0, 0})) << "the body at the node's pivot";
    EXPECT_EQ(At(380, 600), (Rgb{0, 0, 255})) << "the hand at rest";
    EXPECT_TRUE(IsBlack(At(300, 680)));

    auto* graphic = SceneManager::GetActiveScene().FindRoot("Canvas")->Find("star")->GetComponent<SkeletonGraphic>();
    ASSERT_NE(graphic->SetAnimation(0, "wave", false), nullptr);
    runtime.RunFrames(2);
    Capture();
    EXPECT_EQ(At(300, 680), (Rgb{0, 0, 255})) << "the hand swung up";
    EXPECT_TRUE(IsBlack(At(380, 600)));
}

} // namespace
} // namespace Engine::Testing

namespace Engine::Testing {
namespace {

// A board of sliced panels side by side, at places and sizes that fall between pixels once the
// canvas is scaled down, as the default 405 x 720 window does.
class SlicedPanels : public SdlScreen {};

TEST_F(SlicedPanels, ShowNoSeamsBetweenTheirSlicesAtFractionalScales) {
    ordered_json panels = ordered_json::array();
    for (int i = 0; i < 4; ++i) panels.push_back(Element("cell" + std::to_string(i), 97.3f + 171.1f * static_cast<float>(i), 640.7f, 163.9f, 171.3f,
                                                         {Sprite("panel", {{"imageType", "Sliced"}})}));
    for (auto [width, height] : {std::pair{405, 720}, std::pair{630, 1120}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Open(CanvasScene(panels), width, height);
        float scale = static_cast<float>(width) / 720;
        for (int i = 0; i < 4; ++i) {
            // Every pixel wholly inside a panel is its border or its centre, never the black
            // background through a gap between two slices.
            float left = (97.3f + 171.1f * static_cast<float>(i) - 163.9f / 2) * scale, right = left + 163.9f * scale;
            float bottom = (640.7f - 171.3f / 2) * scale, top = bottom + 171.3f * scale;
            int seams = 0;
            for (int px = static_cast<int>(std::ceil(left)); px < static_cast<int>(std::floor(right)); ++px)
                for (int py = static_cast<int>(std::ceil(bottom)); py < static_cast<int>(std::floor(top)); ++py)
                    seams += IsBlack(At(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f)) ? 1 : 0;
            EXPECT_EQ(seams, 0) << "panel " << i;
        }
        shell.reset();
    }
}

} // namespace
} // namespace Engine::Testing
