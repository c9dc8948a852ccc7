// A frame of a 2,000-node UI: component updates, pointer input with its raycast, a layout
// rebuild of one dirty list and the canvas placement.
#include <benchmark/benchmark.h>

#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace {
using namespace Engine;

// A per-frame script on some rows, as pages have countdowns.
class Ticker : public Component {
public:
    Ticker() { WantUpdate(); }
    int ticks = 0;

protected:
    void Update() override { ++ticks; }
};

void BM_UiFrame2000Nodes(benchmark::State& state) {
    FakeTimeRuntime runtime;
    Node* canvasNode = Node::Create("Canvas");
    canvasNode->AddComponent<Canvas>();
    canvasNode->AddComponent<CanvasScaler>();
    canvasNode->AddComponent<GraphicRaycaster>();
    Node::Create("EventSystem")->AddComponent<EventSystem>();
    // 40 columns of 10 rows; a row is a picture with a label, a button and two icons (5 nodes).
    int nodes = 2;
    std::vector<RichText*> labels;
    for (int c = 0; c < 40; ++c) {
        Node* column = Node::Create("column" + std::to_string(c), canvasNode);
        column->SetSizeDelta({18, 1280});
        column->SetAnchoredPosition({-351.f + 18 * c, 0});
        auto* group = column->AddComponent<VerticalLayoutGroup>();
        group->childControlHeight = group->childControlWidth = true;
        ++nodes;
        for (int r = 0; r < 10; ++r) {
            Node* row = Node::Create("row", column);
            row->AddComponent<Image>();
            if (r == 0) row->AddComponent<Ticker>();
            Node* label = Node::Create("label_txtpro", row);
            labels.push_back(label->AddComponent<RichText>());
            labels.back()->SetText("Lv." + std::to_string(r));
            Node* button = Node::Create("btn_tr", row);
            button->AddComponent<Image>();
            button->AddComponent<Button>();
            Node::Create("icon1_img", row)->AddComponent<Image>();
            Node::Create("icon2_img", row)->AddComponent<Image>()->raycastTarget = false;
            nodes += 5;
        }
    }
    runtime.RunFrames(2);
    auto& ui = UiSystem::Current();
    int frame = 0;
    for (auto _ : state) {
        ui.QueuePointer({PointerAction::Move, {static_cast<float>(frame % 720), 640}, 0});
        labels[frame % labels.size()]->SetText("Lv." + std::to_string(frame));
        runtime.RunFrames(1);
        ++frame;
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_UiFrame2000Nodes)->Unit(benchmark::kMicrosecond);

} // namespace
