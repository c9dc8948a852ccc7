/*
 * Offers withdrawal options, debits the chosen one from the ledger and shows past withdrawals. A
 * withdrawal passes its checks, takes the money, then adds a history row and raises the day's
 * counter. Later calls read those rows back: the history decides whether the new-player option is
 * still offered, the counter is held against the daily limit. No transaction is opened here, so
 * the debit and both rows rely on the caller's to commit together.
 */
#include "backend/Withdraw.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "backend/Cash.h"
#include "backend/Ledger.h"

namespace Star::Backend::Withdraw {
namespace {

constexpr int kNewPlayerType = 1;
constexpr int kRecordsShown = 50;

// Searches the whole history, not just today: one withdrawal of this type uses up every option of
// the type.
bool UsedNewPlayerOption(const Call& call) {
    Db::Statement query(call.db, "SELECT 1 FROM withdrawals WHERE uid = ? AND type = ? LIMIT 1");
    return query.BindAll(call.uid, kNewPlayerType).OptionalInt().has_value();
}

Json Items(const Call& call) {
    const bool usedNewPlayer = UsedNewPlayerOption(call);
    Json items = Json::array();
    for (const auto& option : call.config.withdrawOptions) {
        if (option.type == kNewPlayerType && usedNewPlayer) continue;
        items.push_back({{"sku_id", option.skuId},
                         {"type", option.type},
                         {"amount", option.amount},
                         {"amount_text", YuanText(option.amount)}});
    }
    return items;
}

std::int64_t AccountType(const Call& call) {
    Db::Statement query(call.db, "SELECT account_type FROM accounts WHERE uid = ?");
    return query.BindAll(call.uid).OptionalInt().value_or(0);
}

// No row for the day means no withdrawal yet, hence 0.
std::int64_t WithdrawalsToday(const Call& call) {
    Db::Statement query(call.db, "SELECT withdrawals FROM daily_usage WHERE uid = ? AND day = ?");
    return query.BindAll(call.uid, call.Today()).OptionalInt().value_or(0);
}

} // namespace

// Cents are padded to two digits, so 105 gives "1.05". Amounts must not be negative, as the
// remainder would carry the sign too.
std::string YuanText(std::int64_t fen) {
    const std::int64_t yuan = fen / 100;
    const std::int64_t cents = fen % 100;
    if (cents == 0) return std::to_string(yuan);
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(yuan), static_cast<long long>(cents));
    return text;
}

// The offset is added first and the sum formatted as UTC, so the host's time zone plays no part: 0
// at offset 480 gives "1970-01-01 08:00:00".
std::string DisplayTime(std::int64_t unixSeconds, int utcOffsetMinutes) {
    const std::time_t shifted = static_cast<std::time_t>(unixSeconds + std::int64_t{utcOffsetMinutes} * 60);
    std::tm parts{};
    gmtime_r(&shifted, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

Reply List(const Call& call) { return Reply::Success(Json{{"items", Items(call)}}); }

Reply Withdraw(const Call& call) {
    const auto skuId = IntParam(call.params, "sku_id");
    const auto& options = call.config.withdrawOptions;
    // A missing sku_id matches no option and is refused like an unknown one.
    const auto option = std::find_if(options.begin(), options.end(), [&](const WithdrawOption& o) { return skuId && o.skuId == *skuId; });
    if (option == options.end()) return Reply::Refuse(Code::UnknownWithdrawOption, "unknown withdrawal option");
    if (AccountType(call) != kWeChatAccountType) return Reply::Refuse(Code::NotBoundToWeChat, "the account is not bound to WeChat");
    if (Cash::IsFlagged(call)) return Reply::Refuse(Code::AbnormalBehaviour, "abnormal behaviour detected");
    if (WithdrawalsToday(call) >= call.config.withdrawDailyCount) {
        return Reply::Refuse(Code::WithdrawDailyLimit, "today's withdrawal limit is reached");
    }
    // Hiding the used option in the list is not enough, as a request can name its sku_id anyway.
    if (option->type == kNewPlayerType && UsedNewPlayerOption(call)) {
        return Reply::Refuse(Code::NewPlayerOptionUsed, "the new-player option was already used");
    }
    // Comes before the inserts, so a balance that is too low leaves neither a record nor a count.
    const auto balance = Ledger::Change(call.db, call.uid, call.now, -std::int64_t{option->amount}, Ledger::kWithdraw);
    if (!balance) return Reply::Refuse(Code::InsufficientBalance, "the balance is too low");

    Db::Statement record(call.db, "INSERT INTO withdrawals (uid, at, sku_id, type, amount) VALUES (?, ?, ?, ?, ?)");
    record.BindAll(call.uid, call.now, option->skuId, option->type, option->amount).Run();
    // The day's row may exist already: the insert starts it at 1, a conflict adds 1 to it.
    Db::Statement usage(call.db,
                        "INSERT INTO daily_usage (uid, day, withdrawals) VALUES (?1, ?2, 1) "
                        "ON CONFLICT (uid, day) DO UPDATE SET withdrawals = daily_usage.withdrawals + 1");
    usage.BindAll(call.uid, call.Today()).Run();
    // Items runs after the insert, so a new-player option just used is already gone from the
    // answer.
    return Reply::Success(Json{{"items", Items(call)}, {"cash", *balance}});
}

Reply Records(const Call& call) {
    Db::Statement query(call.db, "SELECT at, type, amount FROM withdrawals WHERE uid = ? ORDER BY id DESC LIMIT ?");
    query.BindAll(call.uid, kRecordsShown);
    Json items = Json::array();
    while (query.Step()) {
        items.push_back({{"title", query.Int(1) == kNewPlayerType ? "新人红包提现" : "微信提现"},
                         {"amount_text", YuanText(query.Int(2))},
                         {"time", DisplayTime(query.Int(0), call.config.displayUtcOffsetMinutes)}});
    }
    return Reply::Success(Json{{"items", std::move(items)}});
}

} // namespace Star::Backend::Withdraw
