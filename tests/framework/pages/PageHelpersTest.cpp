/*
 * Checks the helpers around pages against a live page that holds one button and one rich text
 * label. SetUp writes the sound and the template, starts the managers and opens the page, and the
 * tests then work on the three pointers it leaves. The binding tests follow a subscription from
 * its source to the click counter or label and check what ends it; the others cover the click
 * sound and the chained node shortcuts.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/audio/AudioManager.h"
#include "framework/core/Ossel.h"
#include "framework/pages/ComponentExtensions.h"
#include "framework/pages/PageBaseExt.h"
#include "framework/pages/UIExtensionStreams.h"
#include "platform/runtime/Observable.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "tests/framework/pages/PageFixture.h"

using namespace OFramework;
using namespace OFramework::Page;
using namespace PageTests;

namespace {

class PageHelpersTest : public testing::Test, public PageFixture {
protected:
    void SetUp() override {
        // The sound and the extra template are written before StartPages, so the files are in
        // place when the managers start. Buttons is no singleton and gets its two children through
        // PageLayout's last argument.
        StarTest::WriteWav(AssetRoot() / "keyed/Common/Audio/click.wav", 0.2);
        Write("keyed/Common/Buttons.json",
              PageLayout("Buttons", R"("_isSingleton": false)", "Tests.RecordingPage", R"(
                  {"name": "btnSure_tr", "rect": {"size": [200, 80]}, "components": [{"type": "Image"}, {"type": "Button"}]},
                  {"name": "count_txtpro", "rect": {"anchoredPosition": [0, 100]}, "components": [{"type": "RichText", "text": "-"}]})"));
        StartPages();
        page = Open("Common/Buttons");
        button = page->GetNode().Find("btnSure_tr")->GetComponent<Engine::Button>();
        label = page->GetNode().Find("count_txtpro")->GetComponent<Engine::RichText>();
    }

    RecordingPage* page = nullptr;
    Engine::Button* button = nullptr;
    Engine::RichText* label = nullptr;
};

} // namespace

TEST_F(PageHelpersTest, AButtonClickIsTakenOnceInItsSkipAndNotAfterTheOwnerGoes) {
    int clicks = 0;
    auto binding = UIExtensionStreams::AddButtonClick(button, [&] { ++clicks; }, *page);
    Engine::Node& target = button->GetNode();
    ASSERT_TRUE(driver.Tap(target));
    runtime.RunFor(0.1);
    // This tap comes about 0.1 s after the first and is swallowed; the next, a further 0.25 s on,
    // counts again. The default skip time therefore has to end between those two points.
    driver.Tap(target);
    EXPECT_EQ(clicks, 1);
    runtime.RunFor(0.25);
    driver.Tap(target);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(binding.IsDisposed());

    page->Close();
    // The binding is checked one frame after Close, by which time the page that owns it is gone.
    runtime.RunFrames(1);
    EXPECT_TRUE(binding.IsDisposed());
}

TEST_F(PageHelpersTest, ABindingCanEndBeforeItsOwner) {
    int clicks = 0;
    auto binding = UIExtensionStreams::AddButtonClick(button, [&] { ++clicks; }, *page, 0);
    binding.Dispose();
    driver.Tap(button->GetNode());
    EXPECT_EQ(clicks, 0);
}

TEST_F(PageHelpersTest, LabelsFollowTheirValueAsTextSelectionOrFormat) {
    Engine::ObservableValue<int> fans(7);
    struct Case {
        const char* what;
        std::function<UIExtensionStreams::Binding()> bind;
        std::string first, later;
    } cases[] = {
        {"text", [&] { return UIExtensionStreams::SubscribeToRichText(fans, label); }, "7", "12"},
        {"selector", [&] { return UIExtensionStreams::SubscribeToRichText(fans, label, [](int v) { return std::to_string(v * 2); }); },
         "14", "24"},
        {"format", [&] { return UIExtensionStreams::SubscribeToRichText(fans, label, std::string("{0} 粉丝")); }, "7 粉丝",
         "12 粉丝"},
        {"format function",
         [&] { return UIExtensionStreams::SubscribeToRichTextFormat(fans.AsObservable(), label, [](int v) { return "x" + std::to_string(v); }); },
         "x7", "x12"},
    };
    // Setting 7 before binding shows that a new binding writes the current value at once; 12 then
    // tests a later change. The selector doubles them to 14 and 24. Disposing at the end of each
    // round keeps an earlier binding from writing to the same label in the next one.
    for (auto& c : cases) {
        fans = 7;
        auto binding = c.bind();
        EXPECT_EQ(label->Text(), c.first) << c.what;
        fans = 12;
        EXPECT_EQ(label->Text(), c.later) << c.what;
        binding.Dispose();
    }

    // The label's end ends the binding.
    auto binding = UIExtensionStreams::SubscribeToRichText(fans, label);
    page->Close();
    runtime.RunFrames(1);
    // Publishing with the label already destroyed must reach no dead object.
    fans = 30;
    EXPECT_TRUE(binding.IsDisposed());
}

TEST_F(PageHelpersTest, TheClickSoundPlaysThroughTheAudioManager) {
    PageBaseExt::PlayClickSFX(page);
    runtime.RunFrames(2);
    EXPECT_EQ(Ossel::AudioMgr()->PlayingSoundsCount(PageBaseExt::ClickSoundPath), 1);
}

TEST_F(PageHelpersTest, ComponentShortcutsChainAndActOnTheNode) {
    using X = ComponentExtensions;
    Engine::Image* image = page->GetNode().Find("btnSure_tr")->GetComponent<Engine::Image>();
    // The calls nest from the inside out: deactivate, scale, then move. The result equals image
    // only if each helper hands back the component it was given.
    EXPECT_EQ(X::SetAnchorPosition(X::SetScale(X::SetActive(image, false), 2.f), {5, 6}), image);
    EXPECT_FALSE(X::GetActive(image));
    EXPECT_EQ(X::GetScale(image), (Engine::Vector3{2, 2, 2}));
    EXPECT_EQ(X::GetAnchorPosition(image), (Engine::Vector2{5, 6}));

    // Local and world angles differ by the parent's turn: with the page at 30 and the image at 45
    // in world space, the local angle is 45 - 30 = 15. Identity clears the local part only, which
    // leaves the page's 30 as the world angle.
    X::SetLocalEulerAngles(page, {0, 0, 30});
    X::SetEulerAngles(image, {0, 0, 45});
    EXPECT_FLOAT_EQ(X::GetLocalEulerAngles(image).z, 15);
    EXPECT_FLOAT_EQ(X::GetRotation(image).z, 45);
    X::Identity(image);
    EXPECT_FLOAT_EQ(X::GetEulerAngles(image).z, 30);

    // The label is the template's second child, so finding it at index 0 shows that it moved.
    X::SetAsFirstSibling(label);
    EXPECT_EQ(page->GetNode().GetChild(0), &label->GetNode());
    EXPECT_EQ(X::ForceRebuildImmediate(page, true), page);
}
