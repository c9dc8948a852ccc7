// The layouts of the task, cash-out and rank screens name exactly the elements their code looks
// up: each one is built (inactive, so nothing starts) and must log no layout warning.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/Ossel.h"
#include "platform/assets/Asset.h"
#include "platform/scene/Node.h"
#include "tests/game/GameRig.h"

namespace StarTest {
namespace {

TEST(EarningLayouts, EveryLayoutNamesOnlyWhatExists) {
    GameRig rig;
    Engine::Node* shelf = Engine::Node::Create("shelf");
    shelf->SetActive(false);
    for (const char* path : {"Task/UITask", "Task/taskItem", "CollectCash/UICollectCash", "CollectCash/WithdrawItem",
                             "CollectCash/WithdrawRecordItem", "Rank/UIRank", "Rank/rankItem", "Popup/UIRankRewardPop"}) {
        SCOPED_TRACE(path);
        rig.log.Clear();
        auto load = OFramework::Ossel::LoadAsync<Engine::LayoutAsset>(path);
        ASSERT_TRUE(rig.RunUntil([&] { return load.IsCompleted(); }, 2));
        std::shared_ptr<Engine::LayoutAsset> layout = load.Result();
        ASSERT_NE(layout, nullptr);
        ASSERT_NE(layout->Instantiate(shelf), nullptr);
        for (const auto& line : rig.log.Lines(Engine::LogType::Warning)) ADD_FAILURE() << line;
        EXPECT_EQ(rig.log.Count(Engine::LogType::Error), 0u);
    }
}

} // namespace
} // namespace StarTest
