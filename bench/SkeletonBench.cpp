// Posing a skeleton of 30 bones, each with a slot and keyed in every channel.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/anim/SkeletonPose.h"

namespace {

std::shared_ptr<const Engine::SkeletonData> ThirtyBones() {
    using Json = nlohmann::ordered_json;
    Json bones = Json::array(), slots = Json::array(), tracks = Json::array();
    for (int i = 0; i < 30; ++i) {
        std::string name = std::string("b").append(std::to_string(i));
        Json bone = {{"name", name}, {"x", 10}, {"rotation", 5}};
        // Bones 1 and 2 hang from b0, and b29 from b14. A parent's index is always lower, so it is
        // listed before its children.
        if (i > 0) bone["parent"] = std::string("b").append(std::to_string((i - 1) / 2)); // a binary tree
        bones.push_back(bone);
        // The extra braces make attachments a list holding one object; without them it would
        // become the object itself.
        slots.push_back({{"name", name}, {"bone", name}, {"attachments", {{{"name", name}, {"size", {20, 20}}}}}});
        // Each key starts with a number, not a string, so the JSON library keeps these pairs as
        // arrays.
        tracks.push_back({{"bone", name}, {"channel", "rotate"}, {"keys", {{0, 0}, {0.5, 20}, {1, 0}}}});
        tracks.push_back({{"bone", name}, {"channel", "translate"}, {"keys", {{0, 0, 0}, {1, 4, 2}}}});
        tracks.push_back({{"bone", name}, {"channel", "scale"}, {"keys", {{0, 1}, {1, 1.1, 0.9}}}});
        tracks.push_back({{"slot", name}, {"channel", "alpha"}, {"keys", {{0, 1}, {1, 0.5}}}});
    }
    Json skeleton = {{"bones", bones}, {"slots", slots}, {"animations", {{{"name", "idle"}, {"tracks", tracks}}}}};
    return Engine::SkeletonData::FromJson(skeleton, "bench");
}

void BM_PoseThirtyBoneSkeleton(benchmark::State& state) {
    auto data = ThirtyBones();
    const auto* idle = data->FindAnimation("idle");
    Engine::SkeletonPose pose(data);
    double time = 0;
    for (auto _ : state) {
        // The time moves on with each pass, so successive poses differ; 60 passes cover the keys'
        // span from 0 to 1.
        time += 1.0 / 60;
        // Order matters: back to rest, then the animation's values, then the world transforms
        // worked out from them.
        pose.SetToRest();
        pose.Apply(*idle, time, true);
        pose.UpdateWorld();
        benchmark::DoNotOptimize(pose.Slots().back().world);
    }
}
BENCHMARK(BM_PoseThirtyBoneSkeleton);

} // namespace
