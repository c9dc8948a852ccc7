/*
 * Loads the game's configuration tables through the framework's managers and checks what their
 * typed rows return. One test reads the tables in the repository's assets folder; the other writes
 * two small tables of its own, so that gaps and range limits can be checked exactly. Both go
 * through StartOn and then Ossel::GetCfg. TrainCfg needs one step more: its ladders hold steps
 * only after FillCfgInfos has been given the TrainCfgInfo table.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/core/Ossel.h"
#include "game/cfg/EconomyCfg.h"
#include "game/cfg/InvestCfg.h"
#include "game/cfg/OriginalAttribute.h"
#include "game/cfg/TaskCfg.h"
#include "game/cfg/TrainCfg.h"
#include "game/cfg/TrainCfgInfo.h"
#include "tests/framework/res/FrameworkFixture.h"

using namespace Game::Cfg;
using OFramework::Ossel;

namespace {

class GameTablesTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    // The root is set before the managers start, so whatever they load comes from this folder.
    // Call it once the test's own files are written.
    void StartOn(const std::filesystem::path& root) {
        Engine::AssetDatabase::Current().SetRoot(root);
        Start({"OFramework.Res.AAResManager", "OFramework.Cfg.CfgManager"});
    }
};

} // namespace

TEST_F(GameTablesTest, EveryCommittedTableReadsWithoutAWarning) {
    StartOn(StarTest::SourceDir() / "assets");
    auto stars = Ossel::GetCfg<OriginalAttribute>();
    auto films = Ossel::GetCfg<EconomyCfg>();
    auto invests = Ossel::GetCfg<InvestCfg>();
    auto tasks = Ossel::GetCfg<TaskCfg>();
    auto ladders = Ossel::GetCfg<TrainCfg>();
    auto steps = Ossel::GetCfg<TrainCfgInfo>();
    for (const OFramework::Cfg::EERowDataCollection* table :
         std::initializer_list<const OFramework::Cfg::EERowDataCollection*>{stars.get(), films.get(), invests.get(),
                                                                             tasks.get(), ladders.get(), steps.get()}) {
        ASSERT_NE(table, nullptr);
        EXPECT_GT(table->GetEntryCount(), 0);
    }
    // The message is streamed only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;

    // The login task comes first; a star row carries all of its columns.
    EXPECT_EQ(tasks->GetEntryByIndex(0)->Task(), "每日登录游戏");
    EXPECT_EQ(tasks->GetEntryByKey(1)->Count(), 1);
    const auto* star = stars->GetEntryByKey(10);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->level(), 1);
    EXPECT_EQ(star->halfAtlasName(), "Pets/Half");
    EXPECT_FALSE(star->flags().empty());
    EXPECT_FALSE(invests->GetEntryByIndex(invests->GetEntryCount() - 1)->Cost().empty());
    EXPECT_EQ(films->GetEntryByKey(101)->flags().size(), 1u);

    // Training costs outgrow 32 bits.
    std::int64_t dearest = 0;
    for (auto& step : steps->EntryList()) dearest = std::max(dearest, step->Cost());
    EXPECT_GT(dearest, std::int64_t{1} << 31);

    // The committed ladders are complete: every key of every range has its step.
    ladders->FillCfgInfos(*steps);
    // Both ends of a range count, so 1 to 3 needs three steps. Steps are keyed by fans and a
    // repeated fan count throws, so a smaller size means that an id in the range has no row.
    for (auto& ladder : ladders->EntryList())
        EXPECT_EQ(static_cast<int>(ladder->CfgInfos().size()), ladder->Dataend() - ladder->Datastart() + 1) << ladder->Id();
}

TEST_F(GameTablesTest, ALadderHoldsTheStepsOfItsRangeThatExistKeyedByTheirFans) {
    // The first range has a gap at id 2, and its rows come out of order. The second ends at the
    // largest 32-bit int, where a loop counting in int up to and including the end would overflow.
    Write("resources/Ossel/Cfgs/TrainCfg.json",
          R"({"_entryList": [{"_id": 10, "_level": 1, "_datastart": 1, "_dataend": 3},
                             {"_id": 20, "_level": 2, "_datastart": 2147483000, "_dataend": 2147483647}]})");
    Write("resources/Ossel/Cfgs/TrainCfgInfo.json",
          R"({"_entryList": [{"_dataId": 3, "_fans": 40, "_cost": 9000000000},
                             {"_dataId": 1, "_fans": 0, "_cost": 5},
                             {"_dataId": 4, "_fans": 90}]})");
    StartOn(AssetRoot());
    auto ladders = Ossel::GetCfg<TrainCfg>();
    auto steps = Ossel::GetCfg<TrainCfgInfo>();
    ladders->FillCfgInfos(*steps);

    const auto& ladder = ladders->GetEntryByKey(10)->CfgInfos();
    // Of ids 1 to 3 only 1 and 3 exist, and id 4 lies outside the range. The keys are therefore 0
    // and 40, the fans of those two steps, not their ids.
    ASSERT_EQ(ladder.size(), 2u);
    EXPECT_EQ(ladder.at(0)->DataId(), 1);
    EXPECT_EQ(ladder.at(40)->DataId(), 3);
    EXPECT_EQ(ladder.at(40)->Cost(), 9000000000);
    EXPECT_TRUE(ladders->GetEntryByKey(20)->CfgInfos().empty());

    // Two steps at one fan count are an error.
    EXPECT_THROW(ladders->GetEntryByKey(10)->AddCfgInfo(steps->EntryByKey(1)), std::invalid_argument);
}
