#pragma once
// The cash-out page's sign-in streak: the last activation (server time) and the number of
// consecutive server days with one. The streak is reviewed once, when the server clock is
// known at start-up.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/data/DataBase.h"
#include "platform/runtime/Observable.h"
#include "platform/runtime/Subscription.h"

namespace Star::Data {

class WithdrawData : public OFramework::Data::DataRecord<WithdrawData> {
public:
    static constexpr std::string_view kClassName = "WithdrawData";

    std::string DataPath() const override { return "WithdrawData"; }
    void OnLoad() override;
    // Once the server clock is synchronised: a streak whose last activation is neither today
    // nor yesterday (server dates) starts again from 0; then IsActivedToday is built.
    void OnServerTimeOK();
    // Records today's activation once per server day.
    void Active();

    // Unix seconds (server clock) of the last activation; 0 = never. Changes are stored.
    Engine::ObservableValue<std::int32_t>& LastActiveTime() { return lastActiveTime_; }
    // Whether LastActiveTime falls on the server's today; re-evaluated when LastActiveTime
    // changes. Null until OnServerTimeOK has run.
    const Engine::ReadOnlyObservableValue<bool>* IsActivedToday() const {
        return isActivedToday_ ? &*isActivedToday_ : nullptr;
    }
    std::int32_t ContinuousActiveDayCount() const { return _continuousActiveDayCount; }
    // "7/365".
    std::string ContinuousActiveDayCountText() const;

    STAR_JSON_FIELDS(WithdrawData, _lastActiveTime, _continuousActiveDayCount)

private:
    std::int32_t _lastActiveTime = 0;
    std::int32_t _continuousActiveDayCount = 0;

    Engine::ObservableValue<std::int32_t> lastActiveTime_;
    Engine::Subscription writeBack_;
    std::optional<Engine::ReadOnlyObservableValue<bool>> isActivedToday_;
};

} // namespace Star::Data
