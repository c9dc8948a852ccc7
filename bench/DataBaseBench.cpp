// Saved records: Save of a record of about 5 KB of JSON (serialise, encrypt, encode, crash-safe
// write) and LoadData of it (read, decode, decrypt, parse).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/data/DataBase.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace {

namespace fs = std::filesystem;

struct Star {
    int level = 1;
    std::string name;
    std::string money = "0";
    std::vector<int> tags;
    STAR_JSON_FIELDS(Star, level, name, money, tags)
};

class BenchData : public OFramework::Data::DataRecord<BenchData> {
public:
    static constexpr std::string_view kClassName = "BenchData";
    std::string money = "123456789012345678901234567890";
    int cash = 0;
    std::vector<Star> stars;
    STAR_JSON_FIELDS(BenchData, money, cash, stars)
};

// An engine with a data folder and a settings asset under `parent`, removed at the end.
class Bench {
    Engine::FakeTimeRuntime runtime_;
    Engine::LogCapture quiet_{true};
    fs::path root_;

public:
    explicit Bench(const fs::path& parent) : root_(parent / ("star-data-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(root_ / "assets/resources/Ossel/Settings");
        std::ofstream(root_ / "assets/resources/Ossel/Settings/DataSettings.json")
            << R"({"dataRootPath": "Saves", "isAesCrypted": true, "aesCryptKey": "BenchKey12345678"})";
        Engine::Application::SetPersistentDataPath((root_ / "data").string());
        Engine::AssetDatabase::Current().SetRoot(root_ / "assets");
        for (int i = 0; i < 50; ++i)
            record.stars.push_back({i + 1, "star " + std::to_string(i), std::string(40, '7'), {1, 2, 3, 4, 5, 6}});
        record.LoadData();
    }
    ~Bench() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    size_t JsonSize() const { return Engine::ToJsonText(Engine::ToJson(record)).size(); }

    BenchData record;
};

void Save(benchmark::State& state, const fs::path& parent) {
    Bench bench(parent);
    for (auto _ : state) {
        ++bench.record.cash;
        bench.record.Save();
    }
    state.counters["json_bytes"] = static_cast<double>(bench.JsonSize());
}

// On the temporary folder's disk: each save waits for the file and its folder to reach the disk.
void BM_DataSave(benchmark::State& state) { Save(state, fs::temp_directory_path()); }
BENCHMARK(BM_DataSave)->Unit(benchmark::kMicrosecond);

// On a memory file system: the cost of the save itself.
void BM_DataSaveInMemory(benchmark::State& state) { Save(state, "/dev/shm"); }
BENCHMARK(BM_DataSaveInMemory)->Unit(benchmark::kMicrosecond);

void BM_DataCreateSaveString(benchmark::State& state) {
    Bench bench("/dev/shm");
    for (auto _ : state) benchmark::DoNotOptimize(bench.record.CreateSaveString());
}
BENCHMARK(BM_DataCreateSaveString)->Unit(benchmark::kMicrosecond);

void BM_DataLoad(benchmark::State& state) {
    Bench bench(fs::temp_directory_path());
    bench.record.Save();
    for (auto _ : state) {
        BenchData loaded;
        loaded.LoadData();
        benchmark::DoNotOptimize(loaded.stars.size());
    }
}
BENCHMARK(BM_DataLoad)->Unit(benchmark::kMicrosecond);

} // namespace
