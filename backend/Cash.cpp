/*
 * Grants cash to an account and marks accounts that are granted it too often. A request passes the
 * checks on its amount, then the minute's rate, then the day's total, and only then changes the
 * balance; the day's counter is raised last. The rate is counted from ledger rows, the daily total
 * from daily_usage.
 */
#include "backend/Cash.h"

#include "backend/Ledger.h"
#include "platform/runtime/Log.h"

namespace Star::Backend::Cash {
namespace {

// Counted no further than the limit, from the index alone.
bool TooManyGrantsInLastMinute(const Call& call) {
    Db::Statement query(call.db,
                        "SELECT COUNT(*) FROM (SELECT 1 FROM ledger WHERE uid = ? AND reason = ? AND at > ? LIMIT ?) AS recent");
    const int limit = call.config.addCashGrantsPerMinute;
    // With a limit of 10, ten grants in the last 60 seconds make the next request the refused one.
    // A row exactly 60 seconds old no longer counts.
    return query.BindAll(call.uid, Ledger::kAddCash, call.now - 60, limit).OptionalInt().value_or(0) >= limit;
}

std::int64_t GrantedToday(const Call& call) {
    Db::Statement query(call.db, "SELECT cash_granted FROM daily_usage WHERE uid = ? AND day = ?");
    return query.BindAll(call.uid, call.Today()).OptionalInt().value_or(0);
}

void Flag(const Call& call) {
    // The IS NULL condition keeps the time of the first mark when further requests are refused.
    Db::Statement flag(call.db, "UPDATE accounts SET flagged_at = ? WHERE uid = ? AND flagged_at IS NULL");
    flag.BindAll(call.now, call.uid).Run();
    Engine::Debug::LogWarningFormat("account {0} marked abnormal: more than {1} add-cash grants in a minute", call.uid,
                                    call.config.addCashGrantsPerMinute);
}

} // namespace

bool IsFlagged(const Call& call) {
    Db::Statement query(call.db, "SELECT flagged_at FROM accounts WHERE uid = ?");
    return query.BindAll(call.uid).OptionalInt().has_value();
}

Reply AddCash(const Call& call) {
    const auto& config = call.config;
    const auto amount = IntParam(call.params, "add_cash");
    if (!amount || *amount <= 0) return Reply::Refuse(Code::BadRequest, "add_cash must be a positive number of fen");
    if (*amount > config.addCashPerRequestCap) {
        return Reply::Refuse(Code::AddCashOverRequestCap, "add_cash is above the cap of one grant");
    }
    if (TooManyGrantsInLastMinute(call)) {
        Flag(call);
        return Reply::Refuse(Code::AddCashTooFrequent, "too many grants in a minute");
    }
    // With a cap of 5000 and 4800 already granted, 200 more is accepted and 201 is refused.
    if (GrantedToday(call) + *amount > config.addCashDailyCap) {
        return Reply::Refuse(Code::AddCashOverDailyCap, "today's cash cap is reached");
    }
    const auto balance = Ledger::Change(call.db, call.uid, call.now, *amount, Ledger::kAddCash);
    // Without a new balance nothing was granted, so this returns before the daily counter is
    // raised.
    if (!balance) return Reply::Refuse(Code::AddCashOverDailyCap, "the balance cannot grow further");
    // The day's first use creates the row and later grants add to it; ?3 is bound once and serves
    // both branches.
    Db::Statement usage(call.db,
                        "INSERT INTO daily_usage (uid, day, cash_granted) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT (uid, day) DO UPDATE SET cash_granted = daily_usage.cash_granted + ?3");
    usage.BindAll(call.uid, call.Today(), *amount).Run();
    return Reply::Success(Json{{"cash", *balance}});
}

} // namespace Star::Backend::Cash
