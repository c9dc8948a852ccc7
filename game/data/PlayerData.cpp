/*
 * Keeps the account values both as stored fields and as observables. OnLoad ties the two together
 * with BindStored, after which InitServerData only assigns observables and the bindings write the
 * bound ones to their fields and save.
 */
#include "game/data/PlayerData.h"

#include "framework/core/ODebug.h"
#include "game/data/RecordSave.h"
#include "game/data/WriteBack.h"

namespace Star::Data {

void PlayerData::OnLoad() {
    DataRecord::OnLoad();
    // The flag is stored with the coins, so the 20000 are granted once and a later load leaves a
    // balance of 0 alone.
    if (!_inited) {
        _coin = 20000.0;
        _inited = true;
        SaveRecord(*this);
    }

    // Old bindings go first, so a repeated load does not leave two on one value.
    writeBacks_.clear();
    uid_ = _uid;
    writeBacks_.push_back(BindStored(coin_, *this, _coin));
    writeBacks_.push_back(BindStored(cash_, *this, _cash));
    writeBacks_.push_back(BindStored(accountType_, *this, _accountType));
    writeBacks_.push_back(BindStored(nickName_, *this, _nickName));
    writeBacks_.push_back(BindStored(avatar_, *this, _avatar));
    writeBacks_.push_back(BindStored(playDays_, *this, _playDays));
    writeBacks_.push_back(BindStored(firstLoginTime_, *this, _firstLoginTime));
    writeBacks_.push_back(BindStored(isPrivacyAgree_, *this, _isPrivacyAgree));
    SaveRecord(*this);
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
