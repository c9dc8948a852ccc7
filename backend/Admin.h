#pragma once
// The admin command set of star-backend, run against the service's database (also while the
// service runs): for tests and for players of the development build.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "backend/Db.h"

namespace Star::Backend::Admin {

void ListAccounts(Db::Connection& db, std::ostream& out);
// Every change of the account's balance, oldest first. False when there is no such account.
bool ShowLedger(Db::Connection& db, std::int64_t uid, std::ostream& out);
// Sets an account's place and prize in a day's rank, undrawn: the game offers it on the next day.
bool SetRank(Db::Connection& db, std::int64_t uid, std::int64_t day, std::int64_t ranking, std::int64_t rewardCash);
// Clears a day's cash granted, withdrawals counted and fans gained (of one account or of all),
// so that day's caps and rank start over. Answers the number of accounts touched.
int ResetDay(Db::Connection& db, std::int64_t day, std::optional<std::int64_t> uid);
// Lifts the abnormal-behaviour mark. False when there is no such account.
bool Unflag(Db::Connection& db, std::int64_t uid);

// A text a client chose (a device id, a nick name) as it may be printed on a terminal: control
// characters, the marks that reorder a line's text, backslashes and malformed UTF-8 bytes come
// out as escapes (\t, \u202e, \xff, \\), so that no stored text can move the cursor, recolour
// the terminal or forge a row. Other text, Chinese among it, stays as it is.
std::string Printable(std::string_view text);

// "YYYY-MM-DD" (UTC), "today" or "yesterday" as a day number.
std::optional<std::int64_t> ParseDay(const std::string& text, std::int64_t now);

} // namespace Star::Backend::Admin
