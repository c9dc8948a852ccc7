#pragma once
// The cash ledger: every change of a balance is one row with its reason and the balance it left.
// Callers run inside an open transaction, so the balance and its ledger row commit together.
#include <cstdint>
#include <optional>
#include <string_view>

#include "backend/Db.h"

namespace Star::Backend::Ledger {

// Reasons written to the ledger.
inline constexpr std::string_view kAddCash = "add_cash";
inline constexpr std::string_view kRankReward = "rank_reward";
inline constexpr std::string_view kWithdraw = "withdraw";

std::int64_t Balance(Db::Connection& db, std::int64_t uid);

// Applies `delta` fen and records it; the new balance, or nothing (and no change) when the
// balance would go below zero (or past what an int32 of fen holds).
std::optional<std::int64_t> Change(Db::Connection& db, std::int64_t uid, std::int64_t now, std::int64_t delta,
                                   std::string_view reason);

} // namespace Star::Backend::Ledger
