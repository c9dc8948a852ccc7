#pragma once
// Withdrawals to WeChat: the options, the withdrawal itself (atomic debit and record), and the
// list of past withdrawals with their display texts.
#include <cstdint>
#include <string>

#include "backend/Call.h"

namespace Star::Backend::Withdraw {

// "/api/withdraw/list": the options the account can still use.
Reply List(const Call& call);
// "/api/withdraw": checks in order: known option, bound to WeChat (20201), abnormal behaviour
// (20203), today's limit (20202), new-player option unused, balance; then debits and records.
Reply Withdraw(const Call& call);
// "/api/withdraw/records": newest first.
Reply Records(const Call& call);

// Fen as the cash-out page shows yuan: 30 -> "0.30", 5000 -> "50", 150 -> "1.50".
std::string YuanText(std::int64_t fen);
// Unix seconds as "YYYY-MM-DD HH:MM:SS" at a fixed offset from UTC.
std::string DisplayTime(std::int64_t unixSeconds, int utcOffsetMinutes);

} // namespace Star::Backend::Withdraw
