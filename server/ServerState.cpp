/*
 * Fills the engine's server state on demand and keeps it. The token property and the settings are
 * created at the first request, and the settings are checked in the same step, so a fault is
 * logged once. The free functions reach the optional hooks through the current state and write to
 * the log when one is not set.
 */
#include "server/ServerState.h"

#include "framework/core/ODebug.h"
#include "platform/runtime/Runtime.h"

namespace Star::Server::detail {

namespace {
constexpr const char* kTokenKey = "token";
}

ServerState& ServerState::Current() { return Engine::Runtime::Current().Service<ServerState>(); }

OFramework::Data::LocalStringProperty& ServerState::Token() {
    if (!token_) token_ = std::make_unique<OFramework::Data::LocalStringProperty>(kTokenKey, "");
    return *token_;
}

const ServerSettings& ServerState::Settings() {
    if (!settings_) {
        // Environment or command-line values that change after this first load no longer reach
        // this state.
        settings_ = ServerSettings::Load();
        settingsProblem_ = settings_->Problem();
        if (!settingsProblem_.empty()) OFramework::ODebug::LogError("The server settings cannot be used: " + settingsProblem_);
    }
    return *settings_;
}

const std::string& ServerState::SettingsProblem() {
    // Loads first, because an empty problem would otherwise also mean "not checked yet".
    Settings();
    return settingsProblem_;
}

void Toast(const std::string& text) {
    auto& toast = ServerState::Current().toast;
    if (toast) toast(text);
    else OFramework::ODebug::Log("Toast: " + text);
}

IServerPlayerRecords* Records() {
    auto* records = ServerState::Current().records.get();
    if (!records) OFramework::ODebug::LogWarning("ServerManager has no player records to update");
    return records;
}

} // namespace Star::Server::detail
