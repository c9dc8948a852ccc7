#include "game/data/RecruitUtils.h"

#include <algorithm>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecordSave.h"
#include "game/roster/MsgMgr.h"
#include "platform/json/Json.h"
#include "platform/runtime/PlayerPrefs.h"

namespace Star {

using Data::CombineData;
using Data::Pet;
using Game::Cfg::OriginalAttribute;
using Game::Cfg::OriginalAttributeEntry;
using OFramework::ODebug;

OSSEL_REGISTER_TYPE(RecruitUtils, "Star.RecruitUtils");

namespace {

Data::PlayerInfoData* Info() {
    auto* storage = Data::LocalStorage::Instance();
    return storage ? &storage->PlayerInfoData() : nullptr;
}

// The record's changes of one step of the board reach the file in one write, whole or not at all.
template <class Change>
void InOneSave(Data::PlayerInfoData& info, Change&& change) {
    OFramework::Data::SaveBatch batch(info);
    change();
    if (batch.End()) Data::SaveRecord(info);
}

} // namespace

void RecruitUtils::Initialize() {
    InitRecruitDatas();
    pendingSigns_.reset();
    if (Info()) LoadPendingSigns(); // the records are loaded: stale picks go at once
}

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
    ODebug::LogError("no data !!! _sex : " + std::string(Data::ToString(_sex)) + "  level :" + std::to_string(_lv));
    return nullptr;
}

std::shared_ptr<Pet> RecruitUtils::CreatePet(const OriginalAttributeEntry& row) {
    return std::make_shared<Pet>(row.id(), row.level(), row.sex(), row.profitSpeed(), row.profitNum(), row.fansNum());
}

std::int32_t RecruitUtils::GetLevelCap() const { return table_ ? table_->GetEntryCount() / 2 : 0; }

// ---- The merge ---------------------------------------------------------------------------------

std::shared_ptr<Pet> RecruitUtils::FindPartner(const Pet& pet) const {
    auto* info = Info();
    if (!info) return nullptr;
    for (const auto& [pos, other] : info->PetsDic())
        if (other && other.get() != &pet && other->Level() == pet.Level()) return other;
    return nullptr;
}

bool RecruitUtils::CombinePets(const Pet* _pet) {
    if (!_pet) {
        ODebug::LogError("the data is null !!!");
        return false;
    }
    auto* info = Info();
    if (!info) return false;
    // A tap on a place that was emptied meanwhile names a star that is gone: merging it would
    // bring it back.
    const auto* onBoard = info->PetsDic().Find(_pet->PetPos());
    if (!onBoard || onBoard->get() != _pet) {
        ODebug::LogWarning("Merge of a star that is no longer on the board (place {0}) ignored", _pet->PetPos());
        return false;
    }
    std::shared_ptr<Pet> pet = *onBoard;
    std::shared_ptr<Pet> other = FindPartner(*pet);
    if (!other) return false;

    const std::int32_t next = pet->Level() + 1;
    if (info->IsExistedLevelPet(next)) {
        InOneSave(*info, [&] { info->CombinePets(*pet, *other); });
        MsgMgr::Instance()->SendMsg(eMsg::eFreshPets);
        return true;
    }
    // A level reached for the first time: both of its stars must exist, or the pick could
    // never be signed and the two stars would be lost.
    if (!_originalAttributes.contains(KeyOf(Data::ePetSex::eMale, next)) ||
        !_originalAttributes.contains(KeyOf(Data::ePetSex::eFemale, next))) {
        ODebug::LogError("no data !!! level :" + std::to_string(next) + "; the stars stay");
        return false;
    }
    // The pick is kept before the stars leave, so a game ended in between loses nothing.
    const CombineData pick{next, pet->PetPos()};
    LoadPendingSigns();
    pendingSigns_->push_back(pick);
    StorePendingSigns();
    InOneSave(*info, [&] {
        info->RemovePet(*pet);
        info->RemovePet(*other);
        info->Save();
    });
    MsgMgr::Instance()->SendMsg(eMsg::eFreshPets);
    MsgMgr::Instance()->SendMsg(eMsg::ePopPetSelectUI, pick);
    return true;
}

void RecruitUtils::CheckBeginPoint() {
    auto* info = Info();
    if (!info) return;
    RecruitUtils& self = Require();
    const auto waiting = self.PendingSigns(); // a copy: handlers may sign at once
    if (!waiting.empty()) {
        for (const CombineData& pick : waiting) {
            // A game ended while signing the first of two picks of a level: the level's star
            // is chosen already.
            const auto* row = info->IsExistedLevelPet(pick._level) ? self.GetCfgItem(pick._level, info->GetPetSex(pick._level)) : nullptr;
            if (row) self.SignStar(*row, pick._pos);
            else MsgMgr::Instance()->SendMsg(eMsg::ePopPetSelectUI, pick);
        }
        return;
    }
    if (info->PetsDic().Empty()) self.RequestSign(CombineData{1, 0});
}

void RecruitUtils::PlaceRecruit(std::shared_ptr<Pet> pet, std::int32_t pos) {
    auto* info = Info();
    if (!info || !pet) return;
    InOneSave(*info, [&] {
        pet->SetPetPos(pos);
        info->AddPet(pet);
        info->RecruitNum() = info->RecruitNum().Value() - 1;
    });
}

