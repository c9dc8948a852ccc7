#include "app/star/PageStage.h"

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/earning/AdsManager.h"
#include "game/roster/TrainServer.h"
#include "platform/bigint/BigInteger.h"
#include "platform/scene/ComponentRegistry.h"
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
    if (auto pages = properties.find("pages"); pages != properties.end() && pages->is_array())
        for (const auto& page : *pages)
            if (page.is_string()) pages_.push_back(page.get<std::string>());
    if (auto player = properties.find("player"); player != properties.end() && player->is_object()) player_ = *player;
}

void PageStage::Start() { Begin().Forget(GetCancellationTokenOnDestroy()); }

Engine::Task<void> PageStage::Begin() {
    sdk_ = std::make_unique<Vesko::VeskoSDK>();
    Ossel::SdkMgr()->SetAdsBridge(std::make_shared<SDKBridge::VeskoAdsSDKBridge>());
    Ossel::SdkMgr()->SetEventBridge(std::make_shared<SDKBridge::VeskoEventSDKBridge>());
    Ads::AdsManager::Instance();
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
    if (player_.is_null()) return;
    auto& info = Data::LocalStorage::Instance()->PlayerInfoData();
    if (!info.UnlockPetsDic().Empty()) return;
    const int levels = player_.value("levels", 0);
    for (int level = 1; level <= levels; ++level) {
        const auto* row = RecruitUtils::Instance()->GetCfgItem(level, Data::ePetSex::eMale);
        if (!row) break;
        auto pet = RecruitUtils::CreatePet(*row);
        pet->SetPetPos((level - 1) % Data::PlayerInfoData::kBoardSize);
        info.AddPet(pet);
    }
    if (auto packets = player_.find("redPackets"); packets != player_.end() && packets->is_array())
        for (const auto& level : *packets)
            if (level.is_number_integer()) info.UpdatePetRewardState(level.get<int>(), true);
    Engine::BigInteger money;
    if (Engine::BigInteger::TryParse(player_.value("money", "0"), money)) info.Money() = money;
    ODebug::Log("PageStage: a new player with {0} levels", levels);
}

} // namespace Star::App
