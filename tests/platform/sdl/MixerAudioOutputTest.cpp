// Sound through SDL_mixer on SDL's dummy audio driver (no sound card): the driver consumes the
// mixed samples in real time, so a short one-shot ends on its own.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/assets/AudioSource.h"
#include "platform/assets/Resources.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/sdl/MixerAudioOutput.h"
#include "platform/sdl/SdlLibrary.h"
#include "tests/support/SdlDummyDrivers.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavFile.h"

namespace Engine {
namespace {

// Runs audio sources against a real SDL_mixer output, with clips written to a temporary asset
// root. SetUp writes the clips, points the asset database at them and installs the output, so
// sources made afterwards play through it. The tests then watch playback from two sides: the
// source's own state, and the channel volumes read through the mixer pointer. Engine time is faked
// but the audio driver runs in real time, so waiting for a clip to end polls the wall clock.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        StarTest::WriteWav(dir.Path() / "resources/Common/Audio/click.wav", 0.05);
        StarTest::WriteWav(dir.Path() / "resources/Common/Audio/bgm.wav", 0.5);
        std::filesystem::create_directories(dir.Path() / "resources/Common/Audio");
        std::ofstream(dir.Path() / "resources/Common/Audio/broken.ogg") << "OggS but not really";
        AssetDatabase::Current().SetRoot(dir.Path());
        auto opened = MixerAudioOutput::Open();
        ASSERT_NE(opened, nullptr);
        // Keep the raw pointer before the move hands ownership to AudioOutput; it must not be used
        // once TearDown has replaced the output.
        mixer = opened.get();
        AudioOutput::Install(std::move(opened));
        holder = Node::Create("Ossel.AudioManager");
    }
    void TearDown() override { AudioOutput::Install(nullptr); }

    AudioSource* Source(const std::string& clip) {
        // Each call adds another component to the same node, so one test can hold many independent
        // sources.
        auto* source = holder->AddComponent<AudioSource>();
        source->SetClip(Resources::Load<AudioClip>(clip));
        return source;
    }
    // Waits for the audio thread, not for a time: true once `done` holds (at most two seconds).
    static bool AudioThreadReaches(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        // Asks once more after the loop, so a condition that came true right at the deadline still
        // counts.
        return done();
    }

    FakeTimeRuntime runtime;
    StarTest::TempDir dir;
    // Constructed before SetUp opens the mixer and destroyed after TearDown uninstalls it.
    SdlLibrary sdl{SDL_INIT_AUDIO};
    MixerAudioOutput* mixer = nullptr;
    Node* holder = nullptr;
};

TEST_F(Mixer, AOneShotPlaysUntilItsClipEnds) {
    AudioSource* click = Source("Common/Audio/click");
    click->Play();
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_TRUE(AudioThreadReaches([&] { return !click->IsPlaying(); }));
    click->Play(); // and again from the start
    EXPECT_TRUE(click->IsPlaying());
}

TEST_F(Mixer, MusicLoopsWithItsVolumeAndMute) {
    AudioSource* music = Source("Common/Audio/bgm");
    music->loop = true;
    music->SetVolume(0.5f);
    music->Play();
    AudioSource* click = Source("Common/Audio/click");
    click->Play();
    ASSERT_TRUE(AudioThreadReaches([&] { return !click->IsPlaying(); }));
    EXPECT_TRUE(music->IsPlaying()) << "the loop outlives a one-shot";
    IAudioOutput::Voice voice = 0;
    // The click has ended, so the voice still playing is the music's; 0 stands for none found.
    for (IAudioOutput::Voice v = 1; v < 10; ++v)
        if (mixer->IsPlaying(v)) voice = v;
    ASSERT_NE(voice, 0u);
    // Half of MIX_MAX_VOLUME: 0.5 * 128 = 64.
    EXPECT_EQ(mixer->ChannelVolume(voice), 64);
    music->SetMute(true);
    EXPECT_EQ(mixer->ChannelVolume(voice), 0);
    music->SetMute(false);
    music->SetVolume(1);
    EXPECT_EQ(mixer->ChannelVolume(voice), MIX_MAX_VOLUME);
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    // A stopped voice reports -1, unlike a muted one, which reports 0.
    EXPECT_EQ(mixer->ChannelVolume(voice), -1);
}

TEST_F(Mixer, OverlappingSoundsGetChannelsOfTheirOwn) {
    std::vector<AudioSource*> sources;
    // Forty is well above SDL_mixer's default of 8 channels.
    for (int i = 0; i < 40; ++i) {
        sources.push_back(Source("Common/Audio/bgm"));
        // Looping keeps the half-second clips from ending before the checks below.
        sources.back()->loop = true;
        sources.back()->pitch = i % 2 ? 1.f : 1.5f;
        sources.back()->Play();
    }
    for (auto* s : sources) EXPECT_TRUE(s->IsPlaying());
    sources[3]->Stop();
    EXPECT_FALSE(sources[3]->IsPlaying());
    EXPECT_TRUE(sources[4]->IsPlaying());
}

TEST_F(Mixer, AnUndecodableClipPlaysNothing) {
    LogCapture log(true);
    AudioSource* broken = Source("Common/Audio/broken");
    // Loading the clip succeeds even with broken content; the failure shows only on decoding.
    ASSERT_NE(broken->Clip(), nullptr);
    EXPECT_FALSE(LoadAudioData(*broken->Clip()));
    broken->Play();
    EXPECT_FALSE(broken->IsPlaying());
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "Audio clip Common/Audio/broken cannot be decoded"));
}

} // namespace
} // namespace Engine
