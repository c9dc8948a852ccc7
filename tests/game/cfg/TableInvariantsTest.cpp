// The six tables the game ships, loaded through the configuration manager as the game loads
// them, keep what the game's code relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/cfg/CfgManager.h"
#include "framework/core/Ossel.h"
#include "game/cfg/EconomyCfg.h"
#include "game/cfg/InvestCfg.h"
#include "game/cfg/OriginalAttribute.h"
#include "game/cfg/TaskCfg.h"
#include "game/cfg/TrainCfg.h"
#include "game/cfg/TrainCfgInfo.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/bigint/BigInteger.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TempDir.h"

using namespace Game::Cfg;
using Engine::LogType;
using OFramework::Ossel;

namespace {

constexpr int kLevelCap = 30;
constexpr int kFilmTabLevel = 8; // the film tab opens with the first level-8 star
constexpr int kFilmSlots = 4;
// Claimed tasks are bits of one int and bit numbers wrap at 32, so a task at index 32 would share
// the login's bit 0.
constexpr int kTaskMaskBits = 32;

// Each test gets its own runtime, log capture and managers, and reads the repository's tables. The
// log is checked after the test body, so a warning or error from any load in the test fails it
// even when the values look right.
class TableInvariants : public testing::Test {
protected:
    TableInvariants() {
        Engine::AssetDatabase::Current().SetRoot(StarTest::SourceDir() / "assets");
        auto* res = Ossel::CreateManager("OFramework.Res.AAResManager");
        auto* cfg = Ossel::CreateManager("OFramework.Cfg.CfgManager");
        // An exception is used because the ASSERT macros return from the function, which a
        // constructor does not allow. GoogleTest reports the throw as a failure and skips the test
        // body.
        if (!res || !cfg) throw std::runtime_error("the managers were not made");
        res->Initialize();
        cfg->Initialize();
    }
    ~TableInvariants() override {
        EXPECT_EQ(log.Count(LogType::Warning), 0u);
        EXPECT_EQ(log.Count(LogType::Error), 0u);
    }

    template <class T>
    const T& Table() {
        auto table = Ossel::GetCfg<T>(); // the manager keeps it cached
        // ASSERT cannot be used in a function that returns a value, so a missing table throws and
        // the caller never gets a null reference.
        if (!table) throw std::runtime_error("the table " + std::string(T::kClassName) + " did not load");
        return *table;
    }

    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log{true};
};

// Every row is present and found by its key, and no two rows share one.
template <class T>
void ExpectUniqueKeys(const T& table) {
    std::set<int> keys;
    ASSERT_GT(table.GetEntryCount(), 0) << T::kClassName;
    for (int i = 0; i < table.GetEntryCount(); ++i) {
        const auto* row = table.GetEntryByIndex(i);
        // This ends the check of this table only; the caller goes on to the next one.
        ASSERT_NE(row, nullptr) << T::kClassName << " row " << i;
        EXPECT_TRUE(keys.insert(row->GetKeyProtertyValue()).second) << T::kClassName << " key " << row->GetKeyProtertyValue();
        // The lookup must return this very row. With a shared key it could return only one of the
        // two rows, so the other would fail here as well.
        EXPECT_EQ(table.GetEntryByKey(row->GetKeyProtertyValue()), row) << T::kClassName;
    }
}

template <class T>
std::vector<const typename T::EntryType*> Rows(const T& table) {
    // The pointers follow the table's row order and belong to the table, so they must not outlive
    // it.
    std::vector<const typename T::EntryType*> rows;
    for (int i = 0; i < table.GetEntryCount(); ++i) rows.push_back(table.GetEntryByIndex(i));
    return rows;
}

} // namespace

TEST_F(TableInvariants, EveryTableLoadsWithUniqueKeys) {
    ExpectUniqueKeys(Table<OriginalAttribute>());
    ExpectUniqueKeys(Table<TrainCfg>());
    ExpectUniqueKeys(Table<TrainCfgInfo>());
    ExpectUniqueKeys(Table<InvestCfg>());
    ExpectUniqueKeys(Table<EconomyCfg>());
    ExpectUniqueKeys(Table<TaskCfg>());
}

