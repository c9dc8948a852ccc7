/*
 * Checks when an AudioSource counts as playing and what reaches the output, without making a
 * sound. The fixture writes a half-second WAV file, loads it as a clip and gives it to a source on
 * a new node. Tests then call Play and move the fake clock forward with RunFor, since a sound on
 * the null output ends by that clock.
 */
#include <gtest/gtest.h>

#include "platform/assets/Asset.h"
#include "platform/assets/AudioSource.h"
#include "platform/assets/Resources.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavFile.h"

namespace Engine {
namespace {

// Sources on the null output: sounds last their clip's length on the fake clock.
class AudioSources : public ::testing::Test {
protected:
    // The file has to exist before the load. A fatal failure here also skips the test body, so
    // tests can use source without checking it.
    void SetUp() override {
        StarTest::WriteWav(dir.Path() / "resources/Common/Audio/click.wav", 0.5);
        AssetDatabase::Current().SetRoot(dir.Path());
        clip = Resources::Load<AudioClip>("Common/Audio/click");
        ASSERT_NE(clip, nullptr);
        source = Node::Create("Ossel.AudioManager")->AddComponent<AudioSource>();
        source->SetClip(clip);
    }
    // The cast to a reference throws if some other output is current, so a test cannot read gains
    // from the wrong one.
    NullAudioOutput& Null() { return dynamic_cast<NullAudioOutput&>(AudioOutput::Current()); }

    FakeTimeRuntime runtime;
    StarTest::TempDir dir;
    std::shared_ptr<AudioClip> clip;
    AudioSource* source = nullptr;
};

TEST_F(AudioSources, OneShotPlaysForItsClipLengthOverPitch) {
    struct Case {
        float pitch;
        double stillPlayingAt, endedBy;
    };
    // The clip lasts 0.5 s, so the end is due at 0.5 / pitch: 0.5, 0.25 and 1 second. The two
    // times lie 0.05 s either side of it.
    for (Case c : {Case{1, 0.45, 0.55}, Case{2, 0.2, 0.3}, Case{0.5, 0.95, 1.05}}) {
        SCOPED_TRACE(c.pitch);
        source->pitch = c.pitch;
        source->Play();
        double start = runtime.Clock().RealtimeSinceStartup();
        ASSERT_TRUE(source->IsPlaying());
        runtime.RunFor(c.stillPlayingAt);
        EXPECT_TRUE(source->IsPlaying());
        // The wait is reduced by the time that really passed, so an overshoot in the first run
        // does not push the second check later.
        runtime.RunFor(c.endedBy - (runtime.Clock().RealtimeSinceStartup() - start));
        EXPECT_FALSE(source->IsPlaying());
    }
}

TEST_F(AudioSources, LoopingPlaysUntilStoppedAndPlayOnAPlayingSourceGoesOn) {
    source->loop = true;
    source->Play();
    runtime.RunFor(0.3);
    source->Play(); // goes on: the loop is not restarted
    // Five seconds is ten lengths of the clip, so a sound that did not loop would be long over.
    runtime.RunFor(5);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSources, VolumeAndMuteReachThePlayingVoice) {
    source->SetVolume(1.5f);
    EXPECT_EQ(source->Volume(), 1.f);
    source->SetVolume(0.4f);
    source->loop = true;
    source->Play();
    // The voice is the newest one the null output made.
    auto& null = Null();
    // Returns the gain of the lowest-numbered voice that is playing, which is the right one while
    // a single sound runs. -1 means no voice at all, as distinct from 0 for a muted one.
    auto voiceGain = [&] {
        for (IAudioOutput::Voice v = 1; v < 100; ++v)
            if (null.IsPlaying(v)) return null.Gain(v);
        return -1.f;
    };
    EXPECT_FLOAT_EQ(voiceGain(), 0.4f);
    source->SetMute(true);
    EXPECT_FLOAT_EQ(voiceGain(), 0.f);
    source->SetMute(false);
    source->SetVolume(-1);
    EXPECT_EQ(source->Volume(), 0.f);
    // Volume 0 silences the voice but does not end it, so raising the volume is heard without
    // another Play.
    source->SetVolume(0.7f);
    EXPECT_FLOAT_EQ(voiceGain(), 0.7f);
}

TEST_F(AudioSources, WhatEndsASound) {
    struct Case {
        const char* what;
        void (*end)(AudioSource&);
    };
    // Setting the same clip again counts as a new one. The change of output stands last because
    // the loop restores the node and the source, but not the output.
    const Case cases[] = {
        {"a new clip", [](AudioSource& s) { s.SetClip(s.Clip()); }},
        {"disabling the source", [](AudioSource& s) { s.SetEnabled(false); }},
        {"deactivating its node", [](AudioSource& s) { s.GetNode().SetActive(false); }},
        {"another output", [](AudioSource&) { AudioOutput::Install(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->GetNode().SetActive(true);
        source->SetEnabled(true);
        source->loop = true;
        source->Play();
        ASSERT_TRUE(source->IsPlaying());
        c.end(*source);
        EXPECT_FALSE(source->IsPlaying());
    }
    // An inactive source does not start.
    source->GetNode().SetActive(false);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSources, AClipWithoutItsFilePlaysNothing) {
    // The clip is already loaded, so Play has to cope with a file that vanished afterwards:
    // nothing starts and nothing is thrown.
    std::filesystem::remove(clip->FilePath());
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    source->SetClip(nullptr);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

} // namespace
} // namespace Engine
