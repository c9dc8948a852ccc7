#pragma once
// The engine's sound output: clips decoded once and played on voices. The desktop shell installs
// the SDL_mixer output; until something is installed an engine uses the null output, which plays
// nothing but keeps time on the engine's real-time clock, so a one-shot is "playing" for its
// clip's length there too and headless tests see sounds end.
#include <cstdint>
#include <map>
#include <memory>

namespace Engine {

class AudioClip;
class IClock;

class IAudioOutput {
public:
    // A playing sound; 0 is none.
    using Voice = std::uint64_t;

    virtual ~IAudioOutput() = default;
    // Decodes the clip's samples (once; later calls answer at once). False when they cannot be
    // read, after logging why.
    virtual bool LoadAudioData(const AudioClip& clip) = 0;
    // Starts the clip from its beginning on a new voice at `gain` (0..1, muting is 0) and
    // `pitch` (1 is the recorded speed); 0 when it cannot play.
    virtual Voice Play(const AudioClip& clip, bool loop, float gain, float pitch) = 0;
    virtual void SetGain(Voice voice, float gain) = 0;
    virtual void Stop(Voice voice) = 0;
    // Whether the voice still sounds: a looping voice until it is stopped, a one-shot until its
    // clip ends.
    virtual bool IsPlaying(Voice voice) const = 0;
};

// Plays nothing. A voice lasts its clip's length divided by the pitch, on the clock's real time.
class NullAudioOutput final : public IAudioOutput {
public:
    explicit NullAudioOutput(const IClock& clock) : clock_(clock) {}

    bool LoadAudioData(const AudioClip& clip) override;
    Voice Play(const AudioClip& clip, bool loop, float gain, float pitch) override;
    void SetGain(Voice voice, float gain) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    // The gain a voice was last given (0 for a voice that is gone), for tests.
    float Gain(Voice voice) const;

private:
    struct Playing {
        double ends; // real time; infinity when looping
        float gain;
    };
    const IClock& clock_;
    std::map<Voice, Playing> voices_;
    Voice next_ = 1;
};

// The running engine's output (a Runtime service).
class AudioOutput {
public:
    // The installed output, or the null output on the engine's clock.
    static IAudioOutput& Current() { return *Shared(); }
    static const std::shared_ptr<IAudioOutput>& Shared();
    // Replaces the output for the rest of the engine's life (null restores the null output).
    // Sources playing on the old output are not moved over.
    static void Install(std::unique_ptr<IAudioOutput> output);
};

// The clip's samples through the running engine's output.
bool LoadAudioData(const AudioClip& clip);

} // namespace Engine