TEST_F(TableInvariants, EveryLevelHasOneMaleAndOneFemaleStar) {
    const auto& stars = Table<OriginalAttribute>();
    // Integer division would let 61 rows pass as 30 levels; the checks per level below rule out
    // the odd row.
    EXPECT_EQ(stars.GetEntryCount() / 2, kLevelCap) << "the level cap is half the rows";
    std::map<int, std::multiset<int>> sexesByLevel;
    for (const auto* row : Rows(stars)) {
        // A multiset keeps repeats, so two male stars give {0, 0} and fail. Any sex other than 0
        // counts as 1.
        sexesByLevel[row->level()].insert(row->sex() == 0 ? 0 : 1);
        EXPECT_FALSE(row->petName().empty()) << row->id();
        EXPECT_GE(row->flags().size(), 2u) << row->id();
        EXPECT_LE(row->flags().size(), 4u) << row->id();
    }
    for (int level = 1; level <= kLevelCap; ++level)
        EXPECT_EQ(sexesByLevel[level], (std::multiset<int>{0, 1})) << "level " << level;
    // The loop looks only at levels 1 to 30; this catches a star whose level lies outside them.
    EXPECT_EQ(sexesByLevel.size(), static_cast<size_t>(kLevelCap));
}

// Training looks its step up by the star's exact fans: every value from the starting fans up to
// and including the ladder's top must have a row.
TEST_F(TableInvariants, EveryStarHasACompleteTrainingLadder) {
    const auto& stars = Table<OriginalAttribute>();
    auto ladders = Ossel::GetCfg<TrainCfg>();
    ASSERT_NE(ladders, nullptr);
    // Filling changes the ladders, so they are fetched as a mutable pointer and not through
    // Table(), which returns a const reference.
    ladders->FillCfgInfos(Table<TrainCfgInfo>());
    for (const auto* star : Rows(stars)) {
        const auto* ladder = ladders->GetEntryByKey(star->id());
        ASSERT_NE(ladder, nullptr) << "star " << star->id();
        EXPECT_EQ(ladder->Level(), star->level());
        const auto& steps = ladder->CfgInfos();
        ASSERT_TRUE(steps.contains(star->fansNum())) << "star " << star->id() << " at its starting fans";
        // The step at the starting fans names the top of the whole ladder, and each later step
        // must name the same one.
        const int top = steps.at(star->fansNum())->Fansmax();
        EXPECT_GT(top, star->fansNum()) << "star " << star->id();
        std::int64_t lastCost = 0;
        for (int fans = star->fansNum(); fans <= top; ++fans) {
            ASSERT_TRUE(steps.contains(fans)) << "star " << star->id() << " at " << fans << " fans";
            const auto& step = *steps.at(fans);
            EXPECT_EQ(step.Fansmax(), top);
            // Starting from 0, this asks for a positive first cost and a strict rise from each fan
            // count to the next.
            EXPECT_GT(step.Cost(), lastCost) << "star " << star->id() << " at " << fans << " fans";
            EXPECT_GE(step.Rewardtime(), 1);
            lastCost = step.Cost();
        }
        // The loop has found every step from start to top, so an equal size means there are none
        // outside. A start of 10 and a top of 12 would need exactly 3.
        EXPECT_EQ(steps.size(), static_cast<size_t>(top - star->fansNum() + 1)) << "star " << star->id();
    }
}

