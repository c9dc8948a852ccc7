#pragma once
// What the back end sends about the player in the user record. JSON keys are the field names,
// in declaration order.
#include <cstdint>
#include <string>

#include "platform/json/JsonFields.h"

namespace Star::Server {

struct UserInfo {
    std::string token; // not used by the game: only the login answer sets the token
    std::int32_t uid = 0;
    std::int32_t account_type = 0; // 2: bound to WeChat
    std::string nick_name;
    std::string avatar; // address of the avatar picture
    std::int32_t first_login = 0; // Unix seconds
    std::int32_t play_days = 0;
    bool operator==(const UserInfo&) const = default;
    STAR_JSON_FIELDS(UserInfo, token, uid, account_type, nick_name, avatar, first_login, play_days)
};

// The player's place in yesterday's daily rank and its prize.
struct RankRewardInfo {
    std::int32_t ranking = 0; // 1 = first
    std::int32_t reward_cash = 0; // fen
    bool operator==(const RankRewardInfo&) const = default;
    STAR_JSON_FIELDS(RankRewardInfo, ranking, reward_cash)
};

} // namespace Star::Server
