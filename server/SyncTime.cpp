/*
 * Derives the server's time from a stored pair, the server time and the local clock reading of one
 * synchronisation, plus the seconds that have passed locally since. SyncServerTime replaces the
 * pair, and the other times all follow from Now.
 */
#include "server/SyncTime.h"

#include <cmath>
#include <limits>

#include "framework/core/ODebug.h"
#include "framework/core/TimeUtil.h"
#include "platform/runtime/Time.h"

namespace Star::Server {

Engine::DateTime SyncTime::Now() const {
    const double elapsed = Engine::Time::realtimeSinceStartupAsDouble() - m_RecordTime.syncLocalTime;
    return m_RecordTime.syncTime.AddSeconds(elapsed);
}

std::int64_t SyncTime::NowStamp() const {
    const double seconds = std::trunc((Now() - OFramework::TimeUtil::Epoch()).TotalSeconds());
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    // Before synchronisation Now lies in year 1, about -62 billion Unix seconds, so the result is
    // the lower limit.
    if (seconds <= kLowest) return std::numeric_limits<std::int32_t>::min();
    if (seconds >= kHighest) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(seconds);
}

Engine::DateTime SyncTime::Today() const { return Now().Date(); }

Engine::DateTime SyncTime::Tomorrow() const { return Today().AddDays(1); }

void SyncTime::SyncServerTime(const ServerTimeResponse& serverTimeRequest) {
    m_RecordTime.syncTime = OFramework::TimeUtil::UnixTimeStampToDateTime(serverTimeRequest.current_time);
    OFramework::ODebug::Log("SeverTime " + m_RecordTime.syncTime.ToString() + " " + std::to_string(serverTimeRequest.current_time));
    // Must be read together with syncTime. With server time 1000 recorded at local second 50,
    // NowStamp at local second 62.9 gives 1012.
    m_RecordTime.syncLocalTime = Engine::Time::realtimeSinceStartupAsDouble();
    m_RecordTime.timeStamp = serverTimeRequest.current_time;
    synced_ = true;
}

} // namespace Star::Server