// A film shoots with four stars whose tags together cover the film's; the stars offered are the
// unlocked levels, one star per level of the sex the player signed, and the tab opens at level 8.
// So every film must be castable whichever sex was signed at each level.
TEST_F(TableInvariants, EveryFilmCanBeCastWhenTheFilmTabOpensWhicheverSexesWereSigned) {
    std::map<std::string, unsigned> bitOf;
    auto maskOf = [&](const std::vector<std::string>& tags) {
        unsigned mask = 0;
        // A new tag takes the next free bit, since size() is read before the insertion; a known
        // tag keeps its bit. Tags {a, b} give 0b11, and {b, c} after them give 0b110. An unsigned
        // mask has room for 32 different tags.
        for (const auto& tag : tags) mask |= 1u << bitOf.try_emplace(tag, static_cast<unsigned>(bitOf.size())).first->second;
        return mask;
    };
    // Levels are used as indexes directly, so entry 0 stays empty.
    std::vector<std::array<unsigned, 2>> byLevel(kFilmTabLevel + 1); // [level][sex]
    for (const auto* star : Rows(Table<OriginalAttribute>()))
        if (star->level() <= kFilmTabLevel) byLevel[star->level()][star->sex() == 0 ? 0 : 1] = maskOf(star->flags());

    // Some four of the signed stars (or fewer) cover `need`.
    auto castable = [&](auto& self, const std::vector<unsigned>& signed_, unsigned need, size_t from, int slots) -> bool {
        if (need == 0) return true;
        if (slots == 0) return false;
        for (size_t i = from; i < signed_.size(); ++i)
            if (self(self, signed_, need & ~signed_[i], i + 1, slots - 1)) return true;
        return false;
    };
    for (const auto* film : Rows(Table<EconomyCfg>())) {
        EXPECT_GE(film->flags().size(), 1u) << film->id();
        EXPECT_LE(film->flags().size(), 5u) << film->id();
        EXPECT_FALSE(film->filmName().empty() || film->script().empty()) << film->id();
        // Eight levels with two sexes give 256 choices. Bit level - 1 picks the sex, so choice 5
        // (0b101) signs the female star at levels 1 and 3 and the male star elsewhere.
        for (unsigned choice = 0; choice < (1u << kFilmTabLevel); ++choice) {
            std::vector<unsigned> signed_;
            for (int level = 1; level <= kFilmTabLevel; ++level) signed_.push_back(byLevel[level][(choice >> (level - 1)) & 1u]);
            // A film tag that no star up to level 8 carries gets a bit of its own, which no pick
            // can clear, so the film fails at the first choice.
            ASSERT_TRUE(castable(castable, signed_, maskOf(film->flags()), 0, kFilmSlots))
                << "film " << film->id() << ", sexes signed (bit per level, 1 = female) " << choice;
        }
    }
}

TEST_F(TableInvariants, TheTasksFitTheClaimedMaskWithTheDailyLoginFirst) {
    const auto tasks = Rows(Table<TaskCfg>());
    EXPECT_LE(tasks.size(), static_cast<size_t>(kTaskMaskBits));
    ASSERT_FALSE(tasks.empty());
    EXPECT_EQ(tasks[0]->Type(), 0) << "index 0 is the daily login";
    // Index 0 is left out because the login has type 0; each other task needs a type from 1 to 4
    // and a positive count.
    for (size_t i = 1; i < tasks.size(); ++i) {
        EXPECT_GE(tasks[i]->Type(), 1) << "only index 0 is a login task";
        EXPECT_LE(tasks[i]->Type(), 4) << tasks[i]->Id();
        EXPECT_GT(tasks[i]->Count(), 0) << tasks[i]->Id();
    }
    for (const auto* task : tasks) EXPECT_GT(task->Reward(), 0) << task->Id();
}

TEST_F(TableInvariants, InvestmentCostsRiseAlongTheTableBeyondSixtyFourBits) {
    Engine::BigInteger last;
    for (const auto* offer : Rows(Table<InvestCfg>())) {
        Engine::BigInteger cost;
        ASSERT_TRUE(Engine::BigInteger::TryParse(offer->Cost(), cost)) << offer->Id();
        // The comparison is strict, so equal neighbours fail too. It also makes the last offer the
        // dearest, which is why the final check needs only that one.
        EXPECT_GT(cost, last) << "offer " << offer->Id();
        EXPECT_GE(offer->BuffLevel(), 0);
        EXPECT_LE(offer->BuffLevel(), kLevelCap);
        EXPECT_GT(offer->BuffMul(), 0);
        last = cost;
    }
    EXPECT_FALSE(last.FitsInt64());
}
