/*
 * Keeps time for sounds without playing them and holds the engine's current output in a Runtime
 * service. Play stores an end time for each voice and IsPlaying compares it with the same
 * real-time clock, so nothing has to be updated per frame. The free LoadAudioData goes through
 * whatever output is current.
 */
#include "platform/assets/AudioOutput.h"

#include <filesystem>
#include <limits>

#include "platform/assets/Asset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace Engine {
namespace {
struct AudioOutputState {
    std::shared_ptr<IAudioOutput> output;
};
} // namespace

bool NullAudioOutput::LoadAudioData(const AudioClip& clip) {
    std::error_code error;
    // The error_code overload does not throw on a file system error; it counts as no file.
    if (std::filesystem::is_regular_file(clip.FilePath(), error)) return true;
    Debug::LogWarning("Audio clip " + clip.Path() + " has no file at " + clip.FilePath());
    return false;
}

IAudioOutput::Voice NullAudioOutput::Play(const AudioClip& clip, bool loop, float gain, float pitch) {
    // A 3 s clip at pitch 2 lasts 1.5 s. A pitch of 0 or less gives length 0, so a one-shot has
    // already ended when it starts.
    double length = pitch > 0 ? clip.Length() / pitch : 0;
    double now = clock_.RealtimeSinceStartup();
    // Starting a voice also clears out the ended ones, which nothing else does unless they are
    // stopped.
    std::erase_if(voices_, [now](const auto& entry) { return entry.second.ends <= now; });
    Voice voice = next_++;
    voices_[voice] = {loop ? std::numeric_limits<double>::infinity() : now + length, gain};
    return voice;
}

void NullAudioOutput::SetGain(Voice voice, float gain) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.gain = gain;
}

void NullAudioOutput::Stop(Voice voice) { voices_.erase(voice); }

bool NullAudioOutput::IsPlaying(Voice voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && clock_.RealtimeSinceStartup() < it->second.ends;
}

float NullAudioOutput::Gain(Voice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.f : it->second.gain;
}

const std::shared_ptr<IAudioOutput>& AudioOutput::Shared() {
    auto& runtime = Runtime::Current();
    auto& state = runtime.Service<AudioOutputState>();
    // Made on first use, and again after Install(null).
    if (!state.output) state.output = std::make_shared<NullAudioOutput>(runtime.Clock());
    return state.output;
}

void AudioOutput::Install(std::unique_ptr<IAudioOutput> output) {
    Runtime::Current().Service<AudioOutputState>().output = std::move(output);
}

bool LoadAudioData(const AudioClip& clip) { return AudioOutput::Current().LoadAudioData(clip); }

} // namespace Engine
