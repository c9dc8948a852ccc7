#pragma once
// The income service, the game's main loop: once a second every unlocked star level is paid its
// income (ProfitNum times the investment multipliers), or, for a level with a payout interval
// of s >= 2 seconds, on the first tick after more than s seconds since its last payout; each
// payout may bring a red packet (3 in 100). It also serves the training tab with the training
// table and the countdowns.
//
// The tick runs on real time while the game is in the foreground and stops while it is paused:
// a long frame pays each whole second it covered once, at that second's own time, and the time
// spent paused pays nothing. Payout times are on the service's own clock (real time, anchored
// to the wall clock when the service starts), so moving the device clock neither pays nor
// stalls a level. A frame's ticks change the player record in memory and write it once, on the
// record writer's background thread; pausing or quitting the game writes the last state.
// Payout times live in memory only: after a launch each slow level waits a full interval again.
#include <cstdint>
#include <map>
#include <memory>

#include "framework/core/PlainSingleton.h"
#include "game/cfg/TrainCfg.h"
#include "game/cfg/TrainCfgInfo.h"
#include "game/data/Pet.h"
#include "platform/bigint/BigInteger.h"
#include "platform/runtime/Cancellation.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/Task.h"

namespace Star {

namespace Data {
class PlayerInfoData;
}

class TrainServer : public OFramework::PlainSingleton<TrainServer> {
public:
    // Starts the service: the multipliers, the training table and the tick. Once; later calls do
    // nothing.
    void Init();
    bool IsInit() const { return _isInit; }

    // The training step of the star `petId` at `fans`; null when the table, the star's ladder or
    // the step is missing.
    std::shared_ptr<const Game::Cfg::TrainCfgInfoEntry> FindTrainCfgEntryByFans(std::int32_t petId,
                                                                                std::int32_t fans) const;
    // The multiplier of a level's payouts: the sum of the investments for every level and for
    // this one, at least 1.
    std::int32_t GetBufferMul(std::int32_t starLevel) const;
    // Time until the level's next payout, 0 when due (milliseconds, and whole seconds).
    std::int32_t GetCountDownMilliseconds(const Data::Pet& pet);
    std::int32_t GetCountDown(const Data::Pet& pet);
    // Now on the service's clock, in milliseconds since 1970-01-01 UTC.
    double GetCurrentTimeStamp() const;
    // The level's last payout; the first query counts as one, at the time of the query.
    double GetLastRewardTime(const Data::Pet& pet);
    void UpdateRewardTime(const Data::Pet& pet);

    // The training table with its steps filled; null when it could not be loaded.
    const std::shared_ptr<Game::Cfg::TrainCfg>& GetTrainCfg() const { return mTrainCfg; }

    // The sum of the multipliers that apply to every level.
    std::int32_t AllBuffer = 0;

private:
    friend class OFramework::PlainSingleton<TrainServer>;
    TrainServer();
    ~TrainServer();

    void UpdateSpeedBuffer();
    void LoadTrainCfg();
    void StartTick();
    void OnFrame();
    void OnPause(bool paused);
    // Pays every unlocked level that is due at `now`; adds the payouts to `earned`.
    void Tick(Data::PlayerInfoData& info, double now, Engine::BigInteger& earned);
    std::int32_t CountDownAt(const Data::Pet& pet, double now);
    double LastRewardTimeAt(const Data::Pet& pet, double now);
    double StampAt(double realtime) const;
    double Realtime() const;
    Engine::Task<void> WriteInBackground(Data::PlayerInfoData& info);
    void WriteNow();

    std::map<std::int32_t, double> _petRewardTime;
    bool _isInit = false;
    std::map<std::int32_t, std::int32_t> _speedBuffer;
    std::shared_ptr<Game::Cfg::TrainCfg> mTrainCfg;

    double anchorWall_;     // wall clock (ms) at anchorReal_
    double anchorReal_;     // real time (s) when the service was made
    double nextTick_ = 0;   // real time of the next whole second to pay
    double pausedAt_ = 0;
    bool paused_ = false;
    bool unflushed_ = false; // ticks changed the record since the last pause or quit
    bool writeFailing_ = false;
    Engine::Subscription frame_, pause_, quit_, buffers_;
    Engine::Lifetime lifetime_;
};

} // namespace Star
