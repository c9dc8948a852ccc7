#include "game/data/Pet.h"

#include "framework/core/ODebug.h"

namespace Star::Data {

std::string_view ToString(ePetSex sex) {
    switch (sex) {
    case ePetSex::eMale: return "eMale";
    case ePetSex::eFemale: return "eFemale";
    case ePetSex::eNull: return "eNull";
    }
    return "eNull";
}

ePetSex PetSexOf(std::int32_t sex) { return sex == 0 ? ePetSex::eMale : ePetSex::eFemale; }

Pet::Pet(std::int32_t id, std::int32_t lv, std::int32_t sex, std::int32_t speed, std::int32_t profit, std::int32_t fans)
    : _petID(id), _level(lv), _sex(PetSexOf(sex)), _profitSpeed(speed), _profitNum(std::to_string(profit)),
      _fansNum(fans) {}

Engine::BigInteger Pet::ProfitNum() const {
    if (_profitNum.empty()) _profitNum = "0";
    Engine::BigInteger value;
    if (!Engine::BigInteger::TryParse(_profitNum, value))
        OFramework::ODebug::LogError("Star {0} has an unreadable income \"{1}\"; it reads as 0", _petID, _profitNum);
    return value;
}

} // namespace Star::Data
