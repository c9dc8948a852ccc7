#pragma once
// The manager that owns every saved record of the player for the life of the process: it loads
// them at start-up (PlayerData, PlayerInfoData, InvestData, EconomyData, WithdrawData, in that
// order) and keeps them by file name. Other code keeps references and never replaces them.
// The day's rules wait for the server clock (GameClock.h), so that moving the device's clock
// grants nothing; they run in the first frame after the time synchronisation has set it.
#include <map>
#include <memory>
#include <string>

#include "framework/core/ManagerBase.h"
#include "framework/core/Ossel.h"
#include "framework/core/TypeRegistry.h"
#include "framework/data/DataBase.h"
#include "game/data/RecordSave.h"
#include "game/data/EconomyData.h"
#include "game/data/InvestData.h"
#include "game/data/PlayerData.h"
#include "game/data/PlayerInfoData.h"
#include "game/data/Uid_Cash_starlevelArgs.h"
#include "game/data/WithdrawData.h"
#include "platform/runtime/Cancellation.h"
#include "platform/runtime/Task.h"

namespace Star::Data {

class LocalStorage : public OFramework::ManagerBase<LocalStorage> {
public:
    void Initialize() override;

    // The registered record of type T, loaded first when there is none.
    template <class T>
    static std::shared_ptr<T> GetData();
    // Saves the registered record of type T; nothing when there is none.
    template <class T>
    static void SaveData();
    static void SaveAll();

    static Star::Data::PlayerData& PlayerData() { return *Require().playerData_; }
    Star::Data::PlayerInfoData& PlayerInfoData() { return *playerInfoData_; }
    Star::Data::InvestData& InvestData() { return *investData_; }
    Star::Data::EconomyData& EconomyData() { return *economyData_; }
    Star::Data::WithdrawData& WithdrawData() { return *withdrawData_; }

    // Whether the account's first login (UTC date) is the server clock's today; false while the
    // server clock is unknown.
    static bool IsFirstDay();
    // The analytics argument of the gameplay events: uid, PlayerData's cash and star level 0.
    static Uid_Cash_starlevelArgs UidCashStarlevelArgs();
    // Logs a gameplay event to every platform with that argument.
    static void LogGameEvent(const std::string& key);

private:
    friend class OFramework::TypeRegistry;
    LocalStorage() = default;

    // The rules of a new day, once the server clock is known: the recruits earned while away,
    // the daily login bit and the day's shootings.
    Engine::Task<void> StartOfDay();

    template <class T>
    std::shared_ptr<T> LoadData();
    template <class T>
    static std::string DataPathOf() {
        return T().DataPath();
    }

    std::map<std::string, std::shared_ptr<OFramework::Data::DataBase>> _dataDict;
    std::shared_ptr<Star::Data::PlayerData> playerData_;
    std::shared_ptr<Star::Data::PlayerInfoData> playerInfoData_;
    std::shared_ptr<Star::Data::InvestData> investData_;
    std::shared_ptr<Star::Data::EconomyData> economyData_;
    std::shared_ptr<Star::Data::WithdrawData> withdrawData_;
    Engine::Lifetime lifetime_;
};

template <class T>
std::shared_ptr<T> LocalStorage::LoadData() {
    auto data = OFramework::Ossel::LoadData<T>();
    _dataDict[data->DataPath()] = data;
    return data;
}

template <class T>
std::shared_ptr<T> LocalStorage::GetData() {
    auto& storage = Require();
    const std::string path = DataPathOf<T>();
    auto it = storage._dataDict.find(path);
    if (it == storage._dataDict.end()) return storage.LoadData<T>();
    return std::dynamic_pointer_cast<T>(it->second);
}

template <class T>
void LocalStorage::SaveData() {
    auto& dict = Require()._dataDict;
    if (auto it = dict.find(DataPathOf<T>()); it != dict.end()) SaveRecord(*it->second);
}

} // namespace Star::Data
