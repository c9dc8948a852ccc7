#pragma once
// What a path handler works with: the open transaction's connection, the settings, the server's
// clock reading, the caller's account and the decrypted request object.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/Config.h"
#include "backend/Protocol.h"
#include "backend/Db.h"

namespace Star::Backend {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days are UTC days, numbered from 1970-01-01, as the game counts them.
constexpr std::int64_t DayOf(std::int64_t unixSeconds) {
    return unixSeconds >= 0 ? unixSeconds / kSecondsPerDay : (unixSeconds - kSecondsPerDay + 1) / kSecondsPerDay;
}

// Thrown by a rule that finds, while it runs on a connection that only reads, that it has to
// write after all: the request then runs again on the writer.
struct NeedsWriter {};

struct Call {
    Db::Connection& db;
    const BackendConfig& config;
    std::int64_t now = 0;  // Unix seconds
    std::int64_t uid = 0;  // the token's account; 0 on paths without a token
    const Json& params;
    bool readOnly = false;  // on a reading connection: a rule that must write calls RequireWriter

    std::int64_t Today() const { return DayOf(now); }
    void RequireWriter() const {
        if (readOnly) throw NeedsWriter{};
    }
};

// A member of the request object as a 32-bit integer, or nothing when absent or of another kind.
std::optional<std::int32_t> IntParam(const Json& params, const char* key);
// A member as a string, or nothing when absent or not a string.
std::optional<std::string> TextParam(const Json& params, const char* key);

} // namespace Star::Backend
