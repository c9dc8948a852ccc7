#pragma once
// The daily rank: today's list as the back end sends it, a row per place.
#include "game/earning/ListPage.h"
#include "game/earning/rank/rankItem.h"

namespace Star {

class UIRank : public ListPage<rankItem> {
public:
    static constexpr const char* PATH = "Rank/UIRank";

protected:
    // A list that cannot be had leaves the page open without rows.
    Engine::Task<void> BuildRows() override;
};

} // namespace Star
