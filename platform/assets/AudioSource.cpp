/*
 * Plays a clip on one voice at a time, remembered with a weak reference to the output that issued
 * it. Stop, ApplyGain and IsPlaying lock that reference first, so a voice number never reaches a
 * different output, and a source whose output is gone counts as silent.
 */
#include "platform/assets/AudioSource.h"

#include <algorithm>

#include "platform/assets/Asset.h"
#include "platform/scene/ComponentRegistry.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<AudioSource>("AudioSource");
} // namespace

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    ApplyGain();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyGain();
}

void AudioSource::ApplyGain() {
    if (auto output = output_.lock(); output && voice_) output->SetGain(voice_, Gain());
}

void AudioSource::Play() {
    if (!clip_ || !IsActiveAndEnabled() || IsPlaying()) return;
    // A one-shot that ended by itself leaves its old voice number behind; this clears it before a
    // new start can fail.
    Stop();
    std::shared_ptr<IAudioOutput> output = AudioOutput::Shared();
    if (!output->LoadAudioData(*clip_)) return;
    voice_ = output->Play(*clip_, loop, Gain(), pitch);
    // With voice 0 the output stays unset, as after Stop.
    if (voice_) output_ = output;
}

void AudioSource::Stop() {
    if (auto output = output_.lock(); output && voice_) output->Stop(voice_);
    voice_ = 0;
    output_.reset();
}

bool AudioSource::IsPlaying() const {
    auto output = output_.lock();
    return output && voice_ && output->IsPlaying(voice_);
}

std::string AudioSource::Describe() const {
    std::string text = "AudioSource";
    if (clip_) text += " clip=" + clip_->Name();
    if (IsPlaying()) text += " playing";
    return text;
}

} // namespace Engine
