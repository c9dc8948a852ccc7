/*
 * Plays audio clips through SDL_mixer, giving each sounding clip a channel and the caller a voice
 * number for it. Play gets a decoded or resampled chunk from ChunkFor, takes an idle channel from
 * FreeChannel and records the pair in both voices_ and channelVoice_. Later calls on a voice go
 * through ChannelOf, which accepts it only while both tables agree, so an old number cannot touch
 * a newer sound on the same channel. Decoded chunks stay cached until the output is destroyed.
 */
#include "platform/sdl/MixerAudioOutput.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/Asset.h"
#include "platform/runtime/Log.h"

namespace Engine {
namespace {
constexpr int kFirstChannels = 16;

// Gain is clamped to 0..1 before scaling, so 0.5 gives 64 of 128 and a gain of 3 still gives 128.
int MixerVolume(float gain) { return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME)); }

// Pitch is rounded to thousandths, so 1.2501 and 1.2504 share the copy under "@1250".
std::string PitchKey(const std::string& file, float pitch) {
    return file + '@' + std::to_string(std::lround(pitch * 1000));
}
} // namespace

std::unique_ptr<MixerAudioOutput> MixerAudioOutput::Open() {
    Mix_Init(MIX_INIT_OGG | MIX_INIT_OPUS);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_S16SYS, 2, 1024) != 0) {
        Debug::LogWarning(std::string("No sound: the audio device does not open: ") + Mix_GetError());
        return nullptr;
    }
    std::unique_ptr<MixerAudioOutput> output(new MixerAudioOutput());
    // One slot for each channel the mixer really granted. The value 0 marks a channel without an
    // owner, which is why voice numbers start at 1.
    output->channelVoice_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
    return output;
}

MixerAudioOutput::~MixerAudioOutput() {
    Mix_HaltChannel(-1);
    // For a resampled copy this frees only the mixer's header; the samples belong to the Chunk and
    // go with chunks_ after this body, once the device is closed.
    for (auto& [key, chunk] : chunks_) Mix_FreeChunk(chunk->chunk);
    Mix_CloseAudio();
}

bool MixerAudioOutput::LoadAudioData(const AudioClip& clip) { return ChunkFor(clip, 1) != nullptr; }

// Finds or decodes the file's plain chunk first, then derives the pitched copy from it. The result
// stays owned by chunks_ and is null only when the file cannot be decoded.
Mix_Chunk* MixerAudioOutput::ChunkFor(const AudioClip& clip, float pitch) {
    const std::string& file = clip.FilePath();
    // A file that failed once is not tried again, so its warning is logged once and not at each
    // play.
    if (unreadable_.count(file)) return nullptr;
    auto it = chunks_.find(file);
    if (it == chunks_.end()) {
        Mix_Chunk* decoded = Mix_LoadWAV(file.c_str());
        if (!decoded) {
            Debug::LogWarning("Audio clip " + clip.Path() + " cannot be decoded: " + Mix_GetError());
            unreadable_[file] = true;
            return nullptr;
        }
        it = chunks_.emplace(file, std::make_unique<Chunk>(Chunk{decoded, {}})).first;
    }
    if (std::fabs(pitch - 1) < 0.001f || pitch <= 0) return it->second->chunk;

    std::string key = PitchKey(file, pitch);
    if (auto found = chunks_.find(key); found != chunks_.end()) return found->second->chunk;
    // Linear resampling of the 16-bit frames: a higher pitch is a shorter, faster copy.
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    const Mix_Chunk& source = *it->second->chunk;
    // A frame is one sample for every channel: 4 bytes in 16-bit stereo, so 176400 bytes hold
    // 44100 frames.
    size_t frameBytes = sizeof(Sint16) * static_cast<size_t>(std::max(channels, 1));
    size_t frames = source.alen / frameBytes;
    // 44100 frames become 29400 at pitch 1.5 and 88200 at pitch 0.5.
    size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
    auto copy = std::make_unique<Chunk>();
    copy->samples.resize(outFrames * frameBytes);
    auto* in = reinterpret_cast<const Sint16*>(source.abuf);
    auto* out = reinterpret_cast<Sint16*>(copy->samples.data());
    for (size_t f = 0; f < outFrames; ++f) {
        double at = static_cast<double>(f) * pitch;
        // Output frame 3 at pitch 1.5 reads position 4.5, halfway between source frames 4 and 5.
        // Both indexes stop at the last frame, so the end of a slowed copy does not read past the
        // source.
        size_t a = std::min(static_cast<size_t>(at), frames - 1), b = std::min(a + 1, frames - 1);
        double t = at - static_cast<double>(a);
        for (int c = 0; c < channels; ++c)
            out[f * channels + c] = static_cast<Sint16>(in[a * channels + c] * (1 - t) + in[b * channels + c] * t);
    }
    // The chunk points into copy->samples without copying them, so that vector must not be resized
    // while the chunk lives. Moving the unique_ptr into the map leaves the buffer where it is.
    copy->chunk = Mix_QuickLoad_RAW(copy->samples.data(), static_cast<Uint32>(copy->samples.size()));
    if (!copy->chunk) return it->second->chunk;
    return chunks_.emplace(key, std::move(copy)).first->second->chunk;
}

