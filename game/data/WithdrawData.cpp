/*
 * Counts consecutive days of activation against the server's clock. OnLoad ties the observable
 * time to its stored field, OnServerTimeOK then checks the streak and builds today's flag, and
 * only after that can Active record a day.
 */
#include "game/data/WithdrawData.h"

#include "framework/core/ODebug.h"
#include "framework/core/TimeUtil.h"
#include "game/data/RecordSave.h"
#include "game/data/WriteBack.h"
#include "platform/runtime/Format.h"
#include "server/ServerManager.h"

namespace Star::Data {
namespace {

Engine::DateTime UtcDateOf(std::int32_t unixSeconds) {
    return OFramework::TimeUtil::UnixTimeStampToDateTime(unixSeconds).Date();
}

} // namespace

void WithdrawData::OnLoad() {
    DataRecord::OnLoad();
    // The old binding goes first; otherwise the assignment inside BindStored could reach it and
    // save the record in the middle of a load.
    writeBack_.Dispose();
    writeBack_ = BindStored(lastActiveTime_, *this, _lastActiveTime);
}

void WithdrawData::OnServerTimeOK() {
    const auto* clock = Server::ServerManager::ServerTime();
    if (!clock) {
        OFramework::ODebug::LogError("WithdrawData.OnServerTimeOK: the server clock is not synchronised");
        return;
    }
    const Engine::DateTime today = clock->Today();
    const Engine::DateTime last = UtcDateOf(_lastActiveTime);
    // With a last activation on the 10th the streak survives a start on the 10th or 11th and falls
    // to 0 on the 12th. A stored time of 0 is a day in 1970, so it resets too.
    if (last != today.AddDays(-1) && last != today) {
        _continuousActiveDayCount = 0;
        SaveRecord(*this);
    }
    isActivedToday_.emplace(lastActiveTime_.AsObservable().Select([](const std::int32_t& time) {
        const auto* now = Server::ServerManager::ServerTime();
        return now && UtcDateOf(time) == now->Today();
    }));
}

void WithdrawData::Active() {
    const auto* clock = Server::ServerManager::ServerTime();
    if (!isActivedToday_ || !clock) {
        OFramework::ODebug::LogError("WithdrawData.Active before the server time is known: nothing recorded");
        return;
    }
    if (isActivedToday_->Value()) return;
    // The count is raised before the time is assigned, because that assignment already saves the
    // record through the write-back and would otherwise store the new day with the old count.
    ++_continuousActiveDayCount;
    lastActiveTime_ = static_cast<std::int32_t>(clock->NowStamp());
    SaveRecord(*this);
}

std::string WithdrawData::ContinuousActiveDayCountText() const {
    return Engine::Format("{0}/365", _continuousActiveDayCount);
}

} // namespace Star::Data
