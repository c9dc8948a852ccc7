/*
 * Turns the component's JSON into a page list and an optional seed, then acts on both in one
 * coroutine. Begin reads what Deserialize stored, so the properties have to be in place before
 * Start. It awaits one step at a time: the SDK bridges are set before the login, the seed is in
 * LocalStorage before TrainServer's Init, and one page's opening ends before the next begins.
 */
#include "app/star/PageStage.h"

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/earning/AdsManager.h"
#include "game/roster/TrainServer.h"
#include "platform/bigint/BigInteger.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "sdk/vesko/VeskoAdsSDKBridge.h"
#include "sdk/vesko/VeskoEventSDKBridge.h"
#include "sdk/vesko/VeskoSDK.h"
#include "server/ServerManager.h"

namespace Star::App {
namespace {
const bool registered = Engine::ComponentRegistry::Register<PageStage>("Star.App.PageStage");
using OFramework::ODebug;
using OFramework::Ossel;
} // namespace

PageStage::PageStage() = default;
PageStage::~PageStage() = default;

void PageStage::Deserialize(const Engine::Json& properties) {
    Engine::LayoutProperties in(properties, *this);
    in.Read("pages", pages_);
    auto player = in.Object("player");
    if (!player) return;
    // Set before any member is read, so even an empty "player" object counts as a seed, with zero
    // levels.
    NewPlayer& seed = player_.emplace();
    player->Read("levels", seed.levels);
    player->Read("redPackets", seed.redPackets);
    if (const Engine::Json* money = player->Find("money")) {
        if (!money->is_string() || !Engine::BigInteger::TryParse(money->get<std::string>(), seed.money))
            player->Reject("money", *money, "a whole amount as text");
    }
}

void PageStage::Start() { Begin().Forget(GetCancellationTokenOnDestroy()); }

Engine::Task<void> PageStage::Begin() {
    sdk_ = std::make_unique<Vesko::VeskoSDK>();
    Ossel::SdkMgr()->SetAdsBridge(std::make_shared<SDKBridge::VeskoAdsSDKBridge>());
    Ossel::SdkMgr()->SetEventBridge(std::make_shared<SDKBridge::VeskoEventSDKBridge>());
    Ads::AdsManager::Instance();
    // An exception from either await skips the rest of this block only; seeding and the pages
    // still follow, without a login.
    try {
        auto sync = Server::ServerManager::Initialize();
        co_await sync;
        auto login = Server::ServerManager::LoginAsync();
        const bool loggedIn = co_await login;
        ODebug::Log(loggedIn ? "PageStage: logged in" : "PageStage: no login; cash cannot be credited");
    } catch (const std::exception& e) {
        ODebug::LogWarning("PageStage: no login ({0}); cash cannot be credited", e.what());
    }
    SeedPlayer();
    TrainServer::Instance()->Init();
    for (const auto& page : pages_) {
        auto open = Ossel::OpenPageAsync(page);
        co_await open;
    }
    ODebug::Log("PageStage: ready");
}

void PageStage::SeedPlayer() {
    if (!player_) return;
    auto& info = Data::LocalStorage::Instance()->PlayerInfoData();
    if (!info.UnlockPetsDic().Empty()) return;
    const int levels = player_->levels;
    // Stops at the first level without a configuration row, so a "levels" beyond the table adds
    // just the levels that exist.
    for (int level = 1; level <= levels; ++level) {
        const auto* row = RecruitUtils::Instance()->GetCfgItem(level, Data::ePetSex::eMale);
        if (!row) break;
        auto pet = RecruitUtils::CreatePet(*row);
        // Positions count from 0: level 1 takes 0, and level kBoardSize + 1 starts over at 0.
        pet->SetPetPos((level - 1) % Data::PlayerInfoData::kBoardSize);
        info.AddPet(pet);
    }
    for (int level : player_->redPackets) info.UpdatePetRewardState(level, true);
    // Replaces the balance rather than adding to it.
    info.Money() = player_->money;
    ODebug::Log("PageStage: a new player with {0} levels", levels);
}

} // namespace Star::App
