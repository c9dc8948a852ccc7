/*
 * Forwards each call to a record looked up anew in LocalStorage, keeping no state of its own.
 * Name, avatar and account type go to PlayerData, cash and the rank reward to PlayerInfoData, and
 * the user record to both.
 */
#include "game/data/ServerPlayerRecords.h"

#include "game/data/LocalStorage.h"

namespace Star::Data {

void ServerPlayerRecords::PlayerInfoInitServerData(const Server::UserInfo& info,
                                                   const Server::RankRewardInfo& rewardInfo) {
    LocalStorage::Require().PlayerInfoData().InitServerData(info, rewardInfo);
}

void ServerPlayerRecords::PlayerInitServerData(const Server::UserInfo& info) {
    LocalStorage::PlayerData().InitServerData(info);
}

// Returns a copy, which later name changes do not reach.
std::string ServerPlayerRecords::NickName() const { return LocalStorage::PlayerData().NickName().Value(); }

void ServerPlayerRecords::SetAvatar(const std::string& avatar) { LocalStorage::PlayerData().Avatar() = avatar; }

void ServerPlayerRecords::SetNickName(const std::string& nickName) { LocalStorage::PlayerData().NickName() = nickName; }

void ServerPlayerRecords::SetAccountType(std::int32_t accountType) {
    LocalStorage::PlayerData().AccountType() = accountType;
}

// Replaces the amount, not adds to it: 500 set over 200 leaves 500.
void ServerPlayerRecords::SetCash(std::int32_t cash) { LocalStorage::Require().PlayerInfoData().Cash() = cash; }

} // namespace Star::Data
