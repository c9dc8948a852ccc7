#pragma once
// The server clock: the back end's time at one moment of synchronisation, run forward by the
// engine's real-time clock. Days, streaks and request stamps are measured on it.
#include <cstdint>

#include "platform/runtime/DateTime.h"
#include "server/ServerRecords.h"

namespace Star::Server {

struct RecordTime {
    // The engine's real-time clock (seconds since start-up) at the synchronisation. Kept in double
    // precision: a float loses whole seconds after a few days of running.
    double syncLocalTime = 0;
    // The server's time then, UTC; the zero date-time (year 1) until synchronised.
    Engine::DateTime syncTime = Engine::DateTime::SpecifyKind(Engine::DateTime(), Engine::DateTimeKind::Utc);
    std::int32_t timeStamp = 0;
};

class SyncTime {
public:
    // The server's time now, UTC.
    Engine::DateTime Now() const;
    // Now as Unix seconds: whole seconds toward zero, saturated at the 32-bit limits (an empty
    // clock gives -2147483648).
    std::int64_t NowStamp() const;
    // UTC midnight of Now, and the midnight after it.
    Engine::DateTime Today() const;
    Engine::DateTime Tomorrow() const;

    void SyncServerTime(const ServerTimeResponse& serverTimeRequest);
    // Whether SyncServerTime has run.
    bool IsSynced() const { return synced_; }

    const RecordTime& Record() const { return m_RecordTime; }

private:
    RecordTime m_RecordTime;
    bool synced_ = false;
};

} // namespace Star::Server
