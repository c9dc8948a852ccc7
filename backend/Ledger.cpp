/*
 * Reads an account's cash and changes it by a delta, with one guarded UPDATE that both checks the
 * range and yields the balance the ledger row records.
 */
#include "backend/Ledger.h"

namespace Star::Backend::Ledger {

std::int64_t Balance(Db::Connection& db, std::int64_t uid) {
    Db::Statement query(db, "SELECT cash FROM accounts WHERE uid = ?");
    return query.BindAll(uid).OptionalInt().value_or(0);
}

std::optional<std::int64_t> Change(Db::Connection& db, std::int64_t uid, std::int64_t now, std::int64_t delta,
                                   std::string_view reason) {
    // With cash 500 and delta -600 the sum is -100, so no row matches; an unknown uid ends the
    // same way.
    Db::Statement update(db, "UPDATE accounts SET cash = cash + ?1 WHERE uid = ?2 AND cash + ?1 BETWEEN 0 AND 2147483647 RETURNING cash");
    const auto balance = update.BindAll(delta, uid).OptionalInt();
    if (!balance) return std::nullopt;
    update.Run();
    Db::Statement insert(db, "INSERT INTO ledger (uid, at, delta, reason, balance) VALUES (?, ?, ?, ?, ?)");
    insert.BindAll(uid, now, delta, reason, *balance).Run();
    return balance;
}

} // namespace Star::Backend::Ledger
