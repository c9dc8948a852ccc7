#pragma once
// A popup page that lists rows in a scroll view over a full-screen mask: the mask and the close
// button close it, and the rows are made once, when it starts. The task page and the rank page
// are such pages; their layouts share the element paths below.
#include <vector>

#include "framework/pages/PageBase.h"
#include "framework/pages/UIExtensionStreams.h"
#include "game/earning/RowTemplates.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"
#include "platform/ui/Selectable.h"

namespace Star {

template <class Row>
class ListPage : public OFramework::Page::PageBase {
public:
    // The rows made so far and still there, in list order.
    std::vector<Row*> Rows() const { return Alive(rows_); }
    // Whether the list has been filled (or given up).
    bool IsBuilt() const { return built_; }

    void Deserialize(const Engine::Json& properties) override {
        PageBase::Deserialize(properties);
        maskButton_ = LayoutComponent<Engine::Button>("EventMask_tr");
        btnClose_tr = LayoutComponent<Engine::Button>("EventMask_tr/constNode/btnClose_tr");
        Content_tr = LayoutNode("EventMask_tr/constNode/bg/Scroll View/Viewport/Content_tr");
    }

protected:
    void OnPageStart() override {
        const auto close = [this] { Close(); };
        OFramework::Page::UIExtensionStreams::AddButtonClick(btnClose_tr.Get(), close, *this);
        OFramework::Page::UIExtensionStreams::AddButtonClick(maskButton_.Get(), close, *this);
        Fill().Forget(GetCancellationTokenOnDestroy());
    }
    // Makes the rows, one after the other (AddRow each).
    virtual Engine::Task<void> BuildRows() = 0;
    void AddRow(Row* row) { rows_.emplace_back(row); }

    Engine::WeakRef<Engine::Node> Content_tr;

private:
    Engine::Task<void> Fill() {
        auto build = BuildRows();
        co_await build;
        built_ = true;
    }

    std::vector<Engine::WeakRef<Row>> rows_;
    bool built_ = false;
    Engine::WeakRef<Engine::Button> maskButton_;
    Engine::WeakRef<Engine::Button> btnClose_tr;
};

} // namespace Star
