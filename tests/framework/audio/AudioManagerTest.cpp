/*
 * Checks how the audio manager shares out its sources, stores its settings and handles music and
 * ambience, using short WAV files and a runtime that the tests step by hand. The manager's object
 * carries one source for music and one for ambience, followed by sources for sounds that are added
 * and removed as needed. Loading takes frames, so tests run a frame or two after asking for a
 * sound before they look at the result. Settings go through PlayerPrefs, and the manager is
 * started only on first use, so a test can store values beforehand.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/audio/AudioManager.h"
#include "framework/core/Ossel.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/scene/Node.h"
#include "tests/framework/res/FrameworkFixture.h"

using namespace OFramework;
using OFramework::Audio::AudioManager;
using Engine::PlayerPrefs;

namespace {

constexpr const char* kClick = "Common/Audio/click"; // 0.5 s
constexpr const char* kBgm = "Common/Audio/bgm";     // 10 s
constexpr const char* kRain = "Common/Audio/rain";   // 0.5 s

class AudioManagerTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    // The files must exist before a test plays them. A file's key is its path below "keyed"
    // without the extension.
    void SetUp() override {
        StarTest::WriteWav(AssetRoot() / "keyed/Common/Audio/click.wav", 0.5);
        StarTest::WriteWav(AssetRoot() / "keyed/Common/Audio/bgm.wav", 10);
        StarTest::WriteWav(AssetRoot() / "keyed/Common/Audio/rain.wav", 0.5);
    }
    // Made on first use, so a test can store settings before the manager reads them.
    AudioManager& Audio() {
        // Later calls find the running instance and skip the start, so each test starts the
        // manager once.
        if (!AudioManager::Instance()) Start({"OFramework.Res.AAResManager", "OFramework.Audio.AudioManager"});
        return *Ossel::AudioMgr();
    }
    void Play(const char* path) { Audio().PlaySound(path); }
    // Counts the music and ambience sources too, which is why the tests expect 2 plus the number
    // of sound sources.
    int Sources() { return static_cast<int>(Audio().gameObject()->GetComponents<Engine::AudioSource>().size()); }
    std::vector<Engine::AudioSource*> SoundSources() {
        auto all = Audio().gameObject()->GetComponents<Engine::AudioSource>();
        // Relies on the two fixed sources coming first in component order; a source added before
        // them would shift the result.
        return {all.begin() + 2, all.end()}; // after the music and the ambience
    }
};

} // namespace

TEST_F(AudioManagerTest, OverlappingSoundsGetASourceEachAndThreeIdleOnesAreKept) {
    for (int i = 0; i < 5; ++i) Play(kClick);
    runtime.RunFrames(2);
    EXPECT_EQ(Audio().BusySoundSourceCount(), 5);
    EXPECT_EQ(Audio().PlayingSoundsCount(kClick), 5);
    EXPECT_EQ(Sources(), 2 + 5);

    // 0.6 s outlasts the 0.5 s clip, so all five have ended. Three sources stay idle and the other
    // two are removed.
    runtime.RunFor(0.6);
    EXPECT_EQ(Audio().BusySoundSourceCount(), 0);
    EXPECT_EQ(Audio().IdleSoundSourceCount(), AudioManager::poolCount);
    EXPECT_EQ(Audio().PlayingSoundsCount(kClick), 0);
    EXPECT_EQ(Sources(), 2 + 3);

    // The idle sources are reused before a new one is made.
    Play(kClick);
    runtime.RunFrames(2);
    EXPECT_EQ(Audio().BusySoundSourceCount(), 1);
    EXPECT_EQ(Audio().IdleSoundSourceCount(), 2);
    EXPECT_EQ(Sources(), 2 + 3);
}

TEST_F(AudioManagerTest, ASilencedSoundIsNotEvenLoadedAndAFailedLoadIsNotTriedAgain) {
    Audio().SetSoundVolume(0);
    Play(kClick);
    runtime.RunFrames(2);
    // The path would be in the cache after a load, so its absence shows that the silent sound was
    // dropped before loading.
    EXPECT_FALSE(Audio().IsCached(kClick));
    EXPECT_EQ(Sources(), 2);

    Audio().SetSoundVolume(1);
    Play("Common/Audio/none");
    runtime.RunFrames(2);
    // A failed load is remembered as well. That is why the second Play below logs no further
    // error.
    EXPECT_TRUE(Audio().IsCached("Common/Audio/none"));
    Play("Common/Audio/none");
    runtime.RunFrames(2);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1u); // the one failed load
    EXPECT_EQ(Sources(), 2);
}

TEST_F(AudioManagerTest, VolumesAreClampedStoredUnderTheirKeysAndAppliedToTheSources) {
    // Values are clamped to 0 to 1 before they are stored. The keys must match letter for letter,
    // "audo_music_volume" included, because saved settings are found by them.
    struct Case {
        void (AudioManager::*set)(float);
        const char* key;
        float value;
        float stored;
    } cases[] = {
        {&AudioManager::SetMainVolume, "audio_main_volume", 1.5f, 1.f},
        {&AudioManager::SetMainVolume, "audio_main_volume", -0.2f, 0.f},
        {&AudioManager::SetMusicVolume, "audo_music_volume", 0.25f, 0.25f},
        {&AudioManager::SetMusicVolume, "audo_music_volume", 7.f, 1.f},
        {&AudioManager::SetSoundVolume, "audio_sound_volume", 0.4f, 0.4f},
        {&AudioManager::SetSoundVolume, "audio_sound_volume", -1.f, 0.f},
    };
    for (auto& c : cases) {
        (Audio().*c.set)(c.value);
        // The default of -1 lies outside the range, so a value that was never stored can't pass.
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(c.key, -1), c.stored) << c.key << " " << c.value;
    }

    // The cases above leave the main and sound volumes at 0, and a silent sound would get no
    // source to check.
    Audio().SetMainVolume(1);
    Audio().SetSoundVolume(1);
    Play(kClick);
    runtime.RunFrames(2);
    Audio().SetMainVolume(0.5f);
    Audio().SetMusicVolume(0.8f);
    Audio().SetSoundVolume(0.4f);
    // Each source plays at the main volume times its own: 0.5 x 0.8 = 0.4 for music, and 0.5 x 0.4
    // = 0.2 for sounds. Ambience follows the music volume. The click was already playing, so
    // changes reach running sources too.
    EXPECT_FLOAT_EQ(Audio().MusicSource()->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(Audio().AmbienceSource()->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(SoundSources().at(0)->Volume(), 0.2f);
}

TEST_F(AudioManagerTest, MuteIsStoredAsOneAndOtherStoredValuesReadAsNotMuted) {
    // Must be stored before the first Audio() call, which starts the manager that reads it.
    PlayerPrefs::SetInt("audio_is_mute", 2);
    EXPECT_FALSE(Audio().IsMute());

    Play(kClick);
    runtime.RunFrames(2);
    Audio().SetIsMute(true);
    EXPECT_EQ(PlayerPrefs::GetInt("audio_is_mute", -1), 1);
    EXPECT_TRUE(Audio().MusicSource()->Mute());
    EXPECT_TRUE(Audio().AmbienceSource()->Mute());
    EXPECT_TRUE(SoundSources().at(0)->Mute());

    Play(kClick); // a new source while the first still plays
    runtime.RunFrames(2);
    EXPECT_TRUE(SoundSources().at(1)->Mute());
    Audio().SetIsMute(false);
    EXPECT_EQ(PlayerPrefs::GetInt("audio_is_mute", -1), 0);
}

TEST_F(AudioManagerTest, MusicLoopsAtTheMusicVolumeAndTheSamePathPlaysOnWithoutAReload) {
    Audio().SetMusicVolume(0.5f);
    Audio().PlayMusic(kBgm);
    runtime.RunFrames(2);
    auto* music = Audio().MusicSource();
    ASSERT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->Volume(), 0.5f);
    EXPECT_EQ(Audio().PlayingMusic(), kBgm);
    auto clip = music->Clip();

    Audio().StopMusic();
    EXPECT_FALSE(music->IsPlaying());
    Audio().PlayMusic(kBgm);
    // No frame has run since the call, so the clip must have been kept through StopMusic.
    EXPECT_TRUE(music->IsPlaying()); // at once: nothing is loaded again
    EXPECT_EQ(music->Clip(), clip);
    // Playing the same path again must not take a second reference, or the clip would stay loaded
    // after one release.
    EXPECT_EQ(Engine::AssetDatabase::Current().ReferenceCount(kBgm), 1);
}

TEST_F(AudioManagerTest, AMusicPathThatFailsLeavesSilenceAndTheLastMusicCanPlayAgain) {
    Audio().PlayMusic(kBgm);
    runtime.RunFrames(2);
    Audio().PlayMusic("Common/Audio/none");
    runtime.RunFrames(2);
    auto* music = Audio().MusicSource();
    EXPECT_FALSE(music->IsPlaying());
    // The old clip is dropped as well, so the failed path can't leave the previous music ready to
    // resume.
    EXPECT_EQ(music->Clip(), nullptr);
    EXPECT_FLOAT_EQ(music->Volume(), 1.f);

    // The failed request must have replaced the remembered path; otherwise this call could pass
    // for a repeat and play nothing.
    Audio().PlayMusic(kBgm);
    runtime.RunFrames(2);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(Audio().PlayingMusic(), kBgm);
}

TEST_F(AudioManagerTest, AmbiencePlaysOnceAndRestartsForTheSamePath) {
    Audio().PlayAmbience(kRain);
    runtime.RunFrames(2);
    auto* ambience = Audio().AmbienceSource();
    EXPECT_TRUE(ambience->IsPlaying());
    EXPECT_FALSE(ambience->loop);
    runtime.RunFor(0.3);
    Audio().PlayAmbience(kRain);
    runtime.RunFrames(1);
    // The first play would have ended at 0.5 s, and by now about 0.65 s have passed. The restarted
    // one is only 0.35 s in, and the next 0.2 s take it past its end.
    runtime.RunFor(0.35); // past the first play's end
    EXPECT_TRUE(ambience->IsPlaying());
    runtime.RunFor(0.2);
    EXPECT_FALSE(ambience->IsPlaying());
}
