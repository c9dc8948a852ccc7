#pragma once
// The game record: money, cash, recruits and the two star maps. The roster holds the up to 12
// stars on the board by position 0 to 11; the unlocked levels hold, for every level ever
// reached, the first star of that level with the level's training state. Adding the first star
// of a level puts the same star in both maps; the file keeps two separate lists, so after a
// reload they are two equal records.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/DataBase.h"
#include "game/data/BigIntegerText.h"
#include "game/data/Pet.h"
#include "game/data/RosterMap.h"
#include "server/ServerRecords.h"
#include "platform/bigint/BigInteger.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Observable.h"
#include "platform/runtime/Subscription.h"

namespace Star::Data {

class PlayerInfoData : public OFramework::Data::DataRecord<PlayerInfoData> {
public:
    using PetPtr = std::shared_ptr<Pet>;
    using PetMap = RosterMap<std::int32_t, PetPtr>;

    static constexpr std::string_view kClassName = "PlayerInfoData";
    static constexpr std::int32_t kBoardSize = 12;

    std::string DataPath() const override { return "PlayerInfo"; }
    // Unpacks the task mask, the first launch's recruits and the two star maps, builds the
    // observable values and ends with the record saved.
    void OnLoad() override;
    // The start-of-day bookkeeping on the server clock, once per load: the recruits earned while
    // away and, at the first start of a local day, the daily login bit cleared.
    void OnServerTimeKnown();
    // The account as the back end sends it; the rank reward is kept for the rank page.
    void InitServerData(const Server::UserInfo& info, const Server::RankRewardInfo& rewardInfo);

    // The roster, position -> star, in the map's insertion order.
    PetMap& GetPets() { return _petsDic; }
    PetMap& PetsDic() { return _petsDic; }
    const PetMap& PetsDic() const { return _petsDic; }
    // The unlocked levels, level -> record.
    PetMap& UnlockPetsDic() { return _unlockPetsDic; }
    const PetMap& UnlockPetsDic() const { return _unlockPetsDic; }
    // Yesterday's rank and prize from the last user record; absent before one arrived.
    std::optional<Server::RankRewardInfo>& mRankRewardInfo() { return _rankRewardInfo; }

    // Puts the star at its position (replacing the star there); the first star of a level also
    // becomes that level's record. Saves.
    void AddPet(PetPtr pet);
    // Takes the star off the board; its level stays unlocked. Does not save by itself.
    void RemovePet(const Pet& pet);
    // The merge of two roster stars of one level whose next level is unlocked: pet1 leaves the
    // board and pet0's position gets a new star of the next level with the level's signed sex.
    void CombinePets(const Pet& pet0, const Pet& pet1);

    // The highest and lowest level on the board: -1 and 2147483647 for an empty board.
    std::int32_t GetMaxPetLevel() const;
    std::int32_t GetMinPetLevel() const;
    // Whether the level was ever reached.
    bool IsExistedLevelPet(std::int32_t lv) const;
    // The sex signed for the level; eNull (logged) when it was never reached.
    ePetSex GetPetSex(std::int32_t lv) const;

    // Roster star by position; a missing star or an equal value changes nothing.
    void UpdatePetTrainLv(std::int32_t pos, std::int32_t lv);
    void UpdatePetState(std::int32_t pos, Pet::eBusyState state);
    // Unlocked-level record by level; a missing record or an equal value changes nothing.
    void UpdatePetRewardState(std::int32_t level, bool has);
    void UpdatePetProfitSpeed(std::int32_t level, std::int32_t speed);
    void UpdatePetProfitNum(std::int32_t level, const Engine::BigInteger& num);
    void UpdatePetFansNum(std::int32_t level, std::int32_t num);

    // Every one but Uid writes its changes back and saves the record.
    Engine::ObservableValue<std::int32_t>& Uid() { return uid_; }
    Engine::ObservableValue<Engine::BigInteger>& Money() { return money_; }
    // Cash in fen, as the back end last answered it.
    Engine::ObservableValue<std::int32_t>& Cash() { return cash_; }
    Engine::ObservableValue<std::int32_t>& AccountType() { return accountType_; }
    Engine::ObservableValue<std::string>& Name() { return name_; }
    Engine::ObservableValue<std::string>& Avatar() { return avatar_; }
    Engine::ObservableValue<std::int32_t>& RecruitNum() { return recruitNum_; }
    Engine::ObservableValue<std::int32_t>& RecruitMaxNum() { return recruitMaxNum_; }
    Engine::ObservableValue<std::int32_t>& FreeActivityNum() { return freeActivityNum_; }

    // First-day analytics counters (merges, training steps, investments, films) and the highest
    // level a merge reached. Their owners change them and save.
    std::int32_t totalCombineCount = 0;
    std::int32_t totalTrainCount = 0;
    std::int32_t totalInvestCount = 0;
    std::int32_t totalEconomyCount = 0;
    std::int32_t levelReach = 0;

    STAR_JSON_FIELDS(PlayerInfoData, totalCombineCount, totalTrainCount, totalInvestCount, totalEconomyCount,
                     levelReach, _uid, _inited, _money, _cash, _accountType, _name, _avatar, _recruitNum,
                     _recruitMaxNum, _freeActivityNum, _petsList, _unlockPetsList)

protected:
    // Every save writes the two maps as they are now: a removed star, or a record whose fields
    // training changed directly, reaches the file with the next save of any kind.
    Engine::Json WriteFields() const override;

private:
    Pet* GetPet(std::int32_t petPos) const;
    Pet* GetUnlockPet(std::int32_t level) const;
    // Saves the roster (with the whole record).
    void UpdateAndSavePetsInfo();
    void RefreshPetLists() const;
    void PackPetsData();
    void RebuildLevelRecords();
    ePetSex NearestSignedSex(std::int32_t lv, const std::vector<std::int32_t>& guessed) const;
    void PackOtherData();
    void BindValues();
    // Sets a field of a star through `field` and saves the roster when it changed.
    template <class T, class Get, class Set>
    void UpdateField(Pet* pet, const T& value, Get get, Set set);

    // Stored fields.
    std::int32_t _uid = 0;
    bool _inited = false;
    BigIntegerText _money{"0"};
    std::int32_t _cash = 0;
    std::int32_t _accountType = 0;
    std::string _name;
    std::string _avatar;
    std::int32_t _recruitNum = 0;
    std::int32_t _recruitMaxNum = 20;
    std::int32_t _freeActivityNum = 0;
    // What the file holds of the maps; refreshed from them whenever the record is written.
    mutable std::vector<Pet> _petsList;
    mutable std::vector<Pet> _unlockPetsList;

    std::optional<Server::RankRewardInfo> _rankRewardInfo;
    // What the load found of the last start, for OnServerTimeKnown.
    struct StartOfDay {
        bool firstLaunch = false;
        std::optional<Engine::DateTime> outline;
    };
    std::optional<StartOfDay> startOfDay_;
    PetMap _petsDic;
    PetMap _unlockPetsDic;

    Engine::ObservableValue<std::int32_t> uid_;
    Engine::ObservableValue<Engine::BigInteger> money_;
    Engine::ObservableValue<std::int32_t> cash_;
    Engine::ObservableValue<std::int32_t> accountType_;
    Engine::ObservableValue<std::string> name_;
    Engine::ObservableValue<std::string> avatar_;
    Engine::ObservableValue<std::int32_t> recruitNum_;
    Engine::ObservableValue<std::int32_t> recruitMaxNum_;
    Engine::ObservableValue<std::int32_t> freeActivityNum_;
    std::vector<Engine::Subscription> writeBacks_;
};

} // namespace Star::Data
