#pragma once
// The star look-up and the board's merge rule. The star table is indexed once by sex and level
// ("eMale3", "eFemale12"), so that the merge and recruit flows find the star of a level and sex.
// A framework manager, created after the configuration manager and the player records.
//
// Stars waiting to be signed: a merge into a level never reached before takes both stars off
// the board and asks the player to pick the new level's star (the pick-a-star popup) for the
// tapped star's place. Until the pick is signed that place is kept for it: recruits pass it
// by, and the pick is kept in the settings store ("pendingSignKey") so that a game ended
// before the signing asks again at the next start. A kept pick whose place holds a star (the
// signing was saved, or the merge was not) is stale and dropped.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/ManagerBase.h"
#include "framework/core/TypeRegistry.h"
#include "game/cfg/OriginalAttribute.h"
#include "game/data/Pet.h"

namespace Star {

class RecruitUtils : public OFramework::ManagerBase<RecruitUtils> {
public:
    static constexpr const char* kPendingSignKey = "pendingSignKey";

    void Initialize() override;

    // The star row of that level and sex; null (logged) when the table has none.
    const Game::Cfg::OriginalAttributeEntry* GetCfgItem(std::int32_t _lv, Data::ePetSex _sex) const;
    // A new star as its row describes it: fans, income and payout interval.
    static std::shared_ptr<Data::Pet> CreatePet(const Game::Cfg::OriginalAttributeEntry& row);
    // The highest level: half the rows of the star table (a male and a female star a level).
    std::int32_t GetLevelCap() const;

    // Merges the roster star `_pet` with the first other star of its level in the roster's
    // order. When the next level was reached before, the partner leaves the board and `_pet`'s
    // place gets the next level's star (eFreshPets); otherwise both leave the board, their
    // place waits for a signing and the pick-a-star popup is asked for (eFreshPets, then
    // ePopPetSelectUI). False, with nothing changed, when there is no partner, when `_pet` is
    // absent (logged "the data is null !!!") or no longer on the board, or when the table has
    // no stars of the next level.
    bool CombinePets(const Data::Pet* _pet);
    // The star the merge of `pet` would take: the first roster star of its level that is not
    // `pet` itself; null when there is none.
    std::shared_ptr<Data::Pet> FindPartner(const Data::Pet& pet) const;
    // At the start of the main page: asks again for every pick still waiting (a pick of a level
    // chosen meanwhile gets that level's star at once), or, on an empty board, for a level-1
    // star at place 0.
    static void CheckBeginPoint();
    // A recruit: `pet` goes to `pos` and one recruit is spent, in one save.
    void PlaceRecruit(std::shared_ptr<Data::Pet> pet, std::int32_t pos);
    // The lowest place 0 to 11 without a star; -1 when all 12 hold one.
    std::int32_t GetEmptyPosIndex() const;

    // The picks waiting for a signing, oldest first.
    const std::vector<Data::CombineData>& PendingSigns();
    // Whether a pick waits for a signing at the place.
    bool IsWaitingForSign(std::int32_t pos);
    // Keeps the place for a pick of that level; false when the place is off the board or holds
    // a star. A place kept already stays kept for its first pick.
    bool ReserveSign(Data::CombineData data);
    // Keeps the place and asks for the pick-a-star popup.
    void RequestSign(Data::CombineData data);
    // Signs the pick waiting at `pos` with the star of `row` (saved), then gives every other
    // pick of that level the star just signed: the level's sex is chosen once. False, with
    // nothing changed, when no pick waits there (a second popup of the same pick).
    bool SignStar(const Game::Cfg::OriginalAttributeEntry& row, std::int32_t pos);

private:
    friend class OFramework::TypeRegistry;
    RecruitUtils() = default;

    // Files every row under its key; a later row with the same key replaces an earlier one.
    void InitRecruitDatas();
    static std::string KeyOf(Data::ePetSex sex, std::int32_t level);

    // Reads the kept picks once, dropping the stale ones; writes them back when that changed.
    void LoadPendingSigns();
    void DropStalePendingSigns();
    void StorePendingSigns() const;
    void ErasePendingSign(std::int32_t pos);

    std::shared_ptr<Game::Cfg::OriginalAttribute> table_; // keeps the rows alive
    std::map<std::string, const Game::Cfg::OriginalAttributeEntry*> _originalAttributes;
    std::optional<std::vector<Data::CombineData>> pendingSigns_;
};

} // namespace Star
