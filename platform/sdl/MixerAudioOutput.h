#pragma once
// Sound through SDL_mixer: each clip (WAV or OGG) decoded once into the device's format, every
// voice on a mixer channel of its own (more channels are made as sounds overlap). Pitch plays a
// copy of the clip resampled for it, made once per clip and pitch. SDL's audio subsystem must be
// started while the output lives. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL_mixer.h>

#include "platform/assets/AudioOutput.h"

namespace Engine {

class MixerAudioOutput final : public IAudioOutput {
public:
    // Opens the default audio device; null, with a log line, when there is none.
    static std::unique_ptr<MixerAudioOutput> Open();
    ~MixerAudioOutput() override;
    MixerAudioOutput(const MixerAudioOutput&) = delete;
    MixerAudioOutput& operator=(const MixerAudioOutput&) = delete;

    bool LoadAudioData(const AudioClip& clip) override;
    Voice Play(const AudioClip& clip, bool loop, float gain, float pitch) override;
    void SetGain(Voice voice, float gain) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    // The mixer volume (0..128) of a voice that still owns its channel, else -1.
    int ChannelVolume(Voice voice) const;

private:
    MixerAudioOutput() = default;
    struct Chunk {
        Mix_Chunk* chunk = nullptr;
        std::vector<Uint8> samples; // owned samples of a resampled copy
    };
    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);
    int FreeChannel();
    // The channel a voice plays on while it still owns it, else -1.
    int ChannelOf(Voice voice) const;

    std::map<std::string, std::unique_ptr<Chunk>> chunks_; // by file, and file + pitch
    std::map<std::string, bool> unreadable_;
    std::map<Voice, int> voices_;
    std::vector<Voice> channelVoice_;
    Voice next_ = 1;
};

} // namespace Engine
