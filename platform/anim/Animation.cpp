/*
 * Plays one clip at a time on the component's node tree. Both Play overloads end in Begin, which
 * makes a fresh ClipBinding, puts it in playing_ and shows time 0; Update then adds the frame
 * time, samples the binding and drops playing_ once the clip reports itself finished. Play by name
 * searches clips_, while Play without a name uses clip_, which SetClip does not add to that list.
 */
#include "platform/anim/Animation.h"

#include <nlohmann/json.hpp>

#include "platform/anim/AnimAssets.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<Animation>("Animation");
}

Animation::Animation() { WantUpdate(); }

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) return;
    if (name.empty()) name = clip->name;
    for (auto& [existing, held] : clips_) {
        if (existing == name) {
            // A playback already running is not affected: its ClipBinding holds the old clip until
            // it ends or is replaced.
            held = std::move(clip);
            return;
        }
    }
    clips_.emplace_back(std::move(name), std::move(clip));
}

std::shared_ptr<const AnimationClip> Animation::GetClip(std::string_view name) const {
    for (auto& [existing, clip] : clips_)
        if (existing == name) return clip;
    return nullptr;
}

bool Animation::Play(std::string_view name) {
    auto clip = GetClip(name);
    if (!clip) {
        Debug::LogWarning("Animation on " + NodePath(GetNode()) + " has no clip " + std::string(name));
        return false;
    }
    Begin(std::string(name), std::move(clip));
    return true;
}

bool Animation::Play() {
    if (!clip_) return false;
    Begin(clip_->name, clip_);
    return true;
}

void Animation::Stop() { playing_.reset(); }

bool Animation::IsPlaying(std::string_view name) const { return playing_ && playing_->name == name; }

void Animation::Begin(std::string name, std::shared_ptr<const AnimationClip> clip) {
    auto binding = std::make_shared<ClipBinding>(GetNode(), std::move(clip));
    playing_ = Playing{std::move(name), binding, 0, Runtime::Current().Loop().FrameCount()};
    // playing_ is filled in before this first sample, so a property setter that looks at or stops
    // this animation sees the new playback.
    binding->Sample(0);
}

void Animation::Start() {
    // A playback begun before Start is left to run instead of being restarted.
    if (playAutomatically && !playing_) Play();
}

void Animation::Update() {
    if (!playing_) return;
    auto& loop = Runtime::Current().Loop();
    if (loop.FrameCount() == playing_->startFrame) return; // its first frame shows time 0
    playing_->time += loop.DeltaTime();
    const double time = playing_->time;
    // This copy keeps the binding alive through Sample even if a setter resets or replaces
    // playing_.
    auto binding = playing_->binding;
    binding->Sample(time);
    // Sampling may have stopped this playback or started another one.
    if (playing_ && playing_->binding == binding && binding->Clip()->IsFinishedAt(time)) playing_.reset();
}

void Animation::Deserialize(const Json& properties) {
    LayoutProperties in(properties, *this);
    if (const Json* clips = in.Find("clips")) {
        if (!clips->is_array()) in.Reject("clips", *clips, "a list of clip paths");
        else
            for (const auto& path : *clips)
                if (path.is_string()) AddClip(FindLayoutClip(path.get<std::string>()));
                else in.Reject("clips", path, "a clip path");
    }
    if (auto path = in.Text("clip")) {
        clip_ = FindLayoutClip(*path);
        // AddClip ignores null, so a path that yields no clip adds nothing to the list.
        AddClip(clip_);
    }
    in.Read("playAutomatically", playAutomatically);
}

std::string Animation::Describe() const { return playing_ ? "Animation playing " + playing_->name : std::string(); }

} // namespace Engine
