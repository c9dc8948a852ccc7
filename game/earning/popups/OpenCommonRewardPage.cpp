// GameUtil's reward operation: the congratulation popup first, then the credit.
#include <cstdint>
#include <exception>
#include <limits>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "game/data/GameUtil.h"
#include "game/data/LocalStorage.h"
#include "game/earning/popups/RewardItem.h"
#include "game/earning/popups/UICongratsPopup.h"
#include "server/ServerManager.h"

namespace Star {
namespace {

using OFramework::ODebug;

// Cash is credited only by the back end: the balance becomes its answer, and a refusal leaves
// the balance as it was.
Engine::Task<void> CreditCash(std::int32_t fen) {
    // The caller starts this task and does not wait for it, so a failure is caught and logged
    // here, where the amount is still known.
    try {
        auto credit = Server::ServerManager::AddCash(fen);
        const auto answer = co_await credit;
        // Storage is looked up after the wait, not before, so no pointer is held while the request
        // is under way.
        auto* storage = Data::LocalStorage::Instance();
        if (!answer) {
            ODebug::LogWarning("AddCash {0} was refused; the balance stays as it was", fen);
        } else if (storage) {
            storage->PlayerInfoData().Cash() = answer->cash;
            ODebug::Log("AddCash {0}: the balance is {1}", fen, answer->cash);
        }
    } catch (const std::exception& e) {
        ODebug::LogError("AddCash {0} failed: {1}", fen, e.what());
    }
}

// Narrows an amount to the 32-bit fen count AddCash takes, holding it at the limits instead of
// letting it wrap: 3000000000 becomes 2147483647.
std::int32_t ToFen(const Engine::BigInteger& num) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    const std::int64_t value = num.ToInt64();
    return static_cast<std::int32_t>(value < lo ? lo : value > hi ? hi : value);
}

} // namespace

// Opens the popup with its own copy of the reward, then credits by type. Money is added locally
// whatever `_infom` says. Cash is requested from the back end only when `_infom` is true; a caller
// whose balance is already settled, such as the rank prize, passes false and gets the popup alone.
void GameUtil::OpenCommonRewardPage(eRewardType _type, const Engine::BigInteger& _num, bool _infom) {
    OFramework::Ossel::OpenPageAsyncForget(UICongratsPopup::PATH, RewardItem(_type, _num));
    if (_type == eRewardType::eMoney) {
        if (auto* storage = Data::LocalStorage::Instance()) {
            auto& money = storage->PlayerInfoData().Money();
            money = money.Value() + _num;
        }
    } else if (_type == eRewardType::eCash && _infom) {
        // The credit is tied to the page manager's lifetime, not to a popup's, so closing the page
        // that granted the reward does not cancel it.
        CreditCash(ToFen(_num)).Forget(OFramework::Page::PageManager::Require().LifetimeToken());
    }
}

} // namespace Star
