#pragma once
// The task page: a row for every task of the table not claimed yet, in table order.
#include <vector>

#include "framework/pages/PageBase.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Node;
} // namespace Engine

namespace Star {

class taskItem;

class UITask : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Task/UITask";

    // The rows alive now, in table order.
    std::vector<taskItem*> Rows() const;
    // Whether every row has been made.
    bool IsBuilt() const { return built_; }

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageStart() override;

private:
    Engine::Task<void> BuildRows();

    std::vector<Engine::WeakRef<taskItem>> rows_;
    bool built_ = false;
    Engine::WeakRef<Engine::Button> maskButton_;
    Engine::WeakRef<Engine::Button> btnClose_tr;
    Engine::WeakRef<Engine::Node> Content_tr;
};

} // namespace Star
