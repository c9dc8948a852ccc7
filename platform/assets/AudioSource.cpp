#include "platform/assets/AudioSource.h"

#include <algorithm>

#include "platform/runtime/Runtime.h"
#include "platform/scene/ComponentRegistry.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<AudioSource>("AudioSource");

double Now() { return Runtime::Current().Clock().RealtimeSinceStartup(); }
} // namespace

int NullAudioOutput::Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings) {
    if (!clip || clip->Length() <= 0) return 0;
    // Speed follows the pitch; a silly pitch still ends the voice some time.
    double speed = std::max(0.01, static_cast<double>(settings.pitch < 0 ? -settings.pitch : settings.pitch));
    int voice = nextVoice_++;
    voices_[voice] = Voice{Now(), clip->Length() / speed, settings.loop};
    return voice;
}

void NullAudioOutput::Update(int voice, const VoiceSettings& settings) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.loop = settings.loop;
}

bool NullAudioOutput::IsPlaying(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    return it->second.loop || Now() - it->second.start < it->second.length;
}

AudioSystem::AudioSystem() : output_(std::make_unique<NullAudioOutput>()) {}

AudioSystem& AudioSystem::Current() { return Runtime::Current().Service<AudioSystem>(); }

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    settings_.volume = std::clamp(volume, 0.f, 1.f);
    Apply();
}

void AudioSource::SetMute(bool mute) {
    settings_.mute = mute;
    Apply();
}

void AudioSource::SetLoop(bool loop) {
    settings_.loop = loop;
    Apply();
}

void AudioSource::SetPitch(float pitch) {
    settings_.pitch = pitch;
    Apply();
}

void AudioSource::Play() {
    if (IsPlaying() || !clip_) return;
    Stop();
    voice_ = AudioSystem::Current().Output().Play(clip_, settings_);
}

void AudioSource::Stop() {
    if (voice_ == 0) return;
    if (auto* runtime = Runtime::TryCurrent())
        if (auto* system = runtime->FindService<AudioSystem>()) system->Output().Stop(voice_);
    voice_ = 0;
}

bool AudioSource::IsPlaying() const { return voice_ != 0 && AudioSystem::Current().Output().IsPlaying(voice_); }

void AudioSource::Apply() {
    if (voice_ != 0) AudioSystem::Current().Output().Update(voice_, settings_);
}

std::string AudioSource::Describe() const {
    std::string text = "AudioSource";
    if (clip_) text += " clip=" + clip_->Name();
    if (IsPlaying()) text += " playing";
    return text;
}

} // namespace Engine
