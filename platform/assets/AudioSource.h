#pragma once
// Sound on the node tree. An AudioSource component plays one AudioClip at a time through the
// running engine's audio output: the shell's mixer in a window, and headless the null output,
// which plays nothing but keeps every voice "playing" for its clip's length in real time, so code
// that waits for a sound to end behaves as it does with real sound. Install another output
// before the first sound plays (AudioSystem::SetOutput); voices of the old output are dropped.
#include <map>
#include <memory>

#include "platform/assets/Asset.h"
#include "platform/scene/Component.h"

namespace Engine {

// What a voice plays with; the output applies changes to a voice that plays already.
struct VoiceSettings {
    float volume = 1; // 0..1
    bool mute = false;
    bool loop = false;
    float pitch = 1;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts the clip from its beginning; answers the voice's id, or 0 when nothing plays.
    virtual int Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings) = 0;
    virtual void Update(int voice, const VoiceSettings& settings) = 0;
    virtual void Stop(int voice) = 0;
    // False once a voice has played to its end (a looping voice plays until stopped).
    virtual bool IsPlaying(int voice) const = 0;
};

// The headless output: a voice lasts its clip's length (over its pitch) of real time.
class NullAudioOutput final : public AudioOutput {
public:
    int Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings) override;
    void Update(int voice, const VoiceSettings& settings) override;
    void Stop(int voice) override { voices_.erase(voice); }
    bool IsPlaying(int voice) const override;

private:
    struct Voice {
        double start;
        double length;
        bool loop;
    };
    std::map<int, Voice> voices_;
    int nextVoice_ = 1;
};

// The running engine's audio output (a Runtime service): the null output until a shell
// installs its own.
class AudioSystem {
public:
    AudioSystem();
    static AudioSystem& Current();
    AudioOutput& Output() { return *output_; }
    void SetOutput(std::unique_ptr<AudioOutput> output);

private:
    std::unique_ptr<AudioOutput> output_;
};

class AudioSource : public Component {
public:
    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // Stops what plays and takes the new clip (or none).
    void SetClip(std::shared_ptr<const AudioClip> clip);
    float Volume() const { return settings_.volume; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    bool Mute() const { return settings_.mute; }
    void SetMute(bool mute);
    bool Loop() const { return settings_.loop; }
    void SetLoop(bool loop);
    float Pitch() const { return settings_.pitch; }
    void SetPitch(float pitch);

    // Plays the clip from its start; a source that plays already goes on playing.
    void Play();
    void Stop();
    bool IsPlaying() const;

    std::string Describe() const override;

protected:
    void OnDisable() override { Stop(); }

private:
    void Apply();

    std::shared_ptr<const AudioClip> clip_;
    VoiceSettings settings_;
    int voice_ = 0;
};

} // namespace Engine
