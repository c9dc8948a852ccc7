#pragma once
// ServerManager's state for one engine: made on first use and ended with the engine, which also
// ends every task the endpoints started on their own (they are bound to `lifetime`).
#include <memory>
#include <optional>
#include <string>

#include "framework/data/LocalProperty.h"
#include "platform/runtime/Cancellation.h"
#include "platform/runtime/Subscription.h"
#include "server/ServerManager.h"
#include "server/ServerSettings.h"

namespace Vesko {
class AuthController;
}

namespace Star::Server::detail {

class ServerState {
    std::unique_ptr<OFramework::Data::LocalStringProperty> token_;
    std::optional<ServerSettings> settings_;
    std::string settingsProblem_;

public:
    static ServerState& Current();

    // The login token, read from the key-value store when first needed.
    OFramework::Data::LocalStringProperty& Token();
    // The settings, and why they cannot be used (empty when they can); loaded once.
    const ServerSettings& Settings();
    const std::string& SettingsProblem();

    std::shared_ptr<SyncTime> serverTime;
    ServerManager::BlockHook onRequest;
    ServerManager::BlockHook onResponse;
    std::shared_ptr<IServerPlayerRecords> records;
    ServerManager::ToastFunction toast;

    // The WeChat binding.
    bool m_BindFinish = false;
    std::optional<ServerResponse<BindResponse>> m_BindRes;
    Engine::Subscription authResultSubscription;
    std::weak_ptr<Vesko::AuthController> authResultSource; // the controller subscribed to

    // Declared last: it ends first, before anything its tasks might touch.
    Engine::Lifetime lifetime;
};

// The data of an endpoint's answer; absent for a non-zero code.
template <class T>
Engine::Task<std::optional<T>> DataOf(const char* api, std::optional<Engine::Json> obj, bool withBlock) {
    ServerResponse<T> response = co_await ServerManager::PostDataAsync<T>(api, std::move(obj), withBlock);
    co_return std::move(response.data);
}

// Shows a toast through the hook the page layer set; logged when there is none.
void Toast(const std::string& text);
// The player's records, or null (logged) when the player-state layer has not set them.
IServerPlayerRecords* Records();

} // namespace Star::Server::detail
