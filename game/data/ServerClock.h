#pragma once
// The server clock: the back end's time at one moment of synchronisation, run forward by the
// engine's real-time clock. The account's first day and the sign-in streak are measured on it,
// by UTC date. One clock per engine, made anew by every time synchronisation.
#include <cstdint>

#include "platform/json/JsonFields.h"
#include "platform/runtime/DateTime.h"

namespace Star::Server {

// The back end's answer to the time request.
struct ServerTimeResponse {
    std::int32_t current_time = 0; // Unix seconds
    STAR_JSON_FIELDS(ServerTimeResponse, current_time)
};

struct RecordTime {
    // The engine's real-time clock (seconds since start-up) at the synchronisation; double, as
    // a float loses whole seconds after a few days of running.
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

    const RecordTime& Record() const { return m_RecordTime; }

    // The engine's clock; null before the first synchronisation.
    static SyncTime* Current();
    // Replaces the engine's clock by a new, empty one and answers it.
    static SyncTime& Reset();

private:
    RecordTime m_RecordTime;
};

} // namespace Star::Server
