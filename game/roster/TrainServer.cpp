/*
 * Pays the unlocked levels' income on a one-second schedule and keeps the times the countdowns are
 * read from. Init builds the multipliers, loads the training table and hooks the frame, pause and
 * quit callbacks. OnFrame then runs Tick for each second that has come due, adds the sum to the
 * money and starts a background write. Tick and the countdown getters share _petRewardTime through
 * LastRewardTimeAt, so payouts and displayed countdowns follow the same times.
 */
#include "game/roster/TrainServer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "framework/data/DataBase.h"
#include "game/data/LocalStorage.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace Star {

using OFramework::ODebug;

namespace {

constexpr double kTickSeconds = 1;
// A payout brings a red packet when a roll from 0 to 100 is at most this.
constexpr float kRedPacketChance = 3;

Data::PlayerInfoData* PlayerInfo() {
    auto* storage = Data::LocalStorage::Instance();
    return storage ? &storage->PlayerInfoData() : nullptr;
}

} // namespace

TrainServer::TrainServer()
    : anchorWall_(static_cast<double>(Engine::Time::UtcNowMilliseconds())), anchorReal_(Realtime()) {}

TrainServer::~TrainServer() = default;

void TrainServer::Init() {
    if (_isInit) return;
    _isInit = true;
    UpdateSpeedBuffer();
    LoadTrainCfg();
    if (auto* storage = Data::LocalStorage::Instance())
        buffers_ = storage->InvestData().BufferCount().Changes().Subscribe([this](const std::int32_t&) { UpdateSpeedBuffer(); });
    else
        ODebug::LogError("TrainServer: the player records are not loaded; the income waits for them");
    StartTick();
}

// Rebuilds both sums from the whole investment list, so running it again on a BufferCount change
// counts no investment twice. A Buffer2Level of 0 puts the multiplier into AllBuffer, another
// number into that level's own sum.
void TrainServer::UpdateSpeedBuffer() {
    AllBuffer = 0;
    _speedBuffer.clear();
    auto* storage = Data::LocalStorage::Instance();
    if (!storage) return;
    for (const auto& buffer : storage->InvestData().BufferList()) {
        if (buffer.Buffer2Level() == 0) AllBuffer += buffer.Mul();
        else _speedBuffer[buffer.Buffer2Level()] += buffer.Mul();
    }
}

void TrainServer::LoadTrainCfg() {
    std::shared_ptr<Game::Cfg::TrainCfgInfo> infos;
    if (OFramework::Ossel::CfgMgr()) {
        mTrainCfg = OFramework::Ossel::GetCfg<Game::Cfg::TrainCfg>();
        infos = OFramework::Ossel::GetCfg<Game::Cfg::TrainCfgInfo>();
    }
    if (!mTrainCfg || !infos) {
        ODebug::LogError("TrainServer: the training tables cannot be loaded; training finds no steps");
        return;
    }
    // The table is shared through the configuration cache: its ladders are filled once.
    const auto& ladders = mTrainCfg->EntryList();
    if (std::any_of(ladders.begin(), ladders.end(), [](auto& l) { return l && !l->CfgInfos().empty(); })) return;
    try {
        mTrainCfg->FillCfgInfos(*infos);
    } catch (const std::invalid_argument& e) {
        ODebug::LogError("TrainCfg: {0}", e.what());
    }
}

std::shared_ptr<const Game::Cfg::TrainCfgInfoEntry> TrainServer::FindTrainCfgEntryByFans(std::int32_t petId,
                                                                                        std::int32_t fans) const {
    if (!mTrainCfg) return nullptr;
    auto ladder = mTrainCfg->EntryByKey(petId);
    if (!ladder) return nullptr;
    auto it = ladder->CfgInfos().find(fans);
    return it == ladder->CfgInfos().end() ? nullptr : it->second;
}

// Adds in 64 bits so two large sums cannot overflow before the clamp. With AllBuffer 2 and 5 more
// for level 3, level 3 gets 7 and a level with none of its own gets 2; with no investments the
// lower bound gives 1.
std::int32_t TrainServer::GetBufferMul(std::int32_t starLevel) const {
    std::int64_t sum = AllBuffer;
    if (auto it = _speedBuffer.find(starLevel); it != _speedBuffer.end()) sum += it->second;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 1, std::numeric_limits<std::int32_t>::max()));
}

double TrainServer::Realtime() const { return Engine::Runtime::Current().Clock().RealtimeSinceStartup(); }

double TrainServer::StampAt(double realtime) const { return anchorWall_ + (realtime - anchorReal_) * 1000.0; }

double TrainServer::GetCurrentTimeStamp() const { return StampAt(Realtime()); }

double TrainServer::LastRewardTimeAt(const Data::Pet& pet, double now) {
    // try_emplace stores `now` only when the star has no time yet, so asking for a countdown can
    // itself start the interval, while later questions leave the stored time alone.
    return _petRewardTime.try_emplace(pet.PetID(), now).first->second;
}

