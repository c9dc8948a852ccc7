/*
 * Plays music and ambience on two dedicated sources and one-shot sounds on pooled ones, all
 * components of one node. Each play request is a coroutine that awaits its clip, from the cache or
 * the resource manager, and only then touches a source. Initialize must run first, since music and
 * ambience requests do nothing without their sources. A one-shot's source moves from the idle list
 * to the used list, and WaitPlayEnd moves it back or destroys it. Levels are computed from the
 * stored volumes when needed, while the setters push new values to the live sources before storing
 * them.
 */
#include "framework/audio/AudioManager.h"

#include <algorithm>

#include "framework/res/ResManagerBase.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneManager.h"

namespace OFramework::Audio {

OSSEL_REGISTER_TYPE(AudioManager, "OFramework.Audio.AudioManager");

namespace {

// A volume that was never stored reads as 1, so a first run plays at full level.
float StoredVolume(const char* key) { return Engine::PlayerPrefs::GetFloat(key, 1.f); }

void StoreVolume(const char* key, float value) {
    Engine::PlayerPrefs::SetFloat(key, value);
    Engine::PlayerPrefs::Save();
}

// A weak reference tests false once its source is destroyed, so this drops dead entries and keeps
// the order of the rest.
void Prune(std::vector<Engine::WeakRef<Engine::AudioSource>>& sources) {
    std::erase_if(sources, [](const auto& source) { return !source; });
}

} // namespace

void AudioManager::Initialize() {
    Engine::Node& node = Object();
    auto* music = node.AddComponent<Engine::AudioSource>();
    auto* ambience = node.AddComponent<Engine::AudioSource>();
    for (auto* source : {music, ambience}) {
        source->SetVolume(MusicLevel());
        source->SetMute(IsMute());
    }
    _musicAudioSource = music;
    _ambienceAudioSource = ambience;
}

// Made at initialisation; made again should something have destroyed it.
Engine::Node& AudioManager::Object() {
    if (!_gameObject) {
        auto* node = Engine::Node::Create(ObjectName);
        Engine::SceneManager::DontDestroyOnLoad(node);
        _gameObject = node;
    }
    return *_gameObject;
}

void AudioManager::PlayMusic(const std::string& path, bool loop) { PlayMusicAsync(path, loop).Forget(_lifetime); }
void AudioManager::PlayAmbience(const std::string& path) { PlayAmbienceAsync(path).Forget(_lifetime); }
void AudioManager::PlaySound(const std::string& path) { PlaySoundAsync(path).Forget(_lifetime); }

Engine::Task<void> AudioManager::PlayMusicAsync(std::string path, bool loop) {
    if (!_musicAudioSource) co_return;
    // StopMusic leaves playingMusic set, so the same track starts again after a stop from the clip
    // the source still holds, without a load.
    if (path == playingMusic) {
        _musicAudioSource->Play();
        // A load of another track that is still under way has set the volume to 0, so it is
        // restored here.
        _musicAudioSource->SetVolume(MusicLevel());
        co_return;
    }
    _musicAudioSource->SetVolume(0); // silent while the clip loads
    auto load = GetAudioClip(path);
    std::shared_ptr<Engine::AudioClip> clip = co_await load;
    // The source may have been destroyed during the wait, so the check made before it no longer
    // counts.
    auto* music = _musicAudioSource.Get();
    if (!music) co_return;
    music->SetClip(clip);
    if (clip) {
        music->loop = loop;
        music->SetMute(IsMute());
        music->Play();
        playingMusic = path;
    } else {
        // The source holds no clip now, so asking for the last music again must load it again.
        playingMusic.clear();
    }
    // Ends the silence on both outcomes. The level is read now, so a volume changed during the
    // load is respected.
    music->SetVolume(MusicLevel());
}

void AudioManager::StopMusic() {
    if (!_musicAudioSource) return;
    _musicAudioSource->Stop();
    _musicAudioSource->SetVolume(MusicLevel());
}

// Ambience restarts every time, even for the clip it plays already.
Engine::Task<void> AudioManager::PlayAmbienceAsync(std::string path) {
    auto load = GetAudioClip(path);
    std::shared_ptr<Engine::AudioClip> clip = co_await load;
    auto* ambience = _ambienceAudioSource.Get();
    if (!ambience) co_return;
    // Set even when the load failed: the source then holds no clip and nothing is started.
    ambience->SetClip(clip);
    if (!clip) co_return;
    ambience->loop = false;
    ambience->SetVolume(MusicLevel());
    ambience->SetMute(IsMute());
    ambience->Play();
}

Engine::Task<void> AudioManager::PlaySoundAsync(std::string path) {
    // Only the sound volume is tested: at 0 nothing is loaded or counted, while a muted sound, or
    // one with main volume 0, still plays silently.
    if (SoundVolume() <= 0) co_return;
    // Adds a zero count for a new path and leaves the count of a path already playing as it is.
    _playingSoundsCount.try_emplace(path, 0);
    auto load = GetAudioClip(path);
    std::shared_ptr<Engine::AudioClip> clip = co_await load;
    if (!clip) co_return;
    Engine::AudioSource* source = TakeSoundSource();
    source->SetClip(clip);
    source->pitch = 1;
    source->Play();
    // Paired with the decrement in WaitPlayEnd: two overlapping plays of one path count 2, then 1,
    // then 0 as they end.
    ++_playingSoundsCount[path];
    WaitPlayEnd(source, path).Forget(_lifetime);
}

// An idle source, or a new one with the current sound volume and mute state.
Engine::AudioSource* AudioManager::TakeSoundSource() {
    // Pruning first guarantees that the front entry, if there is one, refers to a live source.
    Prune(_unusedSoundAudioSourceList);
    Engine::AudioSource* source = nullptr;
    if (!_unusedSoundAudioSourceList.empty()) {
        source = _unusedSoundAudioSourceList.front().Get();
        _unusedSoundAudioSourceList.erase(_unusedSoundAudioSourceList.begin());
    } else {
        // Only a new source needs volume and mute set here, because the setters also reach idle
        // sources through ForEachSoundSource.
        source = Object().AddComponent<Engine::AudioSource>();
        source->SetVolume(SoundLevel());
        source->loop = false;
        source->SetMute(IsMute());
    }
    _usedSoundAudioSourceList.emplace_back(source);
    return source;
}

Engine::Task<void> AudioManager::WaitPlayEnd(Engine::WeakRef<Engine::AudioSource> audioSource, std::string id) {
    // Points at the parameter, which lives in the coroutine frame and so stays valid while the
    // task is suspended.
    const auto* watched = &audioSource;
    // A destroyed source counts as ended too, otherwise the wait would never finish.
    auto ended = [watched] { return !*watched || !(*watched)->IsPlaying(); };
    co_await Engine::WaitUntil(ended);
    std::erase_if(_usedSoundAudioSourceList, [&](const auto& used) { return !used || used == audioSource; });
    if (Engine::AudioSource* source = audioSource.Get()) {
        Prune(_unusedSoundAudioSourceList);
        // With three sources already idle, a fourth that ends is destroyed, so a burst of sounds
        // does not leave its sources behind for good.
        if (static_cast<int>(_unusedSoundAudioSourceList.size()) < poolCount)
            _unusedSoundAudioSourceList.emplace_back(source);
        else
            Engine::Object::Destroy(source);
    }
    --_playingSoundsCount[id];
}

Engine::Task<std::shared_ptr<Engine::AudioClip>> AudioManager::GetAudioClip(std::string path) {
    if (auto it = _audioCaches.find(path); it != _audioCaches.end()) co_return it->second.clip;
    auto load = Res::ResManagerBase::Require().LoadAsync<Engine::AudioClip>(path);
    std::shared_ptr<Engine::AudioClip> clip = co_await load;
    _audioCaches[path] = AudioInfo{path, clip};
    co_return clip;
}

int AudioManager::PlayingSoundsCount(const std::string& path) const {
    // Looks the path up with find, so asking about an unknown path adds no entry.
    auto it = _playingSoundsCount.find(path);
    return it == _playingSoundsCount.end() ? 0 : it->second;
}

template <class F>
void AudioManager::ForEachSoundSource(F&& apply) {
    for (auto* list : {&_unusedSoundAudioSourceList, &_usedSoundAudioSourceList})
        for (auto& source : *list)
            if (source) apply(*source);
}

float AudioManager::MainVolume() const { return StoredVolume(MainVolumeKey); }
float AudioManager::MusicVolume() const { return StoredVolume(MusicVolumeKey); }
float AudioManager::SoundVolume() const { return StoredVolume(SoundVolumeKey); }
bool AudioManager::IsMute() const { return Engine::PlayerPrefs::GetInt(IsMuteKey, 0) == 1; }

void AudioManager::SetMainVolume(float value) {
    value = std::clamp(value, 0.f, 1.f);
    // Uses the new value directly, because MusicLevel() would still read the old main volume until
    // the store below. With music at 0.8, setting main to 0.5 gives both tracks 0.4.
    for (auto& source : {_musicAudioSource, _ambienceAudioSource})
        if (source) source->SetVolume(MusicVolume() * value);
    float sound = SoundVolume();
    ForEachSoundSource([&](Engine::AudioSource& source) { source.SetVolume(sound * value); });
    StoreVolume(MainVolumeKey, value);
}

void AudioManager::SetMusicVolume(float value) {
    value = std::clamp(value, 0.f, 1.f);
    for (auto& source : {_musicAudioSource, _ambienceAudioSource})
        if (source) source->SetVolume(MainVolume() * value);
    StoreVolume(MusicVolumeKey, value);
}

void AudioManager::SetSoundVolume(float value) {
    value = std::clamp(value, 0.f, 1.f);
    float main = MainVolume();
    ForEachSoundSource([&](Engine::AudioSource& source) { source.SetVolume(main * value); });
    StoreVolume(SoundVolumeKey, value);
}

// Volumes are left alone, so unmuting has no level to restore.
void AudioManager::SetIsMute(bool value) {
    for (auto& source : {_musicAudioSource, _ambienceAudioSource})
        if (source) source->SetMute(value);
    ForEachSoundSource([&](Engine::AudioSource& source) { source.SetMute(value); });
    Engine::PlayerPrefs::SetInt(IsMuteKey, value ? 1 : 0);
    Engine::PlayerPrefs::Save();
}

} // namespace OFramework::Audio
