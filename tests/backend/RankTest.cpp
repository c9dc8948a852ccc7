// The daily rank: fans pushed today, simulated rivals, yesterday's prize drawn once.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/Rank.h"
#include "platform/runtime/Log.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using Star::Backend::Code;

int CodeOf(Code code) { return static_cast<int>(code); }

// The service expects data to be a string that itself holds JSON, so an object is dumped to text
// first. A string is passed on unchanged, which lets a test send text that is not valid JSON. Code
// and data are returned together so that one comparison covers both.
Json PushFans(BackendClient& client, Json data) {
    const Answer answer = client.Post("/prod/api/user/data/push", {{"data", data.is_string() ? data : Json(data.dump())}});
    return Json{{"code", answer.code}, {"data", answer.data}};
}

// With dev off RivalsOf returns nobody, so the list holds only the accounts a test creates and
// places can be stated exactly.
Star::Backend::BackendConfig WithoutRivals(const std::string& dir) {
    auto config = TestConfig(dir);
    config.dev = false;
    return config;
}

TEST(BackendRank, PushedFansRankTodayWithPrizesByPlace) {
    BackendFixture backend(WithoutRivals(""));
    auto a = backend.Player("device-a");
    std::int64_t uidB = 0;
    auto b = backend.Player("device-b", &uidB);
    auto c = backend.Player("device-c");
    auto idle = backend.Player("device-idle");
    backend.clock.Advance(1);
    a->Login("device-a");  // logging in again adds no second entry
    // Four accounts have logged in and none has pushed, so the list is empty: a login alone gives
    // no place.
    EXPECT_EQ(a->Post("/prod/api/rank/today").data, (Json{{"rank_list", Json::array()}}));

    // Pushing fans pays nothing by itself, so the cash in the answer stays 0.
    EXPECT_EQ(PushFans(*a, {{"add_fans", 12}}), (Json{{"code", 0}, {"data", {{"cash", 0}}}}));
    PushFans(*a, {{"add_fans", 3}});
    PushFans(*b, {{"add_fans", 40}});
    PushFans(*c, {{"add_fans", 1}});
    PushFans(*c, {{"add_fans", 0}});
    // Read by the idle player, who has no fans and must not find an entry of their own.
    const Json list = idle->Post("/prod/api/rank/today").data.at("rank_list");
    ASSERT_EQ(list.size(), 3u);  // nobody without fans today
    // Pushes of one day add up: b has 40, a has 12 + 3 = 15 and c has 1 + 0 = 1. The first three
    // places win 500, 300 and 100.
    const struct {
        int ranking;
        int fans;
        int reward;
    } expected[] = {{1, 40, 500}, {2, 15, 300}, {3, 1, 100}};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].at("ranking"), expected[i].ranking);
        EXPECT_EQ(list[i].at("add_fans"), expected[i].fans);
        EXPECT_EQ(list[i].at("reward_cash"), expected[i].reward);
        EXPECT_EQ(list[i].at("avatar"), "");
    }
    // A player who has set no name is listed under a default one built from the uid.
    EXPECT_EQ(list[0].at("nick_name"), "游客" + std::to_string(uidB));
    // The five are ranking, add_fans, reward_cash, avatar and nick_name. A further field in the
    // answer fails here.
    EXPECT_EQ(list[0].size(), 5u);

    backend.clock.Advance(24 * 3600);  // a new day starts empty
    EXPECT_EQ(a->Post("/prod/api/rank/today").data.at("rank_list").size(), 0u);
}

TEST(BackendRank, RefusesPushesThatAreNotFans) {
    BackendFixture backend;  // at most 1000 units a push
    auto client = backend.Player("device-push");
    // In turn: text that is not JSON, JSON that is not an object, a negative count, one above the
    // limit of 1000, a number given as a string, and an object without add_fans.
    for (const Json& data : {Json("not json"), Json("[1]"), Json(Json{{"add_fans", -1}}.dump()), Json(Json{{"add_fans", 1001}}.dump()),
                             Json(Json{{"add_fans", "5"}}.dump()), Json(Json{{"other", 5}}.dump())}) {
        EXPECT_EQ(PushFans(*client, data).at("code"), CodeOf(Code::BadRequest)) << data.dump();
    }
    // Posted directly because PushFans would dump the 5 into a string, and the case is a data
    // field that is not a string at all.
    EXPECT_EQ(client->Post("/prod/api/user/data/push", {{"data", 5}}).code, CodeOf(Code::BadRequest));
}

