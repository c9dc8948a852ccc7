// The generated stars as the board uses them: reading a star's skeleton file, and posing a
// full board of twelve stars for one frame of their "idle". Run from the repository's top
// folder (or set STAR_SOURCE_DIR) so assets/keyed is found.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/anim/SkeletonPose.h"

namespace {

std::string StarFile(int level, bool female) {
    const char* root = std::getenv("STAR_SOURCE_DIR");
    std::string sex = female ? "female" : "male";
    std::string name = female ? "w" : "n";
    name += std::to_string(level);
    return std::string(root ? root : ".") + "/assets/keyed/Spin/" + sex + "/" + std::to_string(level) + "/" + name +
           "_SkeletonData.skeleton.json";
}

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The richest star: a halo, twinkles, a cape, a crown and a trophy.
void BM_ReadStarSkeleton(benchmark::State& state) {
    const std::string text = ReadText(StarFile(30, false));
    if (text.empty()) {
        state.SkipWithError("no generated star: run from the repository's top folder");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Engine::SkeletonData::FromText(text, "n30"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadStarSkeleton);

// Twelve places of the late game: levels 19 to 30, alternating sexes, each at its own time.
void BM_PoseABoardOfTwelveStars(benchmark::State& state) {
    std::vector<std::unique_ptr<Engine::SkeletonPose>> poses;
    std::vector<const Engine::SkeletonAnimation*> idles;
    for (int i = 0; i < 12; ++i) {
        auto data = Engine::SkeletonData::FromText(ReadText(StarFile(19 + i, i % 2 == 1)), "bench");
        if (!data || !data->FindAnimation("idle")) {
            state.SkipWithError("no generated star: run from the repository's top folder");
            return;
        }
        idles.push_back(data->FindAnimation("idle"));
        poses.push_back(std::make_unique<Engine::SkeletonPose>(data));
    }
    double time = 0;
    for (auto _ : state) {
        time += 1.0 / 60;
        for (size_t i = 0; i < poses.size(); ++i) {
            poses[i]->SetToRest();
            poses[i]->Apply(*idles[i], time + 0.17 * static_cast<double>(i), true);
            poses[i]->UpdateWorld();
            benchmark::DoNotOptimize(poses[i]->Slots().back().world);
        }
    }
}
BENCHMARK(BM_PoseABoardOfTwelveStars);

} // namespace
