#pragma once
// What a film row asks of the film tab.
#include <cstdint>

namespace Star {

// What a click of a row's complete button asks for: the interstitial first (the film still
// shoots), or the payout (the film is finished).
enum class ShootAction : std::int32_t { WatchAd = 0, Complete = 1 };

class IEconomyItemAction {
public:
    virtual ~IEconomyItemAction() = default;
    // `index` is the film's row, `pos` a star slot 0 to 3.
    virtual void StartShoot(int index) = 0;
    virtual void StarPosClick(int index, int pos, bool isAdd) = 0;
    virtual void CompleteClick(int index, ShootAction action) = 0;
};

} // namespace Star
