#pragma once
// The task page: a row for every task of the table not claimed yet, in table order.
#include "game/earning/ListPage.h"
#include "game/earning/tasks/taskItem.h"

namespace Star {

class UITask : public ListPage<taskItem> {
public:
    static constexpr const char* PATH = "Task/UITask";

protected:
    Engine::Task<void> BuildRows() override;
};

} // namespace Star
