#include "game/earning/tasks/UITask.h"

#include "framework/core/Ossel.h"
#include "framework/pages/UIExtensionStreams.h"
#include "game/cfg/TaskCfg.h"
#include "game/data/TaskUtil.h"
#include "game/earning/RowTemplates.h"
#include "game/earning/tasks/taskItem.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UITask>("Star.UITask");
} // namespace

void UITask::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    maskButton_ = LayoutComponent<Engine::Button>("EventMask_tr");
    btnClose_tr = LayoutComponent<Engine::Button>("EventMask_tr/constNode/btnClose_tr");
    Content_tr = LayoutNode("EventMask_tr/constNode/bg/Scroll View/Viewport/Content_tr");
}

void UITask::OnPageStart() {
    const auto close = [this] { Close(); };
    OFramework::Page::UIExtensionStreams::AddButtonClick(btnClose_tr.Get(), close, *this);
    OFramework::Page::UIExtensionStreams::AddButtonClick(maskButton_.Get(), close, *this);
    BuildRows().Forget(GetCancellationTokenOnDestroy());
}

Engine::Task<void> UITask::BuildRows() {
    auto table = OFramework::Ossel::GetCfg<Game::Cfg::TaskCfg>();
    const int count = table ? table->GetEntryCount() : 0;
    for (int index = 0; index < count; ++index) {
        if (TaskUtil::IsGained(index)) continue;
        auto make = MakeRowOf<taskItem>(taskItem::PATH, Content_tr);
        taskItem* row = co_await make;
        if (!row) break;
        const auto* task = table->GetEntryByIndex(index);
        row->InitData(index, Content_tr.Get(), task->Task(), task->Reward(), TaskUtil::GetTaskReachState(index));
        rows_.emplace_back(row);
    }
    built_ = true;
}

std::vector<taskItem*> UITask::Rows() const {
    std::vector<taskItem*> rows;
    for (const auto& row : rows_)
        if (row) rows.push_back(row.Get());
    return rows;
}

} // namespace Star