TEST(BackendRank, AnAccountsFansOfADayStayWithinWhatPlayCanProduce) {
    Engine::LogCapture log(true);
    auto config = WithoutRivals("");
    config.dailyFansCap = 50;
    BackendFixture backend(config);
    std::int64_t uid = 0;
    auto client = backend.Player("device-burst", &uid);
    // A burst of pushes within a second, as a forged client sends them.
    std::vector<int> codes;
    // With a cap of 50 the first two pushes reach 40. The third would make 60 and is refused
    // whole, not cut down to the 10 that would still fit, and so are the 28 after it.
    for (int i = 0; i < 31; ++i) codes.push_back(PushFans(*client, {{"add_fans", 20}}).at("code").get<int>());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 2);
    EXPECT_EQ(codes[2], CodeOf(Code::FansOverDailyCap));
    // A refused push adds nothing, so exactly 10 are left: 40 + 10 = 50 passes and one more fan
    // does not.
    EXPECT_EQ(PushFans(*client, {{"add_fans", 10}}).at("code"), 0);  // up to the bound exactly
    EXPECT_EQ(PushFans(*client, {{"add_fans", 1}}).at("code"), CodeOf(Code::FansOverDailyCap));
    EXPECT_EQ(client->Post("/prod/api/rank/today").data.at("rank_list").at(0).at("add_fans"), 50);

    // Taken once, so that begin and end below belong to the same container.
    const auto entries = log.Entries();
    const auto warned = std::count_if(entries.begin(), entries.end(), [&](const auto& entry) {
        return entry.message.find("account " + std::to_string(uid) + " refused: fans pushed past the daily bound") != std::string::npos;
    });
    // 29 refusals in the burst and the single fan afterwards: each refused push writes one warning
    // that names the account.
    EXPECT_EQ(warned, 30);
    backend.clock.Advance(24 * 3600);  // a new day, a new bound
    EXPECT_EQ(PushFans(*client, {{"add_fans", 20}}).at("code"), 0);
}

TEST(BackendRank, RivalsAreTheSameAllDayAndGrowTowardsTheirTotal) {
    const auto config = TestConfig("");
    // Days are counted in whole spans of 86400 seconds, and the same number is passed to RivalsOf.
    const std::int64_t day = kTestDayStart / 86400;
    const auto morning = Star::Backend::Rank::RivalsOf(config, day, kTestDayStart + 6 * 3600);
    const auto evening = Star::Backend::Rank::RivalsOf(config, day, kTestDayStart + 18 * 3600);
    // 30 hours after the day began is already the next morning, so these are the finished totals
    // of the day.
    const auto end = Star::Backend::Rank::RivalsOf(config, day, kTestDayStart + 30 * 3600);
    const auto nextDay = Star::Backend::Rank::RivalsOf(config, day + 1, kTestDayStart + 30 * 3600);
    ASSERT_EQ(morning.size(), 4u);
    for (size_t i = 0; i < morning.size(); ++i) {
        EXPECT_EQ(morning[i].nickName, evening[i].nickName);
        // Equality is allowed, because a rival need not gain a whole fan between two moments. The
        // count must never go down, or a player would see a rival lose fans during the day.
        EXPECT_LE(morning[i].fans, evening[i].fans);
        EXPECT_LE(evening[i].fans, end[i].fans);
        EXPECT_GT(end[i].fans, 0);
    }
    // The same arguments give the same rival again, so the list does not change between two
    // requests made at one moment.
    EXPECT_EQ(Star::Backend::Rank::RivalsOf(config, day, kTestDayStart + 6 * 3600)[0].fans, morning[0].fans);
    bool differs = false;
    for (size_t i = 0; i < end.size(); ++i) differs |= end[i].fans != nextDay[i].fans;
    EXPECT_TRUE(differs);

    // Outside development there must be no simulated rivals, since they would take places and
    // prizes from real players.
    auto production = config;
    production.dev = false;
    EXPECT_TRUE(Star::Backend::Rank::RivalsOf(production, day, kTestDayStart).empty());
}

