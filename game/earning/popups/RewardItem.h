#pragma once
// What a reward popup shows: money, or cash counted in fen (0.01 yuan).
#include <cstdint>
#include <utility>

#include "platform/bigint/BigInteger.h"

namespace Star {

enum class eRewardType : std::int32_t { eMoney = 0, eCash = 1 };

class RewardItem {
public:
    RewardItem() = default;
    RewardItem(eRewardType type, Engine::BigInteger num) : _type(type), _num(std::move(num)) {}

    eRewardType _type = eRewardType::eMoney;
    // Money units for eMoney, fen for eCash.
    Engine::BigInteger _num;
};

} // namespace Star
