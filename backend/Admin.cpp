/*
 * Prints accounts and ledgers as tab-separated text and makes small corrections to the database
 * for an operator. Free text that players or devices supply goes through Printable, which relies
 * on the UTF-8 decoder here to keep one record on one line. Functions that need an existing
 * account look it up first and return false before printing or changing anything. ParseDay yields
 * day numbers counted from 1970-01-01, the form in which SetRank and ResetDay take their day.
 */
#include "backend/Admin.h"

#include <cstdio>

#include "backend/Call.h"
#include "backend/Rank.h"
#include "backend/Withdraw.h"

namespace Star::Backend::Admin {
namespace {

bool AccountExists(Db::Connection& db, std::int64_t uid) {
    Db::Statement query(db, "SELECT 1 FROM accounts WHERE uid = ?");
    return query.BindAll(uid).OptionalInt().has_value();
}

// Civil date to days since 1970-01-01 (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    // Years are counted from March, with January and February belonging to the year before, so a
    // leap day falls at the very end. 1970-01-01 becomes year 1969, era 4, year 369 of the era,
    // day 306: 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted first: year -1 must land in
    // era -1, not 0.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // The fraction gives the days before each month counted from March: 0 for March, 31 for April,
    // 61 for May.
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t{era} * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The length of the well-formed UTF-8 sequence at `at` and its code point; 0 when malformed.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& point) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return point = lead, 1;
    // Continuation bytes and the leads C0 and C1, which could only start overlong forms, get
    // length 0.
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || at + length > text.size()) return 0;
    // Keeps the payload bits of the lead byte: five for a length of 2, four for 3, three for 4.
    point = lead & (0x3f >> (length - 1));
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        point = (point << 6) | (byte(at + i) & 0x3f);
    }
    // Indexed by length: the least code point that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, and is refused as overlong; surrogates are refused as well.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return 0;
    return length;
}

// Besides the controls, these are the line and paragraph separators and the marks that change text
// direction, which could split a listing's line or reorder what it shows.
bool MustEscape(char32_t point) {
    return point < 0x20 || (point >= 0x7f && point <= 0x9f) || point == 0x061c || point == 0x200e || point == 0x200f ||
           (point >= 0x2028 && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
}

} // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto hex = [&out](const char* format, unsigned value) {
        char escape[16];
        std::snprintf(escape, sizeof escape, format, value);
        out += escape;
    };
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        const size_t length = DecodeUtf8(text, at, point);
        if (length == 0) {
            // Advances by a single byte, so decoding picks up again at the next one and a broken
            // sequence does not swallow valid text after it.
            hex("\\x%02x", static_cast<unsigned char>(text[at++]));
            continue;
        }
        switch (point) {
            // Doubling the backslash keeps the output unambiguous: a name with a typed \n prints
            // as \\n, a real newline as \n.
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (!MustEscape(point)) out.append(text.substr(at, length));
                else hex(point < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(point));
        }
        at += length;
    }
    return out;
}

void ListAccounts(Db::Connection& db, std::ostream& out) {
    Db::Statement query(db,
                        "SELECT uid, device_id, account_type, nick_name, cash, play_days, first_login, flagged_at "
                        "FROM accounts ORDER BY uid");
    out << "uid\tdevice_id\taccount_type\tnick_name\tcash\tplay_days\tfirst_login\tabnormal\n";
    while (query.Step()) {
        out << query.Int(0) << '\t' << Printable(query.Text(1)) << '\t' << query.Int(2) << '\t' << Printable(query.Text(3)) << '\t'
            << Withdraw::YuanText(query.Int(4)) << '\t' << query.Int(5) << '\t' << Withdraw::DisplayTime(query.Int(6), 0) << '\t'
            << (query.IsNull(7) ? "no" : "yes") << '\n';
    }
}

bool ShowLedger(Db::Connection& db, std::int64_t uid, std::ostream& out) {
    if (!AccountExists(db, uid)) return false;
    // Ordered by id rather than time, so entries of the same moment keep a fixed order. An account
    // without entries prints the header alone and still returns true.
    Db::Statement query(db, "SELECT at, delta, reason, balance FROM ledger WHERE uid = ? ORDER BY id");
    query.BindAll(uid);
    out << "time (UTC)\tdelta\treason\tbalance\n";
    while (query.Step()) {
        out << Withdraw::DisplayTime(query.Int(0), 0) << '\t' << query.Int(1) << '\t' << query.Text(2) << '\t' << query.Int(3) << '\n';
    }
    return true;
}

bool SetRank(Db::Connection& db, std::int64_t uid, std::int64_t day, std::int64_t ranking, std::int64_t rewardCash) {
    if (!AccountExists(db, uid)) return false;
    Db::Transaction transaction(db);
    Rank::SetPrize(db, uid, day, ranking, rewardCash);
    transaction.Commit();
    return true;
}

// Without a uid the day's usage is deleted for all accounts. A uid that does not exist is no error
// here; it gives 0 like a day without usage.
int ResetDay(Db::Connection& db, std::int64_t day, std::optional<std::int64_t> uid) {
    Db::Transaction transaction(db);
    if (uid) Db::Statement(db, "DELETE FROM daily_usage WHERE day = ? AND uid = ?").BindAll(day, *uid).Run();
    else Db::Statement(db, "DELETE FROM daily_usage WHERE day = ?").BindAll(day).Run();
    // Read directly after the delete, before another statement can replace the connection's count.
    const int touched = db.Changes();
    transaction.Commit();
    return touched;
}

bool Unflag(Db::Connection& db, std::int64_t uid) {
    if (!AccountExists(db, uid)) return false;
    // A null flagged_at is what ListAccounts shows as "no". Clearing an account that was not
    // flagged also returns true.
    Db::Statement unflag(db, "UPDATE accounts SET flagged_at = NULL WHERE uid = ?");
    unflag.BindAll(uid).Run();
    return true;
}

std::optional<std::int64_t> ParseDay(const std::string& text, std::int64_t now) {
    if (text == "today") return DayOf(now);
    if (text == "yesterday") return DayOf(now) - 1;
    int year = 0;
    unsigned month = 0, day = 0;
    char tail = 0;
    // Exactly three conversions must succeed; a fourth means text after the day. "2024-03-01"
    // passes, while "2024-3-1ab" is also ten characters long but fills tail and is refused.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &tail) != 3) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return DaysFromCivil(year, month, day);
}

} // namespace Star::Backend::Admin
