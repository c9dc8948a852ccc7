#pragma once
// The account record: who the player is on the back end (uid, WeChat binding, names, avatar,
// first login, days played) and the privacy consent. Its coin and cash take part in no game
// rule; the live cash is PlayerInfoData's.
#include <cstdint>
#include <string>

#include "framework/data/DataBase.h"
#include "server/ServerRecords.h"
#include "platform/runtime/Observable.h"
#include "platform/runtime/Subscription.h"

namespace Star::Data {

class PlayerData : public OFramework::Data::DataRecord<PlayerData> {
public:
    static constexpr std::string_view kClassName = "PlayerData";

    std::string DataPath() const override { return "PlayerData"; }
    // The first load gives a new player 20000 coins; every load builds the observable values
    // and ends with the record saved.
    void OnLoad() override;
    // The account as the back end sends it in the user record.
    void InitServerData(const Server::UserInfo& info);

    // Each of these but Uid and IsBindWechat writes its changes back and saves the record.
    Engine::ObservableValue<double>& Coin() { return coin_; }
    Engine::ObservableValue<std::int32_t>& Cash() { return cash_; }
    // Not written back: the stored uid keeps the value the record was created with.
    Engine::ObservableValue<std::int32_t>& Uid() { return uid_; }
    Engine::ObservableValue<std::int32_t>& AccountType() { return accountType_; }
    Engine::ObservableValue<std::string>& NickName() { return nickName_; }
    Engine::ObservableValue<std::string>& Avatar() { return avatar_; }
    // Unix seconds of the account's first login, from the back end.
    Engine::ObservableValue<std::int32_t>& FirstLoginTime() { return firstLoginTime_; }
    Engine::ObservableValue<std::int32_t>& PlayDays() { return playDays_; }
    Engine::ObservableValue<bool>& IsPrivacyAgree() { return isPrivacyAgree_; }
    // True exactly while AccountType is 2 (bound to WeChat).
    const Engine::ReadOnlyObservableValue<bool>& IsBindWechat() const { return isBindWechat_; }

    STAR_JSON_FIELDS(PlayerData, _inited, _coin, _cash, _uid, _accountType, _nickName, _avatar, _firstLoginTime,
                     _playDays, _isPrivacyAgree, offlineTime)

private:
    // Stored fields.
    bool _inited = false;
    double _coin = 0;
    std::int32_t _cash = 0;
    std::int32_t _uid = 0;
    std::int32_t _accountType = 0;
    std::string _nickName;
    std::string _avatar;
    std::int32_t _firstLoginTime = 0;
    std::int32_t _playDays = 0;
    bool _isPrivacyAgree = false;
    std::int32_t offlineTime = 0; // kept in the file; nothing reads or changes it

    Engine::ObservableValue<double> coin_;
    Engine::ObservableValue<std::int32_t> cash_;
    Engine::ObservableValue<std::int32_t> uid_;
    Engine::ObservableValue<std::int32_t> accountType_;
    Engine::ObservableValue<std::string> nickName_;
    Engine::ObservableValue<std::string> avatar_;
    Engine::ObservableValue<std::int32_t> firstLoginTime_;
    Engine::ObservableValue<std::int32_t> playDays_;
    Engine::ObservableValue<bool> isPrivacyAgree_;
    Engine::ReadOnlyObservableValue<bool> isBindWechat_{accountType_.Select([](std::int32_t type) { return type == 2; })};
    std::vector<Engine::Subscription> writeBacks_;
};

} // namespace Star::Data
