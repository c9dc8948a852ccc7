/*
 * Builds each day's fan ranking from the players' rows in daily_usage and, when config.dev is set,
 * from simulated rivals computed afresh on each call. Pushes add to the caller's row for today,
 * and the list sorts those rows together with the rivals. Once the day is over, the first request
 * for a result works out the caller's place and stores it in rank_rewards, and later requests read
 * that row. A draw pays from the stored row and then stamps drawn_at, so the payment must succeed
 * before the stamp.
 */
#include "backend/Rank.h"

#include <algorithm>
#include <array>
#include <limits>

#include "backend/Ledger.h"
#include "platform/runtime/Log.h"

namespace Star::Backend::Rank {
namespace {

// SplitMix64: a small, well-mixed generator, so a day's rivals are the same on every run.
std::uint64_t Mix(std::uint64_t& state) {
    // Advances the caller's state, so successive calls give successive numbers; unsigned overflow
    // wraps and is part of the mixing.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The list's length is the modulus in RivalsOf, so adding a name changes which names are picked
// but not the fan totals.
constexpr std::array kRivalNames = {"星探小王", "追光者", "娱乐大亨", "金牌经纪", "明日之星", "小鹿乱撞",
                                    "影视狂人", "星光熠熠", "造星工厂", "顶流制造", "红毯常客", "片场达人",
                                    "票房传奇", "粉丝收割机", "经纪人阿杰", "幕后推手"};
constexpr std::int64_t kRivalMaxFans = 400;

struct Entry {
    std::string nickName;
    std::string avatar;
    std::int64_t fans = 0;
    std::int64_t order = 0;  // ties: players by uid, then rivals in their order
};

std::int64_t FansOf(const Call& call, std::int64_t uid, std::int64_t day) {
    Db::Statement query(call.db, "SELECT fans FROM daily_usage WHERE uid = ? AND day = ?");
    return query.BindAll(uid, day).OptionalInt().value_or(0);
}

// 1-based place on a day's list, using the list's order: more fans first; ties go to players
// before rivals and to the smaller uid.
std::int64_t PlaceOf(const Call& call, std::int64_t uid, std::int64_t day, std::int64_t fans, std::int64_t at) {
    // Must agree with the sort in Today. With 120 fans, two players on 150, one on 120 with a
    // smaller uid and a rival on 130, the place is 1 + 3 + 1 = 5.
    Db::Statement ahead(call.db,
                        "SELECT COUNT(*) FROM daily_usage WHERE day = ?1 AND fans > 0 "
                        "AND (fans > ?2 OR (fans = ?2 AND uid < ?3))");
    std::int64_t place = 1 + ahead.BindAll(day, fans, uid).OptionalInt().value_or(0);
    for (const auto& rival : RivalsOf(call.config, day, at)) place += rival.fans > fans ? 1 : 0;
    return place;
}

std::int64_t RewardOfPlace(const BackendConfig& config, std::int64_t place) {
    // Both limits apply: with a list of 10 and 3 rewards, place 3 reads index 2 and place 4 earns
    // 0.
    if (place < 1 || place > config.rankListSize || place > static_cast<std::int64_t>(config.rankRewards.size())) return 0;
    return config.rankRewards[static_cast<size_t>(place - 1)];
}

struct Settled {
    Prize prize;
    bool drawn = false;
};

// Yesterday is over, so its places no longer move: the first look fixes the caller's result.
Settled SettleYesterday(const Call& call) {
    const std::int64_t day = call.Today() - 1;
    Db::Statement query(call.db, "SELECT ranking, reward_cash, drawn_at IS NOT NULL FROM rank_rewards WHERE uid = ? AND day = ?");
    // A stored row wins even if it holds zeros, so a result set through SetPrize is not computed
    // over.
    if (query.BindAll(call.uid, day).Step()) return {{query.Int(0), query.Int(1)}, query.Int(2) != 0};

    call.RequireWriter();  // the first look writes the result down
    Prize prize;
    if (const std::int64_t fans = FansOf(call, call.uid, day); fans > 0) {
        // Passing the end of the day gives the rivals their full totals, however late the first
        // look comes.
        const std::int64_t place = PlaceOf(call, call.uid, day, fans, (day + 1) * kSecondsPerDay);
        // A place that earns nothing is stored as ranking 0, the same as having no fans.
        if (const std::int64_t reward = RewardOfPlace(call.config, place); reward > 0) prize = {place, reward};
    }
    SetPrize(call.db, call.uid, day, prize.ranking, prize.rewardCash);
    return {prize, false};
}

} // namespace

std::vector<Rival> RivalsOf(const BackendConfig& config, std::int64_t day, std::int64_t now) {
    std::vector<Rival> rivals;
    if (!config.dev) return rivals;
    const std::int64_t start = day * kSecondsPerDay;
    // Stays within one day: a moment before the start counts as 1 second, one past the end as the
    // full day. With 86400 seconds in a day, a total of 200 seen 43200 seconds in gives 200 *
    // 43201 / 86400 = 100.
    const std::int64_t elapsed = std::clamp<std::int64_t>(now - start + 1, 1, kSecondsPerDay);
    std::uint64_t state = static_cast<std::uint64_t>(day) * 0x2545f4914f6cdd1dULL;
    for (int i = 0; i < config.rivalsPerDay; ++i) {
        // Two draws per rival, name then total, in a fixed order that does not depend on now;
        // reordering them would change the day's rivals. Names may repeat, and the number appended
        // below keeps them distinct.
        const auto name = kRivalNames[Mix(state) % kRivalNames.size()];
        const std::int64_t total = 1 + static_cast<std::int64_t>(Mix(state) % kRivalMaxFans);
        rivals.push_back({std::string(name) + std::to_string(1 + i), total * elapsed / kSecondsPerDay});
    }
    return rivals;
}

Prize YesterdayPrize(const Call& call) {
    const Settled settled = SettleYesterday(call);
    return settled.drawn ? Prize{} : settled.prize;
}

void SetPrize(Db::Connection& db, std::int64_t uid, std::int64_t day, std::int64_t ranking, std::int64_t rewardCash) {
    // Overwriting a row also clears drawn_at, so a prize already drawn can be drawn again.
    Db::Statement upsert(db,
                         "INSERT INTO rank_rewards (uid, day, ranking, reward_cash) VALUES (?1, ?2, ?3, ?4) "
                         "ON CONFLICT (uid, day) DO UPDATE SET ranking = ?3, reward_cash = ?4, drawn_at = NULL");
    upsert.BindAll(uid, day, ranking, rewardCash).Run();
}

Reply PushData(const Call& call) {
    const auto text = TextParam(call.params, "data");
    if (!text) return Reply::Refuse(Code::BadRequest, "data must be a text");
    const std::optional<Json> data = Engine::ParseJson(*text);
    // The parameter is itself JSON text; text that does not parse, or is not an object, ends in
    // the same refusal as a missing number.
    const auto fans = data && data->is_object() ? IntParam(*data, "add_fans") : std::nullopt;
    if (!fans || *fans < 0 || *fans > call.config.fansPerPushCap) {
        return Reply::Refuse(Code::BadRequest, "data must be {\"add_fans\": n} with n in 0.." + std::to_string(call.config.fansPerPushCap));
    }
    // Reaching the cap exactly is allowed: with a cap of 1000 and 900 today, 100 passes and 101 is
    // refused. Service::Change locks the account first, so two pushes cannot both pass on the same
    // old sum.
    if (const std::int64_t today = FansOf(call, call.uid, call.Today()); today + *fans > call.config.dailyFansCap) {
        // More than play can produce in a day: refused, and left in the log for the admin.
        Engine::Debug::LogWarningFormat("account {0} refused: fans pushed past the daily bound ({1} + {2} > {3})", call.uid, today,
                                        *fans, call.config.dailyFansCap);
        return Reply::Refuse(Code::FansOverDailyCap, "today's fans are above what play can produce");
    }
    Db::Statement add(call.db,
                      "INSERT INTO daily_usage (uid, day, fans) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT (uid, day) DO UPDATE SET fans = daily_usage.fans + ?3");
    add.BindAll(call.uid, call.Today(), *fans).Run();
    return Reply::Success(Json{{"cash", Ledger::Balance(call.db, call.uid)}});
}

Reply Today(const Call& call) {
    const std::int64_t day = call.Today();
    std::vector<Entry> entries;
    Db::Statement players(call.db,
                          "SELECT a.nick_name, a.avatar, u.fans, u.uid FROM daily_usage u JOIN accounts a USING (uid) "
                          "WHERE u.day = ? AND u.fans > 0 ORDER BY u.fans DESC, u.uid ASC LIMIT ?");
    // Limiting the players here loses nobody, since rivals can only push players further down.
    players.BindAll(day, call.config.rankListSize);
    while (players.Step()) entries.push_back({players.Text(0), players.Text(1), players.Int(2), players.Int(3)});
    // Rivals get the highest order values so that uids sort before them on a tie. With 3 rivals
    // they take max - 3 to max - 1, and the last increment reaches max without overflowing.
    std::int64_t order = std::numeric_limits<std::int64_t>::max() - call.config.rivalsPerDay;
    for (auto& rival : RivalsOf(call.config, day, call.now)) {
        // Rounding down leaves a rival at 0 early in the day; it is skipped, as players without
        // fans are, but still uses up its order.
        if (rival.fans > 0) entries.push_back({std::move(rival.nickName), "", rival.fans, order});
        ++order;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.fans != b.fans ? a.fans > b.fans : a.order < b.order;
    });
    if (entries.size() > static_cast<size_t>(call.config.rankListSize)) entries.resize(static_cast<size_t>(call.config.rankListSize));

