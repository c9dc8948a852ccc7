/*
 * Loads five player records and holds each one twice, in a map keyed by path and in a typed
 * pointer to the same object, so SaveAll writes through the map what callers changed through the
 * accessors. Initialize ends by starting a task that waits for the server clock and then runs the
 * day's rules on the game and economy records. The static helpers read the loaded records, so
 * Initialize has to come first.
 */
#include "game/data/LocalStorage.h"

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "framework/core/TimeUtil.h"
#include "game/data/GameClock.h"
#include "game/data/ServerPlayerRecords.h"
#include "sdk/bridge/EventBridge.h"
#include "server/ServerManager.h"

namespace Star::Data {

OSSEL_REGISTER_TYPE(LocalStorage, "Star.Data.LocalStorage");

void LocalStorage::Initialize() {
    _dataDict.clear();
    playerData_ = LoadData<Star::Data::PlayerData>();
    playerInfoData_ = LoadData<Star::Data::PlayerInfoData>();
    investData_ = LoadData<Star::Data::InvestData>();
    economyData_ = LoadData<Star::Data::EconomyData>();
    withdrawData_ = LoadData<Star::Data::WithdrawData>();
    Server::ServerManager::SetPlayerRecords(std::make_shared<ServerPlayerRecords>());
    OFramework::ODebug::Log("LocalStorage初始化结束");
    StartOfDay().Forget(lifetime_);
}

Engine::Task<void> LocalStorage::StartOfDay() {
    co_await Engine::WaitUntil(&GameClock::IsServerTimeKnown, Engine::PlayerLoopTiming::Update, lifetime_.Token());
    playerInfoData_->OnServerTimeKnown();
    economyData_->RefreshDayCount();
}

void LocalStorage::SaveAll() {
    for (auto& [path, data] : Require()._dataDict) SaveRecord(*data);
}

bool LocalStorage::IsFirstDay() {
    const auto* clock = Server::ServerManager::ServerTime();
    if (!clock) return false;
    const auto firstLogin = OFramework::TimeUtil::UnixTimeStampToDateTime(PlayerData().FirstLoginTime().Value());
    // Compares calendar dates, not elapsed time: a first login at 23:50 UTC is no longer today's
    // ten minutes later.
    return firstLogin.Date() == clock->Today();
}

Uid_Cash_starlevelArgs LocalStorage::UidCashStarlevelArgs() {
    auto& player = PlayerData();
    return Uid_Cash_starlevelArgs(player.Uid().Value(), player.Cash().Value(), 0);
}

void LocalStorage::LogGameEvent(const std::string& key) {
    OFramework::Ossel::LogEvent(key, UidCashStarlevelArgs(), OFramework::SdkBridge::EventPlatform::All);
}

} // namespace Star::Data
