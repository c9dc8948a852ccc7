#pragma once
// What the server client changes in the player's records, over LocalStorage's records.
// LocalStorage hands it to ServerManager when it has loaded them.
#include "server/ServerPlayerRecords.h"

namespace Star::Data {

class ServerPlayerRecords final : public Server::IServerPlayerRecords {
public:
    void PlayerInfoInitServerData(const Server::UserInfo& info, const Server::RankRewardInfo& rewardInfo) override;
    void PlayerInitServerData(const Server::UserInfo& info) override;
    std::string NickName() const override;
    void SetAvatar(const std::string& avatar) override;
    void SetNickName(const std::string& nickName) override;
    void SetAccountType(std::int32_t accountType) override;
    void SetCash(std::int32_t cash) override;
};

} // namespace Star::Data
