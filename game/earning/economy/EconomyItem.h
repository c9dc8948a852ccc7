#pragma once
// One film of the film tab. Idle ("UI1"): its synopsis, the tags it needs (gold when the slotted
// stars cover them), the share covered, four star slots and the start button. Shooting ("UI2"):
// a bar and a countdown that follow the clock each second, and the complete button, which
// asks for an interstitial while the film shoots and pays once it is finished.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/cfg/EconomyCfg.h"
#include "game/data/EconomyData.h"
#include "game/data/Pet.h"
#include "game/earning/economy/FilmTags.h"
#include "game/earning/economy/IEconomyItemAction.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Image;
class Node;
class RichText;
class Slider;
} // namespace Engine

namespace Star {

using FilmEntry = std::shared_ptr<const Game::Cfg::EconomyCfgEntry>;
using PetPtr = std::shared_ptr<Data::Pet>;
inline constexpr int kFilmSlotCount = 4;
// A film's four star slots; an empty slot holds null.
using PetSlots = std::array<PetPtr, kFilmSlotCount>;

// One star slot of a row: the empty picture (tap to add) or the star's picture (tap to remove).
struct PetPosition {
    Engine::WeakRef<Engine::Image> mDefaultImg;
    Engine::WeakRef<Engine::Image> mPetImg;
    // The star's picture when `v`, the empty one otherwise.
    void SetPetVisible(bool v) const;
};

class EconomyItem : public Engine::Component {
public:
    static constexpr double kShootMilliseconds = 600000; // ten minutes

    EconomyItem() { WantUpdate(); }

    // Shows the film at row `index` with its slots (shared with the page).
    void Bind(FilmEntry econCfgEntry, int index, std::shared_ptr<PetSlots> bindPet);

    // The share of the film's tags (each one counted) that `covered` holds, in percent, rounded
    // down; 0 for a film without tags.
    static std::int32_t GetFitValue(const Game::Cfg::EconomyCfgEntry& film, const std::vector<std::string>& covered);
    // Every slot filled and every tag covered.
    bool CanShoot() const;
    // Follows the clock: the countdown and bar while shooting, the complete state once finished.
    void UpdateShootProgress();

    bool IsShootWaitComplete() const { return isShootWaitComplete; }
    IEconomyItemAction* EconomyItemAction = nullptr;
    std::array<Engine::Color, 2> txtLabelsColor = kFilmTagColors;

    void Deserialize(const Engine::Json& properties) override;

protected:
    void Update() override;

private:
    void Init();
    void ShowIdle();
    void ShowCast();
    // The tags the slotted stars carry together.
    std::vector<std::string> CoveredTags() const;
    void OnStartClick();
    void OnCompleteClick();
    void OnSlotClick(int pos, bool isAdd);

    FilmEntry _econCfgEntry;
    std::shared_ptr<PetSlots> _bindPet;
    int _index = -1;
    std::optional<Data::ShootInfo> _shootInfo;
    bool isShootWaitComplete = false;
    float _tmpTotalTime = 0;
    bool _isInit = false;

    std::array<PetPosition, kFilmSlotCount> _positions;
    std::array<TagPlace, kTagPlaceCount> _tags;
    std::array<Engine::WeakRef<Engine::Image>, kFilmSlotCount> _cast; // who shoots, while shooting
    Engine::WeakRef<Engine::Node> _ui1, _ui2;
    Engine::WeakRef<Engine::RichText> _title, _content, _fitProgress, _remainingCount, _shootTime;
    Engine::WeakRef<Engine::Slider> _slider;
    Engine::WeakRef<Engine::Node> _shootDescribe, _complete, _icon, _complete2;
    Engine::WeakRef<Engine::Button> _btnStart, _btnComplete;
};

} // namespace Star
