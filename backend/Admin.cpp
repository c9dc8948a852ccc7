#include "backend/Admin.h"

#include <cstdio>

#include "backend/Call.h"
#include "backend/Rank.h"
#include "backend/Withdraw.h"

namespace Star::Backend::Admin {
namespace {

bool AccountExists(Sqlite::Connection& db, std::int64_t uid) {
    Sqlite::Statement query(db, "SELECT 1 FROM accounts WHERE uid = ?");
    return query.BindAll(uid).OptionalInt().has_value();
}

// Civil date to days since 1970-01-01 (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t{era} * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

void ListAccounts(Sqlite::Connection& db, std::ostream& out) {
    Sqlite::Statement query(db,
                            "SELECT uid, device_id, account_type, nick_name, cash, play_days, first_login, flagged_at "
                            "FROM accounts ORDER BY uid");
    out << "uid\tdevice_id\taccount_type\tnick_name\tcash\tplay_days\tfirst_login\tabnormal\n";
    while (query.Step()) {
        out << query.Int(0) << '\t' << query.Text(1) << '\t' << query.Int(2) << '\t' << query.Text(3) << '\t'
            << Withdraw::YuanText(query.Int(4)) << '\t' << query.Int(5) << '\t' << Withdraw::DisplayTime(query.Int(6), 0) << '\t'
            << (query.IsNull(7) ? "no" : "yes") << '\n';
    }
}

bool ShowLedger(Sqlite::Connection& db, std::int64_t uid, std::ostream& out) {
    if (!AccountExists(db, uid)) return false;
    Sqlite::Statement query(db, "SELECT at, delta, reason, balance FROM ledger WHERE uid = ? ORDER BY id");
    query.BindAll(uid);
    out << "time (UTC)\tdelta\treason\tbalance\n";
    while (query.Step()) {
        out << Withdraw::DisplayTime(query.Int(0), 0) << '\t' << query.Int(1) << '\t' << query.Text(2) << '\t' << query.Int(3) << '\n';
    }
    return true;
}

bool SetRank(Sqlite::Connection& db, std::int64_t uid, std::int64_t day, std::int64_t ranking, std::int64_t rewardCash) {
    if (!AccountExists(db, uid)) return false;
    Sqlite::Transaction transaction(db);
    Rank::SetPrize(db, uid, day, ranking, rewardCash);
    transaction.Commit();
    return true;
}

int ResetDay(Sqlite::Connection& db, std::int64_t day, std::optional<std::int64_t> uid) {
    Sqlite::Transaction transaction(db);
    Sqlite::Statement reset(db, "DELETE FROM daily_usage WHERE day = ?1 AND (?2 IS NULL OR uid = ?2)");
    reset.Bind(1, day);
    if (uid) reset.Bind(2, *uid);
    else reset.BindNull(2);
    reset.Run();
    const int touched = db.Changes();
    transaction.Commit();
    return touched;
}

bool Unflag(Sqlite::Connection& db, std::int64_t uid) {
    if (!AccountExists(db, uid)) return false;
    Sqlite::Statement unflag(db, "UPDATE accounts SET flagged_at = NULL WHERE uid = ?");
    unflag.BindAll(uid).Run();
    return true;
}

std::optional<std::int64_t> ParseDay(const std::string& text, std::int64_t now) {
    if (text == "today") return DayOf(now);
    if (text == "yesterday") return DayOf(now) - 1;
    int year = 0;
    unsigned month = 0, day = 0;
    char tail = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &tail) != 3) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return DaysFromCivil(year, month, day);
}

} // namespace Star::Backend::Admin
