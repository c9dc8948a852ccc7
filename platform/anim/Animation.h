#pragma once
// Plays animation clips on the node tree of its node, in game time, sampled once per frame in
// the update phase (page open and close clips among them).
//
//     animation->AddClip(clip);          // under the clip's name
//     animation->SetClip(clip);          // the clip Play() plays
//     animation->Play();
//     auto playing = [animation] { return animation->IsPlaying(); };
//     co_await WaitWhile(playing);       // named first: no lambda inside a co_await
//
// A clip that plays once stops after its last frame has been shown; looping and clamped clips
// play until stopped. Play shows the clip's first frame at once and moves it on from the next
// frame. Layout properties: "clip" (a clip path), "clips" (paths), "playAutomatically" (true:
// the clip plays when the component starts).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/ClipBinding.h"
#include "platform/scene/Component.h"

namespace Engine {

class Animation : public Component {
public:
    Animation();

    // Adds a clip under `name` (the clip's own name when empty); a clip of that name is replaced.
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    std::shared_ptr<const AnimationClip> GetClip(std::string_view name) const;
    int GetClipCount() const { return static_cast<int>(clips_.size()); }
    // The clip Play() plays.
    const std::shared_ptr<const AnimationClip>& Clip() const { return clip_; }
    void SetClip(std::shared_ptr<const AnimationClip> clip) { clip_ = std::move(clip); }

    // Plays the clip of that name from its start; false (and logged) when there is none.
    bool Play(std::string_view name);
    // Plays the current clip from its start; false without one.
    bool Play();
    void Stop();
    bool IsPlaying() const { return playing_.has_value(); }
    bool IsPlaying(std::string_view name) const;
    // The playing clip's name, or empty.
    std::string PlayingClipName() const { return playing_ ? playing_->name : std::string(); }
    // Seconds the playing clip has played.
    double Time() const { return playing_ ? playing_->time : 0; }

    bool playAutomatically = true;

    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

protected:
    void Start() override;
    void Update() override;

private:
    struct Playing {
        std::string name;
        std::shared_ptr<ClipBinding> binding; // shared: sampling may start another playback
        double time = 0;
        std::int64_t startFrame = 0;
    };
    void Begin(std::string name, std::shared_ptr<const AnimationClip> clip);

    std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>> clips_;
    std::shared_ptr<const AnimationClip> clip_;
    std::optional<Playing> playing_;
};

} // namespace Engine
