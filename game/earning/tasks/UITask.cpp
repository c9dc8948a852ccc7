/*
 * Builds the task page's list by walking the task table and making one row for each entry still to
 * claim. Each row is awaited before the next is begun, which keeps the rows in order.
 */
#include "game/earning/tasks/UITask.h"

#include "framework/core/Ossel.h"
#include "game/cfg/TaskCfg.h"
#include "game/data/TaskUtil.h"
#include "platform/scene/ComponentRegistry.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UITask>("Star.UITask");
} // namespace

Engine::Task<void> UITask::BuildRows() {
    auto table = OFramework::Ossel::GetCfg<Game::Cfg::TaskCfg>();
    const int count = table ? table->GetEntryCount() : 0;
    for (int index = 0; index < count; ++index) {
        if (TaskUtil::IsGained(index)) continue;
        auto make = MakeRowOf<taskItem>(taskItem::PATH, Content_tr);
        taskItem* row = co_await make;
        // Without a row the rest of the list is given up; rows added earlier stay.
        if (!row) co_return;
        const auto* task = table->GetEntryByIndex(index);
        // The row gets its table index, not its position on the page: with task 0 claimed, the
        // first row carries index 1.
        row->InitData(index, Content_tr.Get(), task->Task(), task->Reward(), TaskUtil::GetTaskReachState(index));
        AddRow(row);
    }
}

} // namespace Star
