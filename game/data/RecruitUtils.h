#pragma once
// The star look-up: the star table indexed once by sex and level ("eMale3", "eFemale12"), so
// that the merge and recruit flows find the star of a level and sex. A framework manager,
// created after the configuration manager.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/core/ManagerBase.h"
#include "framework/core/TypeRegistry.h"
#include "game/cfg/OriginalAttribute.h"
#include "game/data/Pet.h"

namespace Star {

class RecruitUtils : public OFramework::ManagerBase<RecruitUtils> {
public:
    void Initialize() override;

    // The star row of that level and sex; null (logged) when the table has none.
    const ::Game::Cfg::OriginalAttributeEntry* GetCfgItem(std::int32_t _lv, Data::ePetSex _sex) const;
    // A new star as its row describes it: fans, income and payout interval.
    static std::shared_ptr<Data::Pet> CreatePet(const ::Game::Cfg::OriginalAttributeEntry& row);
    // An empty roster asks for its first star: a level-1 star at position 0 (the main page opens
    // the pick-a-star popup).
    static void CheckBeginPoint();

private:
    friend class OFramework::TypeRegistry;
    RecruitUtils() = default;

    // Files every row under its key; a later row with the same key replaces an earlier one.
    void InitRecruitDatas();
    static std::string KeyOf(Data::ePetSex sex, std::int32_t level);

    std::shared_ptr<::Game::Cfg::OriginalAttribute> table_; // keeps the rows alive
    std::map<std::string, const ::Game::Cfg::OriginalAttributeEntry*> _originalAttributes;
};

} // namespace Star
