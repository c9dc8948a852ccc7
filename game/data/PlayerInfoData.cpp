#include "game/data/PlayerInfoData.h"

#include <algorithm>
#include <limits>

#include "framework/core/ODebug.h"
#include "game/data/GameUtil.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/data/TaskUtil.h"
#include "game/data/WriteBack.h"
#include "sdk/bridge/EventBridge.h"

namespace Star::Data {

using OFramework::ODebug;

namespace {

// Analytics of the gameplay: every event goes to all platforms with the player's argument record.
void LogGameEvent(const std::string& key) {
    OFramework::Ossel::LogEvent(key, LocalStorage::UidCashStarlevelArgs(), OFramework::SdkBridge::EventPlatform::All);
}

// The first-day merge counts that are worth an event.
bool IsMergeMilestone(std::int32_t count) {
    static constexpr std::int32_t kMilestones[] = {1, 5, 10, 15, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    return std::find(std::begin(kMilestones), std::end(kMilestones), count) != std::end(kMilestones);
}

// The event of a newly reached merge level, when it has one.
const char* LevelReachEvent(std::int32_t levelReach) {
    switch (levelReach) {
    case 1: return "cus_starlevel3_player";
    case 5: return "cus_starlevel5_player";
    case 10: return "cus_starlevel10_player";
    case 15: return "cus_starlevel20_player";
    case 20: return "cus_starlevel30_player";
    case 30: return "cus_starlevel40_player";
    case 40: return "cus_starlevel50_player";
    default: return nullptr;
    }
}

} // namespace

void PlayerInfoData::OnLoad() {
    DataRecord::OnLoad();
    PackPetsData(); // first: every save writes the maps
    if (!_inited) {
        _inited = true;
        Save();
    }
    PackOtherData();
    BindValues();
}

void PlayerInfoData::PackOtherData() {
    TaskUtil::InitStateData();
    GameUtil* util = GameUtil::Instance();
    if (!util) return; // the app is quitting: no start-of-day bookkeeping
    if (!util->IsFirstLogin()) {
        const std::int64_t recruits = std::int64_t{_recruitNum} + util->GetAddRecruitNumOutline();
        _recruitNum = static_cast<std::int32_t>(std::min<std::int64_t>(_recruitMaxNum, recruits));
    } else {
        _recruitNum = _recruitMaxNum;
        util->SetFirstLoginFlag();
    }
    if (util->IsFirstLoginDaily()) TaskUtil::ResetLoginFlag();
}

void PlayerInfoData::PackPetsData() {
    _petsDic.Clear();
    _unlockPetsDic.Clear();
    for (const Pet& pet : _petsList) {
        // The board has 12 places; a star stored elsewhere cannot be shown or merged.
        if (pet.PetPos() < 0 || pet.PetPos() >= kBoardSize) {
            ODebug::LogWarning("PlayerInfo holds star {0} at position {1}, off the board; it is dropped", pet.PetID(),
                               pet.PetPos());
            continue;
        }
        _petsDic.Set(pet.PetPos(), std::make_shared<Pet>(pet));
    }
    for (const Pet& record : _unlockPetsList) _unlockPetsDic.Set(record.Level(), std::make_shared<Pet>(record));
}

void PlayerInfoData::BindValues() {
    writeBacks_.clear();
    uid_ = _uid;
    Engine::BigInteger money;
    if (!Engine::BigInteger::TryParse(_money, money))
        ODebug::LogError("PlayerInfo holds the money text \"{0}\", which is no number; it reads as 0", _money);
    _money = money.ToString();
    money_ = money;
    writeBacks_.push_back(WriteBack(money_, *this, [this](const Engine::BigInteger& value) { _money = value.ToString(); }));
    writeBacks_.push_back(BindStored(cash_, *this, _cash));
    writeBacks_.push_back(BindStored(accountType_, *this, _accountType));
    writeBacks_.push_back(BindStored(name_, *this, _name));
    writeBacks_.push_back(BindStored(avatar_, *this, _avatar));
    writeBacks_.push_back(BindStored(recruitNum_, *this, _recruitNum));
    writeBacks_.push_back(BindStored(recruitMaxNum_, *this, _recruitMaxNum));
    writeBacks_.push_back(BindStored(freeActivityNum_, *this, _freeActivityNum));
    Save();
}

void PlayerInfoData::InitServerData(const Server::UserInfo& info, const Server::RankRewardInfo& rewardInfo) {
    ODebug::Log("InitServerData----uid{0},PlayDays{1}", info.uid, info.play_days);
    uid_ = info.uid;
    accountType_ = info.account_type;
    avatar_ = info.avatar;
    _rankRewardInfo = rewardInfo;
}

// ---- Roster -----------------------------------------------------------------------------------

void PlayerInfoData::AddPet(PetPtr pet) {
    if (!pet) return;
    _petsDic.Set(pet->PetPos(), pet);
    _unlockPetsDic.TryAdd(pet->Level(), pet);
    UpdateAndSavePetsInfo();
}

void PlayerInfoData::RemovePet(const Pet& pet) { _petsDic.Remove(pet.PetPos()); }

void PlayerInfoData::CombinePets(const Pet& pet0, const Pet& pet1) {
    const std::int32_t lv = pet0.Level() + 1;
    // Looked up before anything changes: without a star of the next level both stars stay.
    const auto* row = RecruitUtils::Require().GetCfgItem(lv, GetPetSex(lv));
    if (!row) return;
    const std::int32_t pos = pet0.PetPos();
    RemovePet(pet1);
    auto merged = RecruitUtils::CreatePet(*row);
    merged->SetPetPos(pos);
    AddPet(merged);

    if (LocalStorage::IsFirstDay()) {
        ++totalCombineCount;
        Save();
        if (IsMergeMilestone(totalCombineCount)) LogGameEvent("cus_fd_merge_time_" + std::to_string(totalCombineCount));
    }
    if (levelReach < lv) {
        levelReach = lv;
        Save();
        LogGameEvent("cus_starlevel_player");
        if (const char* event = LevelReachEvent(levelReach)) LogGameEvent(event);
    }
}

void PlayerInfoData::UpdateAndSavePetsInfo() { Save(); } // the save writes the maps

void PlayerInfoData::RefreshPetLists() const {
    _petsList.clear();
    for (const auto& [pos, pet] : _petsDic) _petsList.push_back(*pet);
    _unlockPetsList.clear();
    for (const auto& [level, record] : _unlockPetsDic) _unlockPetsList.push_back(*record);
}

Engine::Json PlayerInfoData::WriteFields() const {
    RefreshPetLists();
    return DataRecord::WriteFields();
}

std::int32_t PlayerInfoData::GetMaxPetLevel() const {
    std::int32_t best = -1;
    for (const auto& [pos, pet] : _petsDic) best = std::max(best, pet->Level());
    return best;
}

std::int32_t PlayerInfoData::GetMinPetLevel() const {
    std::int32_t least = std::numeric_limits<std::int32_t>::max();
    for (const auto& [pos, pet] : _petsDic) least = std::min(least, pet->Level());
    return least;
}

bool PlayerInfoData::IsExistedLevelPet(std::int32_t lv) const { return _unlockPetsDic.ContainsKey(lv); }

ePetSex PlayerInfoData::GetPetSex(std::int32_t lv) const {
    if (const Pet* record = GetUnlockPet(lv)) return record->Sex();
    ODebug::Log("no value !!!");
    return ePetSex::eNull;
}

Pet* PlayerInfoData::GetPet(std::int32_t petPos) const {
    const PetPtr* pet = _petsDic.Find(petPos);
    return pet ? pet->get() : nullptr;
}

Pet* PlayerInfoData::GetUnlockPet(std::int32_t level) const {
    const PetPtr* record = _unlockPetsDic.Find(level);
    return record ? record->get() : nullptr;
}

template <class T, class Get, class Set>
void PlayerInfoData::UpdateField(Pet* pet, const T& value, Get get, Set set) {
    if (!pet || (pet->*get)() == value) return;
    (pet->*set)(value);
    UpdateAndSavePetsInfo();
}

void PlayerInfoData::UpdatePetTrainLv(std::int32_t pos, std::int32_t lv) {
    UpdateField(GetPet(pos), lv, &Pet::TrainLv, &Pet::SetTrainLv);
}

void PlayerInfoData::UpdatePetState(std::int32_t pos, Pet::eBusyState state) {
    UpdateField(GetPet(pos), state, &Pet::State, &Pet::SetState);
}

void PlayerInfoData::UpdatePetRewardState(std::int32_t level, bool has) {
    UpdateField(GetUnlockPet(level), has, &Pet::HasReward, &Pet::SetHasReward);
}

void PlayerInfoData::UpdatePetProfitSpeed(std::int32_t level, std::int32_t speed) {
    UpdateField(GetUnlockPet(level), speed, &Pet::ProfitSpeed, &Pet::SetProfitSpeed);
}

void PlayerInfoData::UpdatePetProfitNum(std::int32_t level, const Engine::BigInteger& num) {
    UpdateField(GetUnlockPet(level), num, &Pet::ProfitNum, &Pet::SetProfitNum);
}

void PlayerInfoData::UpdatePetFansNum(std::int32_t level, std::int32_t num) {
    UpdateField(GetUnlockPet(level), num, &Pet::FansNum, &Pet::SetFansNum);
}

} // namespace Star::Data
