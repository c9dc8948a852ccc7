#pragma once
// The daily rank by fans gained that day. Fans arrive through the data push; in development mode
// a deterministic set of simulated rivals per day keeps the list populated. Yesterday's place and
// prize are settled the first time they are asked for, and drawn once.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/Call.h"

namespace Star::Backend::Rank {

struct Rival {
    std::string nickName;
    std::int64_t fans = 0;  // units of 10,000, at the moment asked for
};

// The simulated rivals of a day as they stand at `now` (their fans grow through the day and
// reach their day's total at its end). Empty outside development mode.
std::vector<Rival> RivalsOf(const BackendConfig& config, std::int64_t day, std::int64_t now);

struct Prize {
    std::int64_t ranking = 0;  // 0 = nothing to draw
    std::int64_t rewardCash = 0;
};

// Yesterday's place and prize of the caller while undrawn, else nothing (ranking 0).
Prize YesterdayPrize(const Call& call);

// Records a place and prize for an account and day (the admin's "set-rank"), undrawn.
void SetPrize(Db::Connection& db, std::int64_t uid, std::int64_t day, std::int64_t ranking, std::int64_t rewardCash);

// "/api/user/data/push": {"add_fans": n} adds to today's fans, up to the daily bound.
Reply PushData(const Call& call);
// "/api/rank/today": today's list.
Reply Today(const Call& call);
// "/api/rank/draw_reward": pays yesterday's prize once.
Reply DrawReward(const Call& call);

} // namespace Star::Backend::Rank
