// The recruit board's work on the main thread: a merge tapped on a full board (the rule, the
// record's synchronous save, the redraw of the 12 places and the next star), a recruit, and an
// idle frame of a full board (12 posed stars on their glows). Run from the repository's top
// folder (or set STAR_SOURCE_DIR) so the game's assets are found.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecordSave.h"
#include "game/data/RecruitUtils.h"
#include "game/roster/EventListener.h"
#include "game/roster/MsgMgr.h"
#include "game/roster/TutorialManager.h"
#include "game/roster/board/StarItem.h"
#include "game/roster/board/UIRecruit.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"

namespace {

namespace fs = std::filesystem;
using Star::Data::ePetSex;

// The game on a fresh device under `parent`, its board open with `stars` at places 0.. (levels
// 1, 1, 2, 2, 3, 3, ...), every level up to 12 reached, the tutorial over.
class BoardGame {
public:
    BoardGame(const fs::path& parent, int stars) : data_(parent / ("star-board-bench-" + std::to_string(::getpid()))) {
        const char* source = std::getenv("STAR_SOURCE_DIR");
        Engine::Application::SetPersistentDataPath(data_.string());
        Engine::AssetDatabase::Current().SetRoot(fs::path(source ? source : ".") / "assets");
        OFramework::Ossel::Initialize();
        Star::TutorialManager::Instance()->SetTutorialStep(Star::TutorialManager::eGuideStep::eNextGuide);
        for (int level = 12; level >= 1; --level) Put(level, 11);
        for (int i = 0; i < stars; ++i) Put(1 + i / 2, i);
        page_ = OFramework::Ossel::OpenPageAsync<Star::UIRecruit>(Star::UIRecruit::PATH);
        rt.RunUntil([&] { return Board() && Board()->IsFilled(); }, 5);
        if (!Board()) throw std::runtime_error("the board did not open (run from the repository's top folder)");
        Board()->OnPageSwitch(true);
    }
    ~BoardGame() {
        std::error_code ec;
        fs::remove_all(data_, ec);
    }
    Star::UIRecruit* Board() { return page_.IsCompleted() ? page_.Result() : nullptr; }
    Star::Data::PlayerInfoData& Info() { return Star::Data::LocalStorage::Require().PlayerInfoData(); }
    void Put(int level, int pos) {
        auto pet = Star::RecruitUtils::CreatePet(*Star::RecruitUtils::Require().GetCfgItem(level, ePetSex::eMale));
        pet->SetPetPos(pos);
        Info().AddPet(pet);
    }
    static void Click(Engine::Node& node) {
        Engine::PointerEventData data;
        Star::EventListener::Get(&node)->OnPointerClick(data);
    }
    // The board redrawn from the records, and the merge's ghosts gone.
    void Settle() {
        Star::MsgMgr::Instance()->SendMsg(Star::eMsg::eFreshPets);
        rt.RunFrames(1, 0.5);
    }

    Engine::LogCapture quiet{true};
    Engine::FakeTimeRuntime rt;

private:
    fs::path data_;
    Engine::Task<Star::UIRecruit*> page_;
};

// A tap on place 1 merges it with place 0 (two level-1 stars); the pair is put back untimed.
void Merge(benchmark::State& state, const fs::path& parent) {
    BoardGame game(parent, 12);
    Engine::Node& place = game.Board()->Places()[1]->GetNode();
    for (auto _ : state) {
        BoardGame::Click(place);
        state.PauseTiming();
        game.Put(1, 0);
        game.Put(1, 1);
        game.Settle();
        state.ResumeTiming();
    }
}
void BM_BoardMerge(benchmark::State& state) { Merge(state, fs::temp_directory_path()); }
BENCHMARK(BM_BoardMerge)->Unit(benchmark::kMicrosecond);
void BM_BoardMergeInMemory(benchmark::State& state) { Merge(state, "/dev/shm"); }
BENCHMARK(BM_BoardMergeInMemory)->Unit(benchmark::kMicrosecond);

// A tap on the recruit button puts the next star on the one free place; it is taken off untimed.
void Recruit(benchmark::State& state, const fs::path& parent) {
    BoardGame game(parent, 11);
    Engine::Node& button = *game.Board()->btnRecruit_tr;
    for (auto _ : state) {
        BoardGame::Click(button);
        state.PauseTiming();
        if (const auto* pet = game.Info().PetsDic().Find(11)) game.Info().RemovePet(**pet);
        game.Info().RecruitNum() = 20;
        game.Settle();
        state.ResumeTiming();
    }
}
void BM_BoardRecruit(benchmark::State& state) { Recruit(state, fs::temp_directory_path()); }
BENCHMARK(BM_BoardRecruit)->Unit(benchmark::kMicrosecond);
void BM_BoardRecruitInMemory(benchmark::State& state) { Recruit(state, "/dev/shm"); }
BENCHMARK(BM_BoardRecruitInMemory)->Unit(benchmark::kMicrosecond);

// One frame of a full board left alone: 12 stars posed, their glows' clips, the next star.
void BM_BoardIdleFrame(benchmark::State& state) {
    BoardGame game("/dev/shm", 12);
    for (auto _ : state) game.rt.RunFrames(1);
}
BENCHMARK(BM_BoardIdleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
