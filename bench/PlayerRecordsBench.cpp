// The player's game record at its busiest: a full board (12 stars) and all 30 levels unlocked.
// A plain change of Money rewrites the whole record at once; the income tick pays every level and
// hands the record to the background writer; the start of the game loads all five records.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/core/Ossel.h"
#include "framework/data/RecordWriter.h"
#include "game/data/LocalStorage.h"
#include "game/roster/TrainServer.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace {

namespace fs = std::filesystem;
using Star::Data::LocalStorage;
using Star::Data::Pet;

// A device with the game's settings under `parent`, removed at the end.
class Device {
    fs::path root_;

public:
    explicit Device(const fs::path& parent) : root_(parent / ("star-player-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(root_ / "assets/resources/Ossel/Settings");
        std::ofstream(root_ / "assets/resources/Ossel/Settings/DataSettings.json")
            << R"({"dataRootPath": "Saves", "isAesCrypted": true, "aesCryptKey": "BenchKey12345678"})";
        std::ofstream(root_ / "assets/resources/Ossel/Settings/OsselSettings.json")
            << R"({"otherManagers": ["Star.Data.LocalStorage"]})";
    }
    ~Device() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Starts the framework on this device in the running engine.
    void Start() const {
        Engine::Application::SetPersistentDataPath((root_ / "data").string());
        Engine::AssetDatabase::Current().SetRoot(root_ / "assets");
        OFramework::Ossel::Initialize();
    }
};

void FillRoster(Star::Data::PlayerInfoData& info) {
    for (int level = 1; level <= 30; ++level) {
        auto pet = std::make_shared<Pet>(level * 10, level, 0, 3, 1000000000 + level, level * 50);
        pet->SetPetPos(level <= 12 ? level - 1 : 0);
        info.AddPet(pet);
        if (level > 12) info.RemovePet(*pet);
    }
    info.Money() = Engine::BigInteger::Parse("123456789012345678901234567890");
}

// A running game on a device under `parent` with the busiest record.
struct BusyGame {
    explicit BusyGame(const fs::path& parent) : device(parent) {
        device.Start();
        FillRoster(info());
    }
    Star::Data::PlayerInfoData& info() { return LocalStorage::Instance()->PlayerInfoData(); }

    Device device;
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture quiet{true};
};

void MoneyTick(benchmark::State& state, const fs::path& parent) {
    BusyGame game(parent);
    auto& info = game.info();
    const Engine::BigInteger payout = Engine::BigInteger::Parse("98765432109876543210");
    for (auto _ : state) info.Money() = info.Money().Value() + payout;
}

// On the temporary folder's disk: each save waits for the file and its folder to reach the disk.
void BM_MoneyTickSavesThePlayerRecord(benchmark::State& state) { MoneyTick(state, fs::temp_directory_path()); }
BENCHMARK(BM_MoneyTickSavesThePlayerRecord)->Unit(benchmark::kMicrosecond);

// On a memory file system: the cost of the record's own work.
void BM_MoneyTickSavesThePlayerRecordInMemory(benchmark::State& state) { MoneyTick(state, "/dev/shm"); }
BENCHMARK(BM_MoneyTickSavesThePlayerRecordInMemory)->Unit(benchmark::kMicrosecond);

// One second of the income service on the busiest record: 30 levels paid every second under 40
// investments, Money raised once and the record handed to the background writer. Measured: the
// frame's time on the main thread, with the record's save text; the background write (its file
// sync) is waited for outside the measurement.
void IncomeTick(benchmark::State& state, const fs::path& parent) {
    BusyGame game(parent);
    auto& info = game.info();
    for (int level = 1; level <= 30; ++level) info.UpdatePetProfitSpeed(level, 1);
    auto& invest = LocalStorage::Instance()->InvestData();
    for (int id = 1; id <= 40; ++id)
        invest.AddBuffer(Star::Data::SpeedBuffer::Create(id, id % 4 == 0 ? 0 : id % 30 + 1, 2), id == 40);
    Star::TrainServer::Instance()->Init();
    for (auto _ : state) {
        game.rt.RunFrames(1, 1.0);
        state.PauseTiming();
        OFramework::Data::SaveQueue::Current().Flush();
        state.ResumeTiming();
    }
}
void BM_IncomeTick(benchmark::State& state) { IncomeTick(state, fs::temp_directory_path()); }
BENCHMARK(BM_IncomeTick)->Unit(benchmark::kMicrosecond);
void BM_IncomeTickInMemory(benchmark::State& state) { IncomeTick(state, "/dev/shm"); }
BENCHMARK(BM_IncomeTickInMemory)->Unit(benchmark::kMicrosecond);

// A change saved at once (a merge, a training step) just after the income tick handed the
// record to the background writer: the main thread's own save while the background one is on
// its way to the disk (waited for outside the measurement).
void SaveOverABackgroundWrite(benchmark::State& state, const fs::path& parent) {
    BusyGame game(parent);
    auto& info = game.info();
    for (auto _ : state) {
        state.PauseTiming();
        auto queued = info.SaveAsync();
        state.ResumeTiming();
        info.Save();
        state.PauseTiming();
        OFramework::Data::SaveQueue::Current().Flush();
        game.rt.RunFrames(1);
        state.ResumeTiming();
    }
}
void BM_SaveOverABackgroundWrite(benchmark::State& state) { SaveOverABackgroundWrite(state, fs::temp_directory_path()); }
BENCHMARK(BM_SaveOverABackgroundWrite)->Unit(benchmark::kMicrosecond);

// A start of the game: a fresh engine whose LocalStorage loads the five records.
void BM_LocalStorageStart(benchmark::State& state) {
    Device device(fs::temp_directory_path());
    {
        Engine::FakeTimeRuntime rt;
        Engine::LogCapture quiet(true);
        device.Start();
        FillRoster(LocalStorage::Instance()->PlayerInfoData());
    }
    for (auto _ : state) {
        Engine::FakeTimeRuntime rt;
        Engine::LogCapture quiet(true);
        device.Start();
        benchmark::DoNotOptimize(LocalStorage::Instance()->PlayerInfoData().UnlockPetsDic().Count());
    }
}
BENCHMARK(BM_LocalStorageStart)->Unit(benchmark::kMicrosecond);

} // namespace
