#pragma once
// One place of the recruit board: the star standing there (animated picture, level badge, the
// glow under its feet) and its release button. A tap on an occupied place merges its star;
// the release button, shown on a star of the lowest level that has no partner, offers to let
// it go. The place always shows what the roster holds; its animations only move the picture.
#include <cstdint>
#include <memory>
#include <string>

#include "game/data/Pet.h"
#include "platform/anim/Tween.h"
#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Object.h"

namespace Engine {
class CanvasGroup;
class Node;
class RichText;
class SkeletonGraphic;
} // namespace Engine

namespace Star {

class UIRecruit;

class StarItem : public Engine::Component {
public:
    static constexpr const char* _effectPath = "Recruit/work/Prafab/star";

    // The place's component on `obj`, added and bound to the place's elements on first use.
    static StarItem* Get(Engine::Node* obj);

    // Binds a tap on the place to the merge and a tap on the release button to the release.
    void InitData(std::int32_t index, UIRecruit* board = nullptr);
    // Shows `pet` here (the picture loads when it is another one) and hides the release button.
    void Show(std::shared_ptr<Data::Pet> pet);
    // Empties the place.
    void Hide();
    bool IsEmpty() const { return _curData == nullptr; }
    const std::shared_ptr<Data::Pet>& CurData() const { return _curData; }
    std::int32_t Index() const { return _index; }
    Engine::SkeletonGraphic* RoleImg() const { return _roleImg.Get(); }
    Engine::Node* BtnFree() const { return _btnFree.Get(); }
    Engine::Node* Effect() const { return _effect.Get(); }

    // A star arriving (recruited or signed) drops in with a bounce.
    void PlayDrop();
    // A merged star pops up after `delay` seconds with a flash.
    void PlayPop(float delay);
    static constexpr float kDropSeconds = 0.45f;
    static constexpr float kPopSeconds = 0.35f;

private:
    void Bind();
    void OnClickCombine();
    void OnClickFree();
    // Shows (loading it the first time) or removes the glow under the star's feet.
    void ShowEffect(bool show);
    Engine::Task<void> LoadEffect();
    void StopMotion();

    Engine::WeakRef<Engine::SkeletonGraphic> _roleImg;
    Engine::WeakRef<Engine::RichText> _labelLv;
    Engine::WeakRef<Engine::Node> lvImg_;
    Engine::WeakRef<Engine::Node> flash_;
    std::shared_ptr<Data::Pet> _curData;
    Engine::WeakRef<Engine::Node> _btnFree;
    std::int32_t _index = -1;
    std::string _curAniResName;
    Engine::WeakRef<Engine::Node> _effect;
    bool effectLoading_ = false;
    Engine::WeakRef<UIRecruit> board_;
    bool bound_ = false;
    Engine::Vector2 roleRest_{};
    Engine::Vector3 roleScale_{1, 1, 1};
    Engine::Tween motion_;
};

} // namespace Star
