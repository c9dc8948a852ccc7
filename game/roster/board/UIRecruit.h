#pragma once
// The recruit tab: the board of 12 places and the recruit button, which shows the next star
// and the recruits left ("19/20"). A recruit puts the next star on the first free place; a tap
// on a star merges it (StarItem); recruits come back one a minute while the game runs. The
// board always shows the roster as it is saved: a change redraws it at once, and the drops,
// merges and pops only animate pictures on top of that.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/pages/PageBase.h"
#include "game/data/Pet.h"
#include "game/roster/IMsg.h"
#include "game/roster/ISwitchable.h"
#include "platform/scene/Object.h"

namespace Engine {
class Node;
class RichText;
class SkeletonGraphic;
} // namespace Engine

namespace Star {

class StarItem;

class UIRecruit : public OFramework::Page::PageBase, public IMsg, public ISwitchable {
public:
    static constexpr const char* PATH = "Recruit/UIRecruit";
    // How many levels below the best star a recruit comes: 8, 9 or 10 (50 %, 30 %, 20 %).
    static constexpr std::int32_t _ReduceRate1 = 8;
    static constexpr std::int32_t _ReduceRate2 = 9;
    static constexpr std::int32_t _ReduceRate3 = 10;
    // Recruits come back one per interval of the "default" timer.
    static constexpr float kRecruitSeconds = 60;
    // A merged star's partner flies onto it for this long before the new star pops up.
    static constexpr float kFlySeconds = 0.22f;

    Engine::WeakRef<Engine::Node> btnRecruit_tr;
    Engine::WeakRef<Engine::RichText> labelLv_txtpro;
    Engine::WeakRef<Engine::RichText> labelSur_txtpro;
    Engine::WeakRef<Engine::Node> Content_tr;

    bool HandleMsg(eMsg ms, const std::any& extra) override;
    void OnPageSwitch(bool isOn) override;
    void Deserialize(const Engine::Json& properties) override;

    // The star the recruit button offers; null when none can be offered.
    const std::shared_ptr<Data::Pet>& NextPet() const { return _nextPet; }
    // The board's places, by position.
    const std::vector<Engine::WeakRef<StarItem>>& Places() const { return _petlst; }
    // Whether the board has shown every saved star since the page started.
    bool IsFilled() const { return filled_; }

    // A slot's merge is under way at `index`: the stars that leave the board meanwhile fly to it.
    void BeginMerge(std::int32_t index) { mergeTarget_ = index; }
    void EndMerge() { mergeTarget_ = -1; }

    // A star of a level from 1 to the best level on the board minus 8, 9 or 10 (50 %, 30 %,
    // 20 %), with the sex signed for that level; null when that level was never reached.
    static std::shared_ptr<Data::Pet> GetNextPet();

protected:
    void OnPageAwake() override;
    void OnPageStart() override;
    void OnPageClose() override;

private:
    void PackStruct();
    void ApplyDrawingOrder();
    Engine::Task<void> InitData();
    void OnClickRecruit();
    Engine::Task<void> GainRecruits();
    // Puts the star on the first free place and spends a recruit (one save); false, logged, when
    // no place is free. By value: placing the star redraws the board, which chooses the next star anew.
    bool DoRecruit(std::shared_ptr<Data::Pet> pet);
    void FreshRecruitBtnInfo(const std::shared_ptr<Data::Pet>& pet);
    void FreshRecruitCount();
    void FreshImgSpin(const std::string& path);
    void InitTimer();
    void RefreshAllPets();
    void FreshGuide();
    // A ghost of the picture in `from` that flies to `to` (or stays, when `to` is null) and fades.
    void PlayGhost(const StarItem& from, const StarItem* to, bool shrink);
    void PressRecruit(bool down);

    Engine::WeakRef<Engine::SkeletonGraphic> _nextPetImg;
    std::shared_ptr<Data::Pet> _nextPet;
    std::vector<Engine::WeakRef<StarItem>> _petlst;
    std::string _curBtnSpinName;
    Engine::WeakRef<Engine::Node> fx_;
    std::int32_t mergeTarget_ = -1;
    bool filled_ = false;
};

} // namespace Star
