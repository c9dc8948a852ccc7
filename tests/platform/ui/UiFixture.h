#pragma once
// A headless screen for UI tests: a 720 x 1280 root canvas with a scaler and a raycaster, an
// event system, and helpers that build elements on it.
#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiDriver.h"

namespace Engine::Testing {

class UiFixture {
public:
    FakeTimeRuntime runtime;
    UiDriver driver{runtime};
    Node* canvasNode;
    Canvas* canvas;

    UiFixture() {
        canvasNode = MakeCanvas("Canvas", 0);
        canvas = canvasNode->GetComponent<Canvas>();
        Node::Create("EventSystem")->AddComponent<EventSystem>();
    }

    static Node* MakeCanvas(const std::string& name, int order) {
        Node* node = Node::Create(name);
        node->AddComponent<Canvas>()->SetSortingOrder(order);
        node->AddComponent<CanvasScaler>();
        node->AddComponent<GraphicRaycaster>();
        return node;
    }

    // A picture of `size` centred at `centre` (canvas units from the lower-left corner).
    static Node* MakeImage(const std::string& name, Node* parent, Vector2 centre, Vector2 size) {
        Node* node = Node::Create(name, parent);
        node->SetAnchors({0, 0}, {0, 0});
        node->SetSizeDelta(size);
        node->SetAnchoredPosition(centre);
        node->AddComponent<Image>();
        return node;
    }
};

} // namespace Engine::Testing
