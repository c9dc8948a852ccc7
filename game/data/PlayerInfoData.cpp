#include "game/data/PlayerInfoData.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "framework/cfg/CfgManager.h"
#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/GameUtil.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecordSave.h"
#include "game/data/RecruitUtils.h"
#include "game/data/TaskUtil.h"
#include "game/data/WriteBack.h"

namespace Star::Data {

using OFramework::ODebug;

namespace {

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
        SaveRecord(*this);
    }
    PackOtherData();
    BindValues();
}

void PlayerInfoData::PackOtherData() {
    TaskUtil::InitStateData();
    GameUtil* util = GameUtil::Instance();
    if (!util) return; // the app is quitting: no start-of-day bookkeeping
    // The time away and the day are judged once the server clock is known (OnServerTimeKnown),
    // on the background moment as it is now: a pause before then must not replace it.
    startOfDay_ = StartOfDay{util->IsFirstLogin(), util->OutlineTime()};
    if (startOfDay_->firstLaunch) {
        _recruitNum = _recruitMaxNum;
        util->SetFirstLoginFlag();
    }
}

void PlayerInfoData::OnServerTimeKnown() {
    if (!startOfDay_) return;
    const StartOfDay start = *std::exchange(startOfDay_, std::nullopt);
    if (!start.firstLaunch) {
        const std::int64_t recruits = std::int64_t{recruitNum_.Value()} + GameUtil::GetAddRecruitNumOutline(start.outline);
        recruitNum_ = static_cast<std::int32_t>(std::min<std::int64_t>(recruitMaxNum_.Value(), recruits));
    }
    if (GameUtil::IsFirstLoginDaily(start.outline)) TaskUtil::ResetLoginFlag();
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
    RebuildLevelRecords();
}

// Every level from 1 up to the highest star on the board or record has been reached (levels are
// reached one merge at a time), so each has a record.
// A file that lacks some (written before the records were kept, or damaged) gets them back: the
// first star of the level on the board, else the table's star of that level with the sex signed
// for the nearest level (the lower one on a tie). Without them recruiting would offer nothing.
void PlayerInfoData::RebuildLevelRecords() {
    std::vector<std::int32_t> rebuilt;
    for (const Pet& pet : _petsList) { // in the file's order: the first star of a level wins
        const PetPtr* onBoard = _petsDic.Find(pet.PetPos());
        if (onBoard && **onBoard == pet && _unlockPetsDic.TryAdd(pet.Level(), std::make_shared<Pet>(pet)))
            rebuilt.push_back(pet.Level());
    }
    std::int32_t top = 0;
    for (const auto& [level, record] : _unlockPetsDic) top = std::max(top, level);
    const auto* cfg = OFramework::Cfg::CfgManager::Instance();
    std::vector<std::int32_t> guessed; // levels whose sex is not known, only guessed
    for (std::int32_t lv = 1; lv < top; ++lv) {
        if (_unlockPetsDic.ContainsKey(lv) || !cfg) continue;
        auto table = OFramework::Ossel::GetCfg<Game::Cfg::OriginalAttribute>();
        const Game::Cfg::OriginalAttributeEntry* row = nullptr;
        const ePetSex sex = NearestSignedSex(lv, guessed);
        for (int i = 0; table && !row && i < table->GetEntryCount(); ++i) {
            const auto* entry = table->GetEntryByIndex(i);
            if (entry && entry->level() == lv && PetSexOf(entry->sex()) == sex) row = entry;
        }
        if (!row) continue;
        _unlockPetsDic.Set(lv, RecruitUtils::CreatePet(*row));
        rebuilt.push_back(lv);
        guessed.push_back(lv);
    }
    if (rebuilt.empty()) return;
    std::sort(rebuilt.begin(), rebuilt.end());
    std::string levels;
    for (auto lv : rebuilt) levels += (levels.empty() ? "" : ", ") + std::to_string(lv);
    ODebug::LogWarning("PlayerInfo had no records of the levels {0} reached; rebuilt from the board", levels);
}

ePetSex PlayerInfoData::NearestSignedSex(std::int32_t lv, const std::vector<std::int32_t>& guessed) const {
    ePetSex sex = ePetSex::eMale;
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    for (const auto& [level, record] : _unlockPetsDic) {
        if (std::find(guessed.begin(), guessed.end(), level) != guessed.end()) continue;
        const std::int32_t distance = level < lv ? 2 * (lv - level) - 1 : 2 * (level - lv); // the lower level wins a tie
        if (distance < best) best = distance, sex = record->Sex();
    }
    return sex;
}

void PlayerInfoData::BindValues() {
    writeBacks_.clear();
    uid_ = _uid;
    Engine::BigInteger money; // an empty text reads as 0; the reader let no other text through
    Engine::BigInteger::TryParse(_money.text, money);
    _money.text = money.ToString();
    money_ = money;
    writeBacks_.push_back(WriteBack(money_, *this, [this](const Engine::BigInteger& value) { _money.text = value.ToString(); }));
    writeBacks_.push_back(BindStored(cash_, *this, _cash));
    writeBacks_.push_back(BindStored(accountType_, *this, _accountType));
    writeBacks_.push_back(BindStored(name_, *this, _name));
    writeBacks_.push_back(BindStored(avatar_, *this, _avatar));
    writeBacks_.push_back(BindStored(recruitNum_, *this, _recruitNum));
    writeBacks_.push_back(BindStored(recruitMaxNum_, *this, _recruitMaxNum));
    writeBacks_.push_back(BindStored(freeActivityNum_, *this, _freeActivityNum));
    SaveRecord(*this);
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
        SaveRecord(*this);
        if (IsMergeMilestone(totalCombineCount)) LocalStorage::LogGameEvent("cus_fd_merge_time_" + std::to_string(totalCombineCount));
    }
    if (levelReach < lv) {
        levelReach = lv;
        SaveRecord(*this);
        LocalStorage::LogGameEvent("cus_starlevel_player");
        if (const char* event = LevelReachEvent(levelReach)) LocalStorage::LogGameEvent(event);
    }
}

void PlayerInfoData::UpdateAndSavePetsInfo() { SaveRecord(*this); } // the save writes the maps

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
