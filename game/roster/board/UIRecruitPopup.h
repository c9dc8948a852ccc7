#pragma once
// The recruit popup, in one of two modes: out of recruits (watch a video for ten more) or the
// release of a star that has no partner (keep it, or let it go to free its place).
#include <cstdint>
#include <memory>

#include "framework/pages/PageBase.h"
#include "game/data/Pet.h"
#include "platform/scene/Object.h"

namespace Engine {
class Node;
}

namespace Star {

enum class eRecruitPopType : std::int32_t { eGainRecruitCount = 0, eUnlockPet = 1 };

class UIRecruitPopup : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Recruit/UIRecruitPopup";
    // Recruits a completed video gives, up to the maximum.
    static constexpr std::int32_t kVideoRecruits = 10;

    Engine::WeakRef<Engine::Node> GainCount_tr;
    Engine::WeakRef<Engine::Node> btnGetCount_tr;
    Engine::WeakRef<Engine::Node> UnlockPets_tr;
    Engine::WeakRef<Engine::Node> btnKeep_tr;
    Engine::WeakRef<Engine::Node> btnUnlock_tr;
    Engine::WeakRef<Engine::Node> btnClose_tr;

    eRecruitPopType Mode() const { return mode_; }
    std::int32_t UnlockPetPos() const { return _unlockPetPos; }

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageAwake() override;
    // (eGainRecruitCount) or (eUnlockPet, position[, the star offered]). Without the star, the
    // one at the position when the popup opens is the one offered.
    void OnPageCreate(const OFramework::Arguments& args) override;

private:
    void OnClickKeep();
    void OnClickUnlockPet();
    void OnGetClick();
    static Engine::Task<void> WatchForRecruits(Engine::WeakRef<UIRecruitPopup> popup);
    void ShowUnlockPet();

    eRecruitPopType mode_ = eRecruitPopType::eGainRecruitCount;
    std::int32_t _unlockPetPos = -1;
    std::shared_ptr<Data::Pet> unlockPet_;
};

} // namespace Star
