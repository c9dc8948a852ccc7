#pragma once
// What the server client reads and writes in the player's saved records. The player-state
// layer implements it over PlayerData and PlayerInfoData and hands it to ServerManager at
// start-up; the server layer sits below it and so reaches it only through this interface.
#include <cstdint>
#include <string>

#include "server/ServerRecords.h"

namespace Star::Server {

class IServerPlayerRecords {
public:
    virtual ~IServerPlayerRecords() = default;

    // PlayerInfoData.InitServerData(info, rewardInfo), then PlayerData.InitServerData(info).
    virtual void PlayerInfoInitServerData(const UserInfo& info, const RankRewardInfo& rewardInfo) = 0;
    virtual void PlayerInitServerData(const UserInfo& info) = 0;

    // PlayerData.NickName, reported to the native SDK as the user id after login.
    virtual std::string NickName() const = 0;
    // A WeChat binding: PlayerData's Avatar, NickName and AccountType.
    virtual void SetAvatar(const std::string& avatar) = 0;
    virtual void SetNickName(const std::string& nickName) = 0;
    virtual void SetAccountType(std::int32_t accountType) = 0;

    // PlayerInfoData.Cash, set to the balance a withdrawal answers.
    virtual void SetCash(std::int32_t cash) = 0;
};

} // namespace Star::Server
