#pragma once
// The daily rank: today's list as the back end sends it, a row per place.
#include <vector>

#include "framework/pages/PageBase.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Node;
} // namespace Engine

namespace Star {

class rankItem;

class UIRank : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Rank/UIRank";

    // The rows made so far, in the list's order.
    std::vector<rankItem*> Rows() const;

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageStart() override;

private:
    // A list that cannot be had leaves the page open without rows.
    Engine::Task<void> FillList();

    std::vector<Engine::WeakRef<rankItem>> rows_;
    Engine::WeakRef<Engine::Button> maskButton_;
    Engine::WeakRef<Engine::Button> btnClose_tr;
    Engine::WeakRef<Engine::Node> Content_tr;
};

} // namespace Star
