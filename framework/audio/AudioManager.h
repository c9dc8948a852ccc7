#pragma once
// The audio service: one music track, one ambience track and any number of overlapping one-shot
// sounds, every clip loaded by path through the resource manager and cached by path (failed loads
// too, so a bad path is not tried again). The volumes and the mute switch live in the key-value
// store. Effective volumes: music and ambience MainVolume × MusicVolume, sounds MainVolume ×
// SoundVolume. All audio sources sit on the node "Ossel.AudioManager", which survives scene changes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/ManagerBase.h"
#include "framework/core/TypeRegistry.h"
#include "platform/assets/AudioSource.h"
#include "platform/runtime/Cancellation.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Node;
}

namespace OFramework::Audio {

// A cache entry: the clip loaded for a path, or none when the load failed.
struct AudioInfo {
    std::string path;
    std::shared_ptr<Engine::AudioClip> clip;
};

class AudioManager : public ManagerBase<AudioManager> {
public:
    static constexpr const char* ObjectName = "Ossel.AudioManager";
    static constexpr const char* MainVolumeKey = "audio_main_volume";
    static constexpr const char* MusicVolumeKey = "audo_music_volume";
    static constexpr const char* SoundVolumeKey = "audio_sound_volume";
    static constexpr const char* IsMuteKey = "audio_is_mute";
    // The most idle one-shot sources kept for reuse.
    static constexpr int poolCount = 3;

    void Initialize() override;

    // Start playing and return at once; the Async forms can be awaited.
    void PlayMusic(const std::string& path, bool loop = true);
    Engine::Task<void> PlayMusicAsync(std::string path, bool loop = true);
    void StopMusic();
    void PlayAmbience(const std::string& path);
    Engine::Task<void> PlayAmbienceAsync(std::string path);
    void PlaySound(const std::string& path);
    Engine::Task<void> PlaySoundAsync(std::string path);

    // Setters clamp to 0..1, apply the volume to the sources and store it.
    float MainVolume() const;
    void SetMainVolume(float value);
    float MusicVolume() const;
    void SetMusicVolume(float value);
    float SoundVolume() const;
    void SetSoundVolume(float value);
    // Stored as 1 (muted) or 0; any other stored value reads as not muted.
    bool IsMute() const;
    void SetIsMute(bool value);

    // The cached clip of `path`, loading it on first request.
    Engine::Task<std::shared_ptr<Engine::AudioClip>> GetAudioClip(std::string path);

    // State, for tests and tools.
    Engine::Node* gameObject() const { return _gameObject.Get(); }
    Engine::AudioSource* MusicSource() const { return _musicAudioSource.Get(); }
    Engine::AudioSource* AmbienceSource() const { return _ambienceAudioSource.Get(); }
    const std::string& PlayingMusic() const { return playingMusic; }
    int IdleSoundSourceCount() const { return static_cast<int>(_unusedSoundAudioSourceList.size()); }
    int BusySoundSourceCount() const { return static_cast<int>(_usedSoundAudioSourceList.size()); }
    int PlayingSoundsCount(const std::string& path) const;
    bool IsCached(const std::string& path) const { return _audioCaches.count(path) != 0; }

private:
    friend class OFramework::TypeRegistry;
    AudioManager() = default;

    Engine::Node& Object();
    Engine::AudioSource* TakeSoundSource();
    // Watches a one-shot until it ends, then pools or destroys its source.
    Engine::Task<void> WaitPlayEnd(Engine::WeakRef<Engine::AudioSource> audioSource, std::string id);
    float MusicLevel() const { return MainVolume() * MusicVolume(); }
    float SoundLevel() const { return MainVolume() * SoundVolume(); }
    template <class F>
    void ForEachSoundSource(F&& apply);

    std::map<std::string, AudioInfo> _audioCaches;
    Engine::WeakRef<Engine::AudioSource> _musicAudioSource;
    Engine::WeakRef<Engine::AudioSource> _ambienceAudioSource;
    std::vector<Engine::WeakRef<Engine::AudioSource>> _unusedSoundAudioSourceList;
    std::vector<Engine::WeakRef<Engine::AudioSource>> _usedSoundAudioSourceList;
    std::map<std::string, int> _playingSoundsCount;
    std::string playingMusic;
    Engine::WeakRef<Engine::Node> _gameObject;
    Engine::Lifetime _lifetime; // the manager's own tasks end with it
};

} // namespace OFramework::Audio
