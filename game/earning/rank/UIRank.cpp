/*
 * Loads the rank list from the back end and builds a row for each entry, one after another.
 */
#include "game/earning/rank/UIRank.h"

#include <exception>
#include <optional>
#include <string>

#include "framework/core/ODebug.h"
#include "platform/scene/ComponentRegistry.h"
#include "server/ServerManager.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIRank>("Star.UIRank");
} // namespace

Engine::Task<void> UIRank::BuildRows() {
    std::optional<Server::RankListResponse> response;
    try {
        auto request = Server::ServerManager::RankList();
        response = co_await request;
    } catch (const std::exception& e) {
        OFramework::ODebug::LogWarning("The rank list could not be loaded: {0}", std::string(e.what()));
    }
    // A failed request and an empty answer both end here, before a row is made.
    if (!response) co_return;
    for (const auto& info : response->rank_list) {
        auto make = MakeRowOf<rankItem>(rankItem::PATH, Content_tr);
        // Each row is awaited before the next is started, which keeps the back end's order. The
        // response lives in this coroutine, so `info` stays valid across the wait.
        rankItem* row = co_await make;
        // A row that could not be made ends the build; rows added earlier stay.
        if (!row) co_return;
        row->InitData(Content_tr.Get(), info);
        AddRow(row);
    }
}

} // namespace Star