std::int32_t RecruitUtils::GetEmptyPosIndex() const {
    auto* info = Info();
    for (std::int32_t pos = 0; pos < Data::PlayerInfoData::kBoardSize; ++pos)
        if (!info || !info->PetsDic().ContainsKey(pos)) return pos;
    return -1;
}

// ---- Picks waiting for a signing ---------------------------------------------------------------

const std::vector<CombineData>& RecruitUtils::PendingSigns() {
    LoadPendingSigns();
    return *pendingSigns_;
}

bool RecruitUtils::IsWaitingForSign(std::int32_t pos) {
    const auto& waiting = PendingSigns();
    return std::any_of(waiting.begin(), waiting.end(), [pos](const CombineData& pick) { return pick._pos == pos; });
}

bool RecruitUtils::ReserveSign(CombineData data) {
    auto* info = Info();
    if (data._pos < 0 || data._pos >= Data::PlayerInfoData::kBoardSize || (info && info->PetsDic().ContainsKey(data._pos)))
        return false;
    if (IsWaitingForSign(data._pos)) return true;
    pendingSigns_->push_back(data);
    StorePendingSigns();
    return true;
}

void RecruitUtils::RequestSign(CombineData data) {
    if (ReserveSign(data)) MsgMgr::Instance()->SendMsg(eMsg::ePopPetSelectUI, data);
}

bool RecruitUtils::SignStar(const OriginalAttributeEntry& row, std::int32_t pos) {
    auto* info = Info();
    if (!info || !IsWaitingForSign(pos)) return false;
    // Saved before the picks are forgotten: see DropStalePendingSigns.
    InOneSave(*info, [&] {
        auto pet = CreatePet(row);
        pet->SetPetPos(pos);
        info->AddPet(pet);
        ErasePendingSign(pos);
        // Two merges into a new level before the first was signed: the later ones get the star
        // the player has just chosen.
        const auto waiting = *pendingSigns_;
        for (const CombineData& pick : waiting) {
            if (pick._level != row.level()) continue;
            auto same = CreatePet(row);
            same->SetPetPos(pick._pos);
            info->AddPet(same);
            ErasePendingSign(pick._pos);
        }
    });
    StorePendingSigns();
    return true;
}

void RecruitUtils::LoadPendingSigns() {
    if (pendingSigns_) return;
    pendingSigns_.emplace();
    const std::string text = Engine::PlayerPrefs::GetString(kPendingSignKey, "");
    if (text.empty()) return;
    auto json = Engine::ParseJson(text);
    if (!json || !json->is_array()) {
        ODebug::LogError("The stored picks ({0}) cannot be read; they are dropped", text);
        Engine::PlayerPrefs::DeleteKey(kPendingSignKey);
        Engine::PlayerPrefs::Save();
        return;
    }
    for (const auto& item : *json) {
        if (!item.is_object() || !item.value("_level", Engine::Json()).is_number_integer() ||
            !item.value("_pos", Engine::Json()).is_number_integer())
            continue;
        pendingSigns_->push_back(CombineData{item["_level"].get<std::int32_t>(), item["_pos"].get<std::int32_t>()});
    }
    const size_t read = pendingSigns_->size();
    DropStalePendingSigns();
    if (pendingSigns_->size() != read || read != json->size()) StorePendingSigns();
}

// A pick is live while its place is empty: the merge saves the pick before the empty board and
// the signing saves the board before it forgets the pick, so whichever save a game ended
// between, the place tells which one happened.
void RecruitUtils::DropStalePendingSigns() {
    auto* info = Info();
    std::vector<CombineData> live;
    for (const CombineData& pick : *pendingSigns_) {
        const bool onBoard = pick._pos >= 0 && pick._pos < Data::PlayerInfoData::kBoardSize;
        const bool taken = info && info->PetsDic().ContainsKey(pick._pos);
        const bool twice = std::any_of(live.begin(), live.end(), [&](const CombineData& p) { return p._pos == pick._pos; });
        if (onBoard && !taken && !twice && pick._level >= 1) live.push_back(pick);
        else ODebug::Log("The pick of level {0} for place {1} is no longer waiting", pick._level, pick._pos);
    }
    *pendingSigns_ = std::move(live);
}

void RecruitUtils::StorePendingSigns() const {
    if (pendingSigns_->empty()) {
        Engine::PlayerPrefs::DeleteKey(kPendingSignKey);
    } else {
        Engine::Json list = Engine::Json::array();
        for (const CombineData& pick : *pendingSigns_) list.push_back({{"_level", pick._level}, {"_pos", pick._pos}});
        Engine::PlayerPrefs::SetString(kPendingSignKey, Engine::ToJsonText(list, false));
    }
    if (!Engine::PlayerPrefs::Save()) ODebug::LogError("The picks waiting for a signing could not be stored");
}

void RecruitUtils::ErasePendingSign(std::int32_t pos) {
    std::erase_if(*pendingSigns_, [pos](const CombineData& pick) { return pick._pos == pos; });
}

} // namespace Star
