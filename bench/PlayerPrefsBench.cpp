// The key-value store: one change followed by a save, as a local property does on every change.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/runtime/Application.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/runtime/Runtime.h"

namespace {

// A fresh folder under `parent`, removed at the end.
struct BenchFolder {
    explicit BenchFolder(const std::string& parent) {
        std::string pattern = parent + "/star-bench-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

void SetAndSave(benchmark::State& state, const std::string& parent) {
    BenchFolder folder(parent);
    if (folder.path.empty()) {
        state.SkipWithError("no folder for the store");
        return;
    }
    Engine::FakeTimeRuntime runtime;
    Engine::Application::SetPersistentDataPath(folder.path);
    for (int i = 0; i < state.range(0); ++i) Engine::PlayerPrefs::SetString("key" + std::to_string(i), "value of key " + std::to_string(i));
    int n = 0;
    for (auto _ : state) {
        Engine::PlayerPrefs::SetInt("TutorialStep", ++n);
        benchmark::DoNotOptimize(Engine::PlayerPrefs::Save());
    }
}

// On the temporary folder's disk: each save waits for the disk to flush the file and its folder.
void BM_PlayerPrefsSetAndSave(benchmark::State& state) {
    SetAndSave(state, std::filesystem::temp_directory_path().string());
}
BENCHMARK(BM_PlayerPrefsSetAndSave)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

// On a memory file system, where a flush is free: the cost of the store itself.
void BM_PlayerPrefsSetAndSaveInMemory(benchmark::State& state) { SetAndSave(state, "/dev/shm"); }
BENCHMARK(BM_PlayerPrefsSetAndSaveInMemory)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PlayerPrefsSetWithoutSave(benchmark::State& state) {
    Engine::FakeTimeRuntime runtime;
    BenchFolder folder(std::filesystem::temp_directory_path().string());
    Engine::Application::SetPersistentDataPath(folder.path);
    int n = 0;
    for (auto _ : state) Engine::PlayerPrefs::SetInt("TutorialStep", ++n);
}
BENCHMARK(BM_PlayerPrefsSetWithoutSave);

} // namespace