    Json list = Json::array();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Equal fans still get separate places, as in PlaceOf.
        const auto place = static_cast<std::int64_t>(i + 1);
        list.push_back({{"ranking", place},
                        {"nick_name", entries[i].nickName},
                        {"avatar", entries[i].avatar},
                        {"add_fans", entries[i].fans},
                        {"reward_cash", RewardOfPlace(call.config, place)}});
    }
    return Reply::Success(Json{{"rank_list", std::move(list)}});
}

Reply DrawReward(const Call& call) {
    const Settled settled = SettleYesterday(call);
    // Checked before drawn, so a row without a prize reports that there is none.
    if (settled.prize.ranking == 0) return Reply::Refuse(Code::NoRankReward, "no rank prize to draw");
    if (settled.drawn) return Reply::Refuse(Code::RankRewardAlreadyDrawn, "the rank prize was already drawn");
    const auto balance = Ledger::Change(call.db, call.uid, call.now, settled.prize.rewardCash, Ledger::kRankReward);
    // Returning before the stamp leaves the prize undrawn, so it can be tried again.
    if (!balance) return Reply::Refuse(Code::Internal, "the balance cannot take this prize");
    Db::Statement mark(call.db, "UPDATE rank_rewards SET drawn_at = ? WHERE uid = ? AND day = ?");
    mark.BindAll(call.now, call.uid, call.Today() - 1).Run();
    return Reply::Success(Json{{"cash", *balance}, {"reward_cash", settled.prize.rewardCash}});
}

} // namespace Star::Backend::Rank