TEST(BackendRank, DevelopmentListMixesRivalsInOrder) {
    BackendFixture backend;
    // Late in the day, when the rivals have had 23 hours to grow. The clock is set before the
    // login, so the player's whole session lies in this day.
    backend.clock.Set(kTestDayStart + 23 * 3600);
    auto client = backend.Player("device-dev");
    PushFans(*client, {{"add_fans", 200}});
    const Json list = client->Post("/prod/api/rank/today").data.at("rank_list");
    ASSERT_EQ(list.size(), 5u);  // four rivals and the player
    bool playerListed = false;
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].at("ranking"), static_cast<int>(i + 1));
        if (i > 0) {
            // Equal counts may stand next to each other, so only a rise from one place to the next
            // is an error.
            EXPECT_GE(list[i - 1].at("add_fans").get<int>(), list[i].at("add_fans").get<int>());
        }
        // The entry carries no uid to compare, so the player is recognised by the 200 fans just
        // pushed.
        playerListed |= list[i].at("add_fans") == 200;
    }
    EXPECT_TRUE(playerListed);
}

TEST(BackendRank, YesterdaysPrizeComesWithTheUserRecordAndIsDrawnOnce) {
    BackendFixture backend(WithoutRivals(""));
    std::int64_t uidA = 0;
    auto a = backend.Player("device-a", &uidA);
    auto b = backend.Player("device-b");
    auto absent = backend.Player("device-absent");
    PushFans(*a, {{"add_fans", 20}});
    PushFans(*b, {{"add_fans", 30}});
    // A balance other than zero shows later that the prize is added to the cash and does not
    // replace it.
    backend.GiveCash(uidA, 70);
    const auto rewardOf = [](BackendClient& client) { return client.Post("/prod/api/info", {{"android_id", "x"}}).data.at("rank_reward"); };
    EXPECT_EQ(rewardOf(*a), (Json{{"ranking", 0}, {"reward_cash", 0}}));  // today's race is still on

    backend.clock.Advance(24 * 3600);
    PushFans(*absent, {{"add_fans", 500}});  // today's fans do not change yesterday
    // Yesterday b had 30 fans and a had 20, so a is second and wins 300. The 500 fans pushed today
    // count for today alone.
    EXPECT_EQ(rewardOf(*a), (Json{{"ranking", 2}, {"reward_cash", 300}}));
    EXPECT_EQ(rewardOf(*b), (Json{{"ranking", 1}, {"reward_cash", 500}}));
    EXPECT_EQ(rewardOf(*absent), (Json{{"ranking", 0}, {"reward_cash", 0}}));

    const Answer draw = a->Post("/prod/api/rank/draw_reward");
    ASSERT_EQ(draw.code, 0) << draw.raw;
    // 70 + 300 = 370: cash is the new balance and reward_cash the part that was drawn.
    EXPECT_EQ(draw.data, (Json{{"cash", 370}, {"reward_cash", 300}}));
    backend.clock.Advance(1);
    EXPECT_EQ(a->Post("/prod/api/rank/draw_reward").code, CodeOf(Code::RankRewardAlreadyDrawn));
    // Once drawn, the prize also disappears from the user record, so the game does not offer it
    // again.
    EXPECT_EQ(rewardOf(*a), (Json{{"ranking", 0}, {"reward_cash", 0}}));
    // Having had no prize is told apart from having drawn it already.
    EXPECT_EQ(absent->Post("/prod/api/rank/draw_reward").code, CodeOf(Code::NoRankReward));
    EXPECT_EQ(a->Post("/prod/api/withdraw/list").code, 0);

    // Yesterday is now a day on which b pushed nothing, so the 500 that b never drew can no longer
    // be claimed. The token from the first login has to work through both day changes.
    backend.clock.Advance(24 * 3600);  // an undrawn prize lasts one day
    EXPECT_EQ(rewardOf(*b), (Json{{"ranking", 0}, {"reward_cash", 0}}));
    EXPECT_EQ(b->Post("/prod/api/rank/draw_reward").code, CodeOf(Code::NoRankReward));
}

} // namespace
} // namespace StarTest
