#pragma once
// One star: a roster star on the board (keyed by its position) or the unlocked-level record of
// the first star of a level (keyed by level), which carries the level's training state.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/data/BigIntegerText.h"
#include "platform/bigint/BigInteger.h"
#include "platform/json/JsonFields.h"

namespace Star::Data {

// eNull: no such star, the answer of look-ups that fail.
enum class ePetSex : std::int32_t { eMale = 0, eFemale = 1, eNull = 2 };

// The member's name, as the star table index and the log lines spell it ("eFemale").
std::string_view ToString(ePetSex sex);
// A table's sex column: 0 is male, any other value female.
ePetSex PetSexOf(std::int32_t sex);

class Pet {
public:
    enum class eBusyState : std::int32_t { eFree = 0, eBusy = 1 };

    Pet() = default;
    // A star as built from its table row: fans, income and payout interval of the row.
    Pet(std::int32_t id, std::int32_t lv, std::int32_t sex, std::int32_t speed, std::int32_t profit, std::int32_t fans);

    std::int32_t PetID() const { return _petID; }
    void SetPetID(std::int32_t value) { _petID = value; }
    std::int32_t Level() const { return _level; }
    void SetLevel(std::int32_t value) { _level = value; }
    ePetSex Sex() const { return _sex; }
    void SetSex(ePetSex value) { _sex = value; }
    // Seconds between payouts: 1 or less pays every second.
    std::int32_t ProfitSpeed() const { return _profitSpeed; }
    void SetProfitSpeed(std::int32_t value) { _profitSpeed = value; }
    // Money per payout. An empty text reads (and is kept) as "0".
    Engine::BigInteger ProfitNum() const;
    void SetProfitNum(const Engine::BigInteger& value) { _profitNum.text = value.ToString(); }
    // Fans in units of ten thousand.
    std::int32_t FansNum() const { return _fansNum; }
    void SetFansNum(std::int32_t value) { _fansNum = value; }
    std::int32_t PetPos() const { return _petPos; }
    void SetPetPos(std::int32_t value) { _petPos = value; }
    bool HasReward() const { return _hasReward; }
    void SetHasReward(bool value) { _hasReward = value; }
    std::int32_t TrainLv() const { return _trainLv; }
    void SetTrainLv(std::int32_t value) { _trainLv = value; }
    eBusyState State() const { return _state; }
    void SetState(eBusyState value) { _state = value; }

    bool operator==(const Pet&) const = default;

    STAR_JSON_FIELDS(Pet, _petID, _level, _sex, _profitSpeed, _profitNum, _fansNum, _petPos, _hasReward, _trainLv,
                     _state)

private:
    std::int32_t _petID = 0;
    std::int32_t _level = 0;
    ePetSex _sex = ePetSex::eMale;
    std::int32_t _profitSpeed = 0;
    mutable BigIntegerText _profitNum; // ProfitNum keeps an empty text as "0"
    std::int32_t _fansNum = 0;
    std::int32_t _petPos = 0;
    bool _hasReward = false;
    std::int32_t _trainLv = 0;
    eBusyState _state = eBusyState::eFree;
};

// What the pick-a-star message carries: the level of the star to pick and where it goes.
struct CombineData {
    std::int32_t _level = 0;
    std::int32_t _pos = 0;
};

} // namespace Star::Data
