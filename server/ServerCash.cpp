// The cash, rank and withdrawal endpoints. They change nothing locally, except that a
// withdrawal sets the player's cash to the balance it answers.
#include <algorithm>

#include "framework/core/ODebug.h"
#include "server/ServerManager.h"
#include "server/ServerState.h"

namespace Star::Server {

Engine::Task<std::optional<AddCashResponse>> ServerManager::AddCash(std::int32_t amount) {
    // One reward is one envelope, sent again as it is on every retry: an attempt whose answer was
    // lost, or which committed after the time-out, is then answered again by the back end rather
    // than credited twice. (Past the back end's time window the envelope is refused as stale.)
    const PreparedRequest request = PrepareRequest(ApiPath::AddCash, Engine::ToJson(AddCashRequest{amount}));
    double pause = kFirstAddCashPause;
    for (;;) {
        try {
            const std::string text = co_await PostRequestAsync(request.url, request.envelope, true);
            co_return ReadResponse<AddCashResponse>(text).data;
        } catch (const RequestFailedException&) {
        } catch (const ResponseFormatException&) {
        }
        // Only transport and parsing failures come here: any other error (unusable settings)
        // would fail every attempt alike, so it reaches the caller.
        OFramework::ODebug::Log("重试");
        // A dead network is not hammered: the pause doubles up to its longest.
        co_await Engine::Delay(pause, Engine::DelayType::Realtime);
        pause = std::min(pause * 2, kLongestAddCashPause);
    }
}

Engine::Task<bool> ServerManager::AddCash(std::string data) {
    const DataPushRequest request{std::move(data)};
    const auto response = co_await PostDataAsync<AddCashResponse>(ApiPath::DataPush, Engine::ToJson(request), true);
    co_return response.code == ResultCode::Success;
}

Engine::Task<std::optional<RankListResponse>> ServerManager::RankList() {
    return detail::DataOf<RankListResponse>(ApiPath::RankToday, std::nullopt, true);
}

Engine::Task<std::optional<RankDrawRewardResponse>> ServerManager::RankDrawReward() {
    return detail::DataOf<RankDrawRewardResponse>(ApiPath::RankDrawReward, std::nullopt, true);
}

Engine::Task<std::optional<WithdrawListResponse>> ServerManager::WithdrawList() {
    return detail::DataOf<WithdrawListResponse>(ApiPath::WithdrawList, std::nullopt, true);
}

Engine::Task<ServerResponse<WithdrawResponse>> ServerManager::Withdraw(std::int32_t sku_id) {
    const WithdrawRequest request{GetAndroidID(), sku_id};
    ServerResponse<WithdrawResponse> response = co_await PostDataAsync<WithdrawResponse>(ApiPath::Withdraw, Engine::ToJson(request), false);
    if (response.code == ResultCode::Success && response.data) {
        if (IServerPlayerRecords* records = detail::Records()) records->SetCash(response.data->cash);
    }
    co_return response;
}

Engine::Task<std::optional<WithdrawRecordResponse>> ServerManager::WithdrawRecord() {
    return detail::DataOf<WithdrawRecordResponse>(ApiPath::WithdrawRecords, std::nullopt, true);
}

} // namespace Star::Server
