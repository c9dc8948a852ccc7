#pragma once
// The pick-a-star popup: the first time a level is reached, its two stars (male left, female
// right) stand side by side and the player signs one of them for the place the merge emptied.
// The popup has no close button; several can be open at once, stacked, each for its own place.
// A popup whose pick was signed elsewhere (a second popup of it, or a second pick of the same
// level) closes by itself.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/pages/PageBase.h"
#include "game/data/Pet.h"
#include "platform/scene/Object.h"

namespace Engine {
class Node;
class RichText;
class SkeletonGraphic;
} // namespace Engine

namespace Star {

class UIChooseStarPopup : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Recruit/UIChooseStarPopup";
    static constexpr double kSignSkipSeconds = 0.25;

    // The main page's answer to ePopPetSelectUI: opens the popup for the level's male and
    // female stars and the place, without waiting.
    static void Request(const Data::CombineData& data);

    Engine::WeakRef<Engine::Node> leftSignBtn;
    Engine::WeakRef<Engine::Node> rightSignBtn;
    Engine::WeakRef<Engine::SkeletonGraphic> leftSG;
    Engine::WeakRef<Engine::SkeletonGraphic> rightSG;

    // Ends when the page closes, with the row id signed (-1 when none was).
    Engine::Task<std::int32_t> WaitForResult();
    std::int32_t ResultId() const { return *result_; }
    std::int32_t TargetPos() const { return _targetPos; }

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageAwake() override;
    // (male row id, female row id, place).
    void OnPageCreate(const OFramework::Arguments& args) override;
    void OnPageClose() override;
    void Update() override;

private:
    // Shows the row's star in `graphic` with its name, fans and income beside it (the labels of
    // the "left" or "right" card).
    void SetImgSpin(Engine::SkeletonGraphic* graphic, const std::string& side, std::int32_t id);
    // Shows the first guide on both sign buttons while the board is empty; true when it did.
    bool CheckTutorial();
    void OnSignClick(std::int32_t id);

    std::int32_t _leftStarId = 0;
    std::int32_t _rightStarId = 0;
    std::int32_t _targetPos = 0;
    // The row id signed, -1 before; kept beside the page for WaitForResult.
    std::shared_ptr<std::int32_t> result_ = std::make_shared<std::int32_t>(-1);
    bool guided_ = false;
};

} // namespace Star
