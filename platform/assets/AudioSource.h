#pragma once
// A sound on a node: a clip, looping or not, with volume, mute and pitch, played through the
// running engine's audio output. Volume and mute apply at once, also while playing; loop and
// pitch apply from the next Play. A source stops when it is disabled or destroyed.
#include <memory>

#include "platform/assets/AudioOutput.h"
#include "platform/scene/Component.h"

namespace Engine {

class AudioClip;

class AudioSource : public Component {
public:
    bool loop = false;
    float pitch = 1;

    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // Assigning a clip stops what the source was playing.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    float Volume() const { return volume_; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    bool Mute() const { return mute_; }
    void SetMute(bool mute);

    // Starts the clip from its beginning; a source already playing goes on as it is. Nothing
    // happens without a clip, or on a source that is not active and enabled.
    void Play();
    void Stop();
    bool IsPlaying() const;

    std::string Describe() const override;

protected:
    void OnDisable() override { Stop(); }

private:
    float Gain() const { return mute_ ? 0.f : volume_; }
    void ApplyGain();

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1;
    bool mute_ = false;
    // The output the voice plays on; a replaced output ends the voice with it.
    std::weak_ptr<IAudioOutput> output_;
    IAudioOutput::Voice voice_ = 0;
};

} // namespace Engine
