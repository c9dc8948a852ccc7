// Building a page from its layout: a 12-place board of 40 columns' worth of elements, each
// component reading its members one at a time, as a page open does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/Runtime.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"

namespace {
using namespace Engine;

// A cell: a sliced picture with a button, a level label and an icon (4 nodes, 5 components).
Json Cell(int i) {
    Json rect = {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"anchoredPosition", {i % 4 * 160 - 240, i / 4 * 160}},
                 {"size", {150, 150}}};
    return {{"name", "cell" + std::to_string(i)},
            {"rect", rect},
            {"components", {{{"type", "Image"}, {"color", "#ffe8c0"}, {"imageType", "Sliced"}, {"raycastTarget", true}},
                            {{"type", "Button"}, {"interactable", true}}}},
            {"children",
             {{{"name", "level_txtpro"},
               {"rect", {{"anchoredPosition", {0, -50}}, {"size", {140, 40}}}},
               {"components", {{{"type", "RichText"}, {"text", "Lv.3"}, {"fontSize", 28}, {"alignment", "Center"}, {"color", "#8a4b2a"}}}}},
              {{"name", "icon_img"},
               {"rect", {{"size", {100, 100}}}},
               {"components", {{{"type", "Image"}, {"preserveAspect", true}, {"raycastTarget", false}}}}},
              {{"name", "lock_img"}, {"active", false}, {"components", {{{"type", "Image"}}}}}}}};
}

void BM_LayoutInstantiate12Cells(benchmark::State& state) {
    FakeTimeRuntime runtime;
    Json root = {{"name", "Board"}, {"rect", {{"size", {720, 600}}}}, {"components", Json::array()}, {"children", Json::array()}};
    for (int i = 0; i < 12; ++i) root["children"].push_back(Cell(i));
    auto document = std::make_shared<const Json>(root);
    Node* parent = Node::Create("Canvas");
    for (auto _ : state) {
        Node* board = Layouts::Instantiate(document, *document, parent, "Bench/Board");
        benchmark::DoNotOptimize(board);
        Object::DestroyImmediate(board);
    }
    state.counters["nodes"] = 1 + 12 * 4;
}
BENCHMARK(BM_LayoutInstantiate12Cells)->Unit(benchmark::kMicrosecond);

} // namespace
