#pragma once
// A headless engine on the fake clock with its own data folder and a server settings asset
// pointing wherever the test says, fake player records and captured toasts.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Task.h"
#include "sdk/vesko/VeskoSDK.h"
#include "server/ServerManager.h"
#include "tests/support/FramePump.h"
#include "tests/support/TempDir.h"

namespace StarTest {

// The development keys, as the shipped settings and the reference back end's development
// configuration hold them.
inline constexpr const char* kDevAesKey = "usodfevy6e3k4r6ajd8nwxdec13mvi98";
inline constexpr const char* kDevSignKey = "y7ai1h196kcjkygc6x8ickx1z2062iha";
inline constexpr const char* kDevTokenSalt = "PtEjAg4DDIyx5fpKlFlPUPjs2PjWiSV7";

// Records every call the endpoints make on the player's records.
class FakePlayerRecords final : public Star::Server::IServerPlayerRecords {
public:
    void PlayerInfoInitServerData(const Star::Server::UserInfo& info, const Star::Server::RankRewardInfo& reward) override {
        calls.push_back("PlayerInfoData.InitServerData");
        playerInfoUser = info;
        rankReward = reward;
    }
    void PlayerInitServerData(const Star::Server::UserInfo& info) override {
        calls.push_back("PlayerData.InitServerData");
        playerUser = info;
        nickName = info.nick_name;
    }
    std::string NickName() const override { return nickName; }
    void SetAvatar(const std::string& value) override { calls.push_back("Avatar=" + value); }
    void SetNickName(const std::string& value) override {
        calls.push_back("NickName=" + value);
        nickName = value;
    }
    void SetAccountType(std::int32_t value) override { calls.push_back("AccountType=" + std::to_string(value)); }
    void SetCash(std::int32_t value) override { calls.push_back("Cash=" + std::to_string(value)); }

    std::vector<std::string> calls;
    std::string nickName = "saved-nick";
    std::optional<Star::Server::UserInfo> playerInfoUser, playerUser;
    std::optional<Star::Server::RankRewardInfo> rankReward;
};

class ServerTest : public ::testing::Test {
protected:
    ServerTest();

    // Writes the settings asset the next first use of the settings reads; `caFile` only when set.
    void WriteSettings(const std::string& baseUrl, const std::string& aesKey = kDevAesKey,
                       const std::string& signKey = kDevSignKey, const std::string& tokenSalt = kDevTokenSalt,
                       const std::string& caFile = "");
    // Stores a token in the key-value store, as an earlier login would have.
    void StoreToken(const std::string& token);
    // Makes the native SDK object on the desktop simulator, with these simulator settings.
    void StartNativeSdk(const std::string& simulatorSettings = "{}");
    // Runs frames (handing the simulator's messages over after each) until `done`.
    bool Pump(const std::function<bool()>& done, PumpOptions options = {});

    template <class T>
    T Run(Engine::Task<T> task, PumpOptions options = {}) {
        if (!Pump([&task] { return task.IsCompleted(); }, options)) throw std::runtime_error("the task did not finish");
        return task.Result();
    }
    // The message of the error the task ends with.
    template <class T>
    std::string FailureOf(Engine::Task<T> task, PumpOptions options = {}) {
        try {
            Run(std::move(task), options);
        } catch (const std::exception& e) {
            return e.what();
        }
        ADD_FAILURE() << "the task did not fail";
        return {};
    }

    TempDir data;
    TempDir assets;
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log{true};
    std::shared_ptr<FakePlayerRecords> records = std::make_shared<FakePlayerRecords>();
    std::vector<std::string> toasts;
    std::unique_ptr<Vesko::VeskoSDK> sdk;
};

} // namespace StarTest