double TrainServer::GetLastRewardTime(const Data::Pet& pet) { return LastRewardTimeAt(pet, GetCurrentTimeStamp()); }

void TrainServer::UpdateRewardTime(const Data::Pet& pet) { _petRewardTime[pet.PetID()] = GetCurrentTimeStamp(); }

std::int32_t TrainServer::CountDownAt(const Data::Pet& pet, double now) {
    const double last = LastRewardTimeAt(pet, now);
    // The extra 1000 ms makes the whole-second countdown round up: with ProfitSpeed 5 and 2.5 s
    // gone, 3500 is left and GetCountDown says 3. Once more than 5 s have gone the value is under
    // 1000, which reads as 0 there and is Tick's sign to pay.
    const double value = last - now + (static_cast<double>(pet.ProfitSpeed()) * 1000.0 + 1000.0);
    if (value < 0) return 0;
    return static_cast<std::int32_t>(std::min(value, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

std::int32_t TrainServer::GetCountDownMilliseconds(const Data::Pet& pet) { return CountDownAt(pet, GetCurrentTimeStamp()); }

std::int32_t TrainServer::GetCountDown(const Data::Pet& pet) { return GetCountDownMilliseconds(pet) / 1000; }

void TrainServer::StartTick() {
    nextTick_ = Realtime() + kTickSeconds;
    paused_ = Engine::Application::IsPaused();
    // Set here too, so that a service started while the game is paused has a moment to count from
    // at the first resume.
    pausedAt_ = Realtime();
    frame_ = Engine::Runtime::Current().Loop().AddCallback(Engine::PlayerLoopTiming::Update, [this] { OnFrame(); });
    pause_ = Engine::Application::OnPause([this](const bool& paused) { OnPause(paused); });
    quit_ = Engine::Application::OnQuit([this](const Engine::Unit&) { WriteNow(); });
}

// The seconds spent paused move the schedule on: they are neither paid nor owed.
void TrainServer::OnPause(bool paused) {
    // A repeated notice must not pass: a second pause would move pausedAt_ forward, and a second
    // resume would shift the schedule twice.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        pausedAt_ = Realtime();
        WriteNow();
    } else {
        // Paused at 9.6 with a tick due at 10 and resumed at 30, the next tick falls at 30.4.
        nextTick_ += Realtime() - pausedAt_;
    }
}

void TrainServer::OnFrame() {
    if (paused_) return;
    const double now = Realtime();
    if (now < nextTick_) return;
    auto* info = PlayerInfo();
    if (!info) { // nothing to pay yet: the seconds without records are not owed
        nextTick_ = now + kTickSeconds;
        return;
    }
    OFramework::Data::SaveBatch batch(*info);
    Engine::BigInteger earned;
    // With nextTick_ at 10 and now at 12.5 this pays seconds 10, 11 and 12 and leaves 13. The
    // payouts gather in `earned`, so the money is set once for the whole frame.
    for (; nextTick_ <= now; nextTick_ += kTickSeconds) Tick(*info, StampAt(nextTick_), earned);
    if (!earned.IsZero()) info->Money() = info->Money().Value() + earned;
    if (!batch.End()) return;
    unflushed_ = true;
    WriteInBackground(*info).Forget(lifetime_.Token());
}

void TrainServer::Tick(Data::PlayerInfoData& info, double now, Engine::BigInteger& earned) {
    for (auto& [level, pet] : info.UnlockPetsDic()) {
        if (!pet) continue;
        // A ProfitSpeed of 1 or less skips the countdown and is paid on every tick.
        if (pet->ProfitSpeed() > 1 && CountDownAt(*pet, now) >= 1000) continue;
        earned += pet->ProfitNum() * GetBufferMul(pet->Level());
        // No roll is made while the level still holds a red packet.
        if (!pet->HasReward() && Engine::Random::Range(0.0f, 100.0f) <= kRedPacketChance)
            info.UpdatePetRewardState(pet->Level(), true);
        _petRewardTime[pet->PetID()] = now;
    }
}

// A failing write is logged once until one succeeds again; the next frame's write retries.
Engine::Task<void> TrainServer::WriteInBackground(Data::PlayerInfoData& info) {
    try {
        auto save = info.SaveAsync();
        co_await save;
        if (writeFailing_) ODebug::Log("TrainServer: the player record is written again");
        writeFailing_ = false;
    } catch (const std::exception& e) {
        if (!writeFailing_) ODebug::LogError("TrainServer: the player record cannot be written: {0}", e.what());
        writeFailing_ = true;
    }
}

// Pausing or quitting writes the last state at once, whatever the background writes did.
void TrainServer::WriteNow() {
    // The flag is cleared as it is read, so a quit that follows a pause with no paid tick in
    // between does not write again.
    if (!std::exchange(unflushed_, false)) return;
    auto* info = PlayerInfo();
    if (!info) return;
    try {
        info->Save();
    } catch (const std::exception& e) {
        ODebug::LogError("TrainServer: the player record cannot be written: {0}", e.what());
    }
}

} // namespace Star
