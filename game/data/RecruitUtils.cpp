#include "game/data/RecruitUtils.h"

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/PlayerInfoData.h"
#include "game/roster/MsgMgr.h"

namespace Star {

using Game::Cfg::OriginalAttribute;
using Game::Cfg::OriginalAttributeEntry;

OSSEL_REGISTER_TYPE(RecruitUtils, "Star.RecruitUtils");

void RecruitUtils::Initialize() { InitRecruitDatas(); }

void RecruitUtils::InitRecruitDatas() {
    _originalAttributes.clear();
    table_ = OFramework::Ossel::GetCfg<OriginalAttribute>();
    if (!table_) return; // the configuration manager has logged the missing table
    for (int i = 0; i < table_->GetEntryCount(); ++i)
        if (const OriginalAttributeEntry* row = table_->GetEntryByIndex(i))
            _originalAttributes[KeyOf(Data::PetSexOf(row->sex()), row->level())] = row;
}

std::string RecruitUtils::KeyOf(Data::ePetSex sex, std::int32_t level) {
    return std::string(Data::ToString(sex)) + std::to_string(level);
}

const OriginalAttributeEntry* RecruitUtils::GetCfgItem(std::int32_t _lv, Data::ePetSex _sex) const {
    auto it = _originalAttributes.find(KeyOf(_sex, _lv));
    if (it != _originalAttributes.end()) return it->second;
    OFramework::ODebug::LogError("no data !!! _sex : " + std::string(Data::ToString(_sex)) + "  level :" + std::to_string(_lv));
    return nullptr;
}

std::shared_ptr<Data::Pet> RecruitUtils::CreatePet(const OriginalAttributeEntry& row) {
    return std::make_shared<Data::Pet>(row.id(), row.level(), row.sex(), row.profitSpeed(), row.profitNum(), row.fansNum());
}

void RecruitUtils::CheckBeginPoint() {
    if (!Data::LocalStorage::Require().PlayerInfoData().PetsDic().Empty()) return;
    MsgMgr::Instance()->SendMsg(eMsg::ePopPetSelectUI, Data::CombineData{1, 0});
}

} // namespace Star
