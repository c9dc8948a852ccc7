// The investment and film tabs at their busiest on the shipped tables: a change of the money
// with the 40 offers listed (the income changes it every second while the tab shows), one key
// buying all 40, and one frame of the film tab with both films shooting.
// Run from the repository's top folder (the shipped assets and tables are read from ./assets):
// build/release/bench/star_bench --benchmark_filter='InvestTab|OneKeyInvest|FilmTab'
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/earning/economy/UIEconomy.h"
#include "game/earning/invest/UIInvest.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/ui/RecyclingView.h"

namespace {

namespace fs = std::filesystem;
using Star::Data::LocalStorage;

// The game on a fresh device with all 30 levels and one tab open.
template <class Page>
class TabGame {
public:
    TabGame() : data_(fs::temp_directory_path() / ("star-earning-bench-" + std::to_string(::getpid()))) {
        Engine::Application::SetPersistentDataPath(data_.string());
        Engine::AssetDatabase::Current().SetRoot(fs::current_path() / "assets");
        OFramework::Ossel::Initialize();
        for (int level = 1; level <= 30; ++level) {
            const auto* row = Star::RecruitUtils::Instance()->GetCfgItem(level, Star::Data::ePetSex::eMale);
            if (!row) throw std::runtime_error("the star table has no level " + std::to_string(level));
            auto pet = Star::RecruitUtils::CreatePet(*row);
            pet->SetPetPos(0);
            Info().AddPet(pet);
        }
        auto open = OFramework::Ossel::OpenPageAsync<Page>(Page::PATH);
        rt.RunUntil([&] { return open.IsCompleted(); }, 2);
        page = open.Result();
        rt.RunFrames(2);
    }
    ~TabGame() {
        rt_.reset();
        std::error_code ec;
        fs::remove_all(data_, ec);
    }
    Star::Data::PlayerInfoData& Info() { return LocalStorage::Instance()->PlayerInfoData(); }

private:
    fs::path data_;
    std::optional<Engine::FakeTimeRuntime> rt_{std::in_place};
    Engine::LogCapture quiet_{true};

public:
    Engine::FakeTimeRuntime& rt = *rt_;
    Page* page = nullptr;
};

// One change of the money while the tab shows (the income's every second): with save = 1 as the
// record's observable money does it (the rows drawn again and the record written), with save = 0
// the rows alone: the shown offers' titles, prices and buy buttons.
void BM_InvestTabMoneyChange(benchmark::State& state) {
    TabGame<Star::UIInvest> game;
    if (!game.page) {
        state.SkipWithError("no investment tab");
        return;
    }
    auto* list = game.page->GetNode().Find("listview_tr")->template GetComponent<Engine::RecyclingListView>();
    Engine::BigInteger money = Engine::BigInteger::Parse("5" + std::string(10, '0'));
    for (auto _ : state) {
        if (state.range(0)) {
            money += 1;
            game.Info().Money() = money;
        } else {
            list->RefreshAllShownItem();
        }
    }
    state.counters["rows"] = static_cast<double>(list->ShownIndices().size());
}
BENCHMARK(BM_InvestTabMoneyChange)->ArgName("save")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One key with money for every offer: 40 purchases in one pass, a frame, the pass that finds
// nothing left, one save of the investments and one change of the money.
void BM_OneKeyInvestForty(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<TabGame<Star::UIInvest>> game(std::in_place);
        game->Info().Money() = Engine::BigInteger::Parse("1" + std::string(30, '0'));
        state.ResumeTiming();
        auto run = game->page->OneKeyInvest();
        game->rt.RunUntil([&] { return run.IsCompleted(); }, 2);
        state.PauseTiming();
        if (LocalStorage::Instance()->InvestData().BufferList().size() != 40) state.SkipWithError("not every offer was bought");
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OneKeyInvestForty)->Unit(benchmark::kMillisecond);

// One frame of the film tab with both films shooting: each row's second of countdown gathers,
// and once a second the bar and the countdown follow the clock.
void BM_FilmTabFrame(benchmark::State& state) {
    TabGame<Star::UIEconomy> game;
    if (!game.page) {
        state.SkipWithError("no film tab");
        return;
    }
    LocalStorage::Instance()->EconomyData().DayCountRc() = 10;
    auto run = game.page->OneKeyShoot();
    game.rt.RunUntil([&] { return run.IsCompleted(); }, 2);
    if (LocalStorage::Instance()->EconomyData().GetShootCount() != 2) state.SkipWithError("the films did not start");
    for (auto _ : state) game.rt.RunFrames(1);
}
BENCHMARK(BM_FilmTabFrame)->Unit(benchmark::kMicrosecond);

} // namespace
