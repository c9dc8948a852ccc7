#pragma once
// Accounts by device: login with its tokens (only their hashes are stored), the user record, and
// the days played.
#include <cstdint>
#include <optional>
#include <string_view>

#include "backend/Call.h"

namespace Star::Backend::Accounts {

// "/api/user/login": creates or finds the device's account and issues a fresh token, revoking
// the account's earlier ones.
Reply Login(const Call& call);
// "/api/info": the user record and yesterday's undrawn rank prize.
Reply Info(const Call& call);

// The account a live token belongs to: one issued after `issuedAfter` and not revoked.
std::optional<std::int64_t> FindTokenOwner(Db::Connection& db, std::string_view token, std::int64_t issuedAfter);

// Whether a device id may name an account: 1 to 128 characters, no control characters (the
// admin's listings print it).
bool IsValidDeviceId(std::string_view deviceId);

// Counts today as a day played, once per UTC day.
void TouchPlayDay(const Call& call, std::int64_t uid);

} // namespace Star::Backend::Accounts