// Takes the lowest idle channel and doubles the pool when all are busy: with 16 playing it asks
// for 32 and returns channel 16, the first new one. Yields -1 when the mixer grants no more.
int MixerAudioOutput::FreeChannel() {
    for (size_t c = 0; c < channelVoice_.size(); ++c)
        if (!Mix_Playing(static_cast<int>(c))) return static_cast<int>(c);
    size_t count = channelVoice_.size();
    channelVoice_.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(count * 2))), 0);
    return channelVoice_.size() > count ? static_cast<int>(count) : -1;
}

IAudioOutput::Voice MixerAudioOutput::Play(const AudioClip& clip, bool loop, float gain, float pitch) {
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (!chunk) return 0;
    // Forgets voices whose channel has passed to a newer voice or was released, which keeps
    // voices_ from growing with each sound played.
    std::erase_if(voices_, [this](const auto& entry) { return channelVoice_[static_cast<size_t>(entry.second)] != entry.first; });
    int channel = FreeChannel();
    if (channel < 0) return 0;
    // The volume is set before the channel starts, so no sample sounds at another volume.
    Mix_Volume(channel, MixerVolume(gain));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Debug::LogWarning(std::string("Audio clip ") + clip.Path() + " does not play: " + Mix_GetError());
        return 0;
    }
    Voice voice = next_++;
    voices_[voice] = channel;
    // Overwriting the slot is what ends the previous owner's claim on the channel.
    channelVoice_[static_cast<size_t>(channel)] = voice;
    return voice;
}

// If voice 5 ended on channel 2 and voice 9 took it over, voices_ may still map 5 to 2, but
// channelVoice_[2] holds 9, so voice 5 yields -1.
int MixerAudioOutput::ChannelOf(Voice voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end() || channelVoice_[static_cast<size_t>(it->second)] != voice) return -1;
    return it->second;
}

void MixerAudioOutput::SetGain(Voice voice, float gain) {
    if (int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixerVolume(gain));
}

void MixerAudioOutput::Stop(Voice voice) {
    int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelVoice_[static_cast<size_t>(channel)] = 0;
    voices_.erase(voice);
}

// A voice keeps its channel after the sound runs out, until another voice takes it, so ownership
// alone does not prove that it still sounds.
bool MixerAudioOutput::IsPlaying(Voice voice) const {
    int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel);
}

int MixerAudioOutput::ChannelVolume(Voice voice) const {
    int channel = ChannelOf(voice);
    // A volume of -1 makes Mix_Volume report the current value without changing it.
    return channel >= 0 ? Mix_Volume(channel, -1) : -1;
}

} // namespace Engine
