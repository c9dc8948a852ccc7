/*
 * Maps device ids to accounts and accounts to their single live token, all in the accounts and
 * tokens tables. Login finds or creates the account, deletes its tokens and stores the digest of a
 * new one; later requests are matched by hashing the token they bring and looking for that digest
 * in FindTokenOwner. The play-day count is kept along the way, by Find during a login and by Info.
 */
#include "backend/Accounts.h"

#include "backend/Rank.h"
#include "platform/crypto/Crypto.h"

namespace Star::Backend::Accounts {
namespace {

// Compared with the string's size, so it counts bytes: a character of three UTF-8 bytes uses up
// three.
constexpr size_t kMaxDeviceIdLength = 128;
constexpr size_t kTokenBytes = 32;

// Tokens are stored as SHA-256 digests: a copy of the database hands out no working token.
std::string TokenHash(std::string_view token) { return Engine::Crypto::Base64UrlEncode(Engine::Crypto::Sha256(token)); }

// C0 controls, DEL and the C1 controls (U+0080..U+009F, which UTF-8 writes as C2 80..C2 9F).
bool HasControlCharacter(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) return true;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f) return true;
    }
    return false;
}

std::optional<std::int64_t> Find(const Call& call, const std::string& deviceId) {
    Db::Statement find(call.db, "SELECT uid FROM accounts WHERE device_id = ?");
    const auto uid = find.BindAll(deviceId).OptionalInt();
    if (uid) {
        // Has to be held before Login deletes and inserts tokens; two logins interleaving there
        // could each leave a token behind.
        call.db.LockAccount(*uid);  // logins of one device take turns: one token survives
        TouchPlayDay(call, *uid);
    }
    return uid;
}

std::int64_t FindOrCreate(const Call& call, const std::string& deviceId) {
    if (const auto uid = Find(call, deviceId)) return *uid;
    // Another instance of the service may create the same device's account at this moment: then
    // this insert does nothing, and the account is found after all.
    Db::Statement insert(call.db,
                         "INSERT INTO accounts (device_id, first_login, last_play_day, play_days) VALUES (?, ?, ?, 1) "
                         "ON CONFLICT (device_id) DO NOTHING RETURNING uid");
    // A new account starts with one play day dated today, so TouchPlayDay does not count its first
    // day again. On a conflict no row comes back and created is empty.
    const auto created = insert.BindAll(deviceId, call.now, call.Today()).OptionalInt();
    if (!created) return Find(call, deviceId).value();
    insert.Run();
    // The name contains the uid, which exists only once the row is inserted, hence a second
    // statement; uid 42 becomes 游客42.
    Db::Statement name(call.db, "UPDATE accounts SET nick_name = ? WHERE uid = ?");
    name.BindAll("游客" + std::to_string(*created), *created).Run();
    return *created;
}

} // namespace

bool IsValidDeviceId(std::string_view deviceId) {
    return !deviceId.empty() && deviceId.size() <= kMaxDeviceIdLength && !HasControlCharacter(deviceId);
}

void TouchPlayDay(const Call& call, std::int64_t uid) {
    // A read-only call cannot count the day itself, so it only asks whether there is one to count
    // and calls RequireWriter if so. An unknown uid gives no row and counts as nothing to do.
    if (call.readOnly) {
        Db::Statement played(call.db, "SELECT last_play_day < ? FROM accounts WHERE uid = ?");
        if (played.BindAll(call.Today(), uid).OptionalInt().value_or(0) != 0) call.RequireWriter();
        return;
    }
    // The date condition makes repeated calls harmless: with last_play_day 100 and today 101 the
    // count rises by one, and a second call matches no row. A gap of several days also adds just
    // one.
    Db::Statement touch(call.db,
                        "UPDATE accounts SET play_days = play_days + 1, last_play_day = ?1 "
                        "WHERE uid = ?2 AND last_play_day < ?1");
    touch.BindAll(call.Today(), uid).Run();
}

Reply Login(const Call& call) {
    const auto deviceId = TextParam(call.params, "device_id");
    if (!deviceId || !IsValidDeviceId(*deviceId)) return Reply::Refuse(Code::LoginRefused, "device_id is missing or invalid");
    const std::int64_t uid = FindOrCreate(call, *deviceId);
    Db::Statement revoke(call.db, "DELETE FROM tokens WHERE uid = ?");
    revoke.BindAll(uid).Run();
    // The plain token exists only here and in the reply; the table receives its digest.
    const std::string token = Engine::Crypto::Base64UrlEncode(Engine::Crypto::RandomBytes(kTokenBytes));
    Db::Statement store(call.db, "INSERT INTO tokens (token_hash, uid, created_at) VALUES (?, ?, ?)");
    store.BindAll(TokenHash(token), uid, call.now).Run();
    return Reply::Success(Json{{"token", token}});
}

Reply Info(const Call& call) {
    // Comes before the query so that play_days already includes today.
    TouchPlayDay(call, call.uid);
    Db::Statement query(call.db,
                        "SELECT account_type, nick_name, avatar, first_login, play_days FROM accounts WHERE uid = ?");
    query.BindAll(call.uid).Step();
    Json userInfo = {
        {"token", ""},  // the game keeps the login's token; this copy is never read
        {"uid", call.uid},
        {"account_type", query.Int(0)},
        {"nick_name", query.Text(1)},
        {"avatar", query.Text(2)},
        {"first_login", query.Int(3)},
        {"play_days", query.Int(4)},
    };
    const auto reward = Rank::YesterdayPrize(call);
    return Reply::Success(Json{
        {"user_info", std::move(userInfo)},
        {"rank_reward", {{"ranking", reward.ranking}, {"reward_cash", reward.rewardCash}}},
    });
}

std::optional<std::int64_t> FindTokenOwner(Db::Connection& db, std::string_view token, std::int64_t issuedAfter) {
    if (token.empty()) return std::nullopt;
    // The comparison is strict: a token created exactly at issuedAfter no longer counts.
    Db::Statement query(db, "SELECT uid FROM tokens WHERE token_hash = ? AND created_at > ?");
    return query.BindAll(TokenHash(token), issuedAfter).OptionalInt();
}

} // namespace Star::Backend::Accounts
