#include "game/earning/rank/UIRank.h"

#include <exception>
#include <string>

#include "framework/core/ODebug.h"
#include "framework/pages/UIExtensionStreams.h"
#include "game/earning/RowTemplates.h"
#include "game/earning/rank/rankItem.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Selectable.h"
#include "server/ServerManager.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIRank>("Star.UIRank");
} // namespace

void UIRank::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    maskButton_ = LayoutComponent<Engine::Button>("EventMask_tr");
    btnClose_tr = LayoutComponent<Engine::Button>("EventMask_tr/constNode/btnClose_tr");
    Content_tr = LayoutNode("EventMask_tr/constNode/bg/Scroll View/Viewport/Content_tr");
}

void UIRank::OnPageStart() {
    const auto close = [this] { Close(); };
    OFramework::Page::UIExtensionStreams::AddButtonClick(btnClose_tr.Get(), close, *this);
    OFramework::Page::UIExtensionStreams::AddButtonClick(maskButton_.Get(), close, *this);
    FillList().Forget(GetCancellationTokenOnDestroy());
}

Engine::Task<void> UIRank::FillList() {
    std::optional<Server::RankListResponse> response;
    try {
        auto request = Server::ServerManager::RankList();
        response = co_await request;
    } catch (const std::exception& e) {
        OFramework::ODebug::LogWarning("The rank list could not be loaded: {0}", std::string(e.what()));
    }
    if (!response) co_return;
    for (const auto& info : response->rank_list) {
        auto make = MakeRowOf<rankItem>(rankItem::PATH, Content_tr);
        rankItem* row = co_await make;
        if (!row) co_return;
        row->InitData(Content_tr.Get(), info);
        rows_.emplace_back(row);
    }
}

std::vector<rankItem*> UIRank::Rows() const {
    std::vector<rankItem*> rows;
    for (const auto& row : rows_)
        if (row) rows.push_back(row.Get());
    return rows;
}

} // namespace Star
