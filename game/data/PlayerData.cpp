#include "game/data/PlayerData.h"

#include "framework/core/ODebug.h"
#include "game/data/WriteBack.h"

namespace Star::Data {

void PlayerData::OnLoad() {
    DataRecord::OnLoad();
    if (!_inited) {
        _coin = 20000.0;
        _inited = true;
        Save();
    }

    writeBacks_.clear();
    coin_ = _coin;
    cash_ = _cash;
    uid_ = _uid;
    accountType_ = _accountType;
    nickName_ = _nickName;
    avatar_ = _avatar;
    playDays_ = _playDays;
    firstLoginTime_ = _firstLoginTime;
    isPrivacyAgree_ = _isPrivacyAgree;

    writeBacks_.push_back(WriteBack(coin_, *this, _coin));
    writeBacks_.push_back(WriteBack(cash_, *this, _cash));
    writeBacks_.push_back(WriteBack(accountType_, *this, _accountType));
    writeBacks_.push_back(WriteBack(nickName_, *this, _nickName));
    writeBacks_.push_back(WriteBack(avatar_, *this, _avatar));
    writeBacks_.push_back(WriteBack(playDays_, *this, _playDays));
    writeBacks_.push_back(WriteBack(firstLoginTime_, *this, _firstLoginTime));
    writeBacks_.push_back(WriteBack(isPrivacyAgree_, *this, _isPrivacyAgree));
    Save();
}

void PlayerData::InitServerData(const Server::UserInfo& info) {
    OFramework::ODebug::Log("InitServerData----uid{0},PlayDays{1}", info.uid, info.play_days);
    uid_ = info.uid;
    accountType_ = info.account_type;
    nickName_ = info.nick_name;
    avatar_ = info.avatar;
    firstLoginTime_ = info.first_login;
    playDays_ = info.play_days;
}

} // namespace Star::Data
