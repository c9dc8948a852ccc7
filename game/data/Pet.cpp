/*
 * Builds stars from table values and keeps the payout as decimal text, which is parsed into a big
 * integer on each read.
 */
#include "game/data/Pet.h"

namespace Star::Data {

std::string_view ToString(ePetSex sex) {
    switch (sex) {
    case ePetSex::eMale: return "eMale";
    case ePetSex::eFemale: return "eFemale";
    case ePetSex::eNull: return "eNull";
    }
    // Reached only by a value outside the enum, such as a number cast to it.
    return "eNull";
}

ePetSex PetSexOf(std::int32_t sex) { return sex == 0 ? ePetSex::eMale : ePetSex::eFemale; }

Pet::Pet(std::int32_t id, std::int32_t lv, std::int32_t sex, std::int32_t speed, std::int32_t profit, std::int32_t fans)
    : _petID(id), _level(lv), _sex(PetSexOf(sex)), _profitSpeed(speed), _profitNum{std::to_string(profit)},
      _fansNum(fans) {}

Engine::BigInteger Pet::ProfitNum() const {
    // This const read can change the stored text, so the next save writes "0".
    if (_profitNum.text.empty()) _profitNum.text.assign(1, '0');
    Engine::BigInteger value; // the reader let no other text through
    Engine::BigInteger::TryParse(_profitNum.text, value);
    return value;
}

} // namespace Star::Data
