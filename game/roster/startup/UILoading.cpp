/*
 * Takes the app from its first scene into the game. OnPageAwake installs the native bridges,
 * OnPageCreate watches the consent value, and OnAgree starts StartLogin, the sequence that holds
 * the rest together. There the scene load, the login and the bar overlap: LoginServer starts
 * InitProgress without awaiting it, and signals it through _resetProgress. The scene is activated
 * once the login has returned, the bar is full and the load is done.
 */
#include "game/roster/startup/UILoading.h"

#include <algorithm>
#include <exception>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "game/data/LocalStorage.h"
#include "game/data/PlayerData.h"
#include "game/data/WithdrawData.h"
#include "game/earning/AdsManager.h"
#include "game/roster/ToolsExts.h"
#include "game/roster/UIToastPopup.h"
#include "game/roster/startup/VeskoSDKObject.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "sdk/vesko/VeskoAdsSDKBridge.h"
#include "sdk/vesko/VeskoEventSDKBridge.h"
#include "server/ServerManager.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UILoading>("Star.UILoading");

using OFramework::ODebug;
using OFramework::Ossel;
using Server::ServerManager;

constexpr int kFramesBeforeConsent = 5;
constexpr int kFramesBeforeLogin = 5;
constexpr float kFull = 0.99f;
} // namespace

void UILoading::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    progressImage = LayoutComponent<Engine::Image>("progressImage");
    numTex = LayoutComponent<Engine::RichText>("numTex");
}

void UILoading::SetProgress(float value) {
    m_Progress = std::clamp(value, 0.f, 1.f);
    if (progressImage) progressImage->SetFillAmount(m_Progress);
    if (numTex) numTex->SetText(Engine::Format("{0}%", static_cast<int>(m_Progress * 100)));
}

void UILoading::OnPageAwake() {
    VeskoSDKObject::Ensure();
    // The bridges go in before the first load: listeners registered on a bridge die with it.
    Ossel::SdkMgr()->SetAdsBridge(std::make_shared<SDKBridge::VeskoAdsSDKBridge>());
    Ossel::SdkMgr()->SetEventBridge(std::make_shared<SDKBridge::VeskoEventSDKBridge>());
    ServerManager::SetToast([](const std::string& text) { Common::UIToastPopup::Show(text); });
    Ads::AdsManager::Instance()->LoadAds();
}

void UILoading::OnPageCreate(const OFramework::Arguments&) {
    ODebug::Log("开始Loading");
    SetProgress(0);
    Data::LocalStorage::PlayerData().IsPrivacyAgree() = true;
    // The page is a parameter, not a capture: parameters live in the coroutine's frame, whereas
    // captures would die with this local lambda when OnPageCreate returns.
    auto subscribe = [](UILoading* page) -> Engine::Task<void> {
        co_await Engine::DelayFrame(kFramesBeforeConsent);
        Data::LocalStorage::PlayerData()
            .IsPrivacyAgree()
            .Subscribe([page](bool agreed) { page->OnAgree(agreed); })
            .AddTo(page->GetCancellationTokenOnDestroy());
    };
    subscribe(this).Forget(GetCancellationTokenOnDestroy());
}

void UILoading::OnAgree(bool isAgree) {
    ODebug::Log("OnAgree{0}", isAgree ? "True" : "False");
    if (isAgree) {
        // The consent value may arrive more than once; the flag keeps a second true from starting
        // another login and scene load.
        if (loginStarted_) return;
        loginStarted_ = true;
        StartLogin().Forget(GetCancellationTokenOnDestroy());
        return;
    }
    Ossel::OpenChildPageAsyncForget(kPrivacyPopup, &GetNode());
}

Engine::Task<void> UILoading::StartLogin() {
    co_await Engine::DelayFrame(kFramesBeforeLogin);
    co_await PreLoadAb();
    // Asked for before the login and awaited after it, so the two can overlap; EnterGameScene does
    // the activation.
    Engine::Task<Engine::SceneInstance> sceneLoad = Ossel::LoadSceneAsync(kGameScene, Engine::LoadSceneMode::Single, false, 100);
    co_await LoginServer();
    auto full = [this] { return m_Progress >= kFull; };
    co_await Engine::WaitUntil(full);
    // InitProgress may stop at 0.99 or just above, which SetProgress truncates to 99%, so the full
    // bar and 100% are set here.
    SetProgress(1);
    Engine::SceneInstance scene = co_await sceneLoad;
    if (!scene.IsValid()) {
        ODebug::LogError("The game scene {0} could not be loaded", kGameScene);
        co_return;
    }
    EnterGameScene(scene).Forget(OFramework::Page::PageManager::Require().LifetimeToken());
}

Engine::Task<void> UILoading::EnterGameScene(Engine::SceneInstance scene) {
    co_await scene.ActivateAsync();
    Data::LocalStorage::LogGameEvent("cus_loading_success");
}

Engine::Task<void> UILoading::PreLoadAb() {
    // Not awaited, so the music does not hold up the login; the page manager's token lets the load
    // go on after this page ends.
    Ossel::LoadAsync(ToolsExts::kBgMusic).Forget(OFramework::Page::PageManager::Require().LifetimeToken());
    co_return;
}

Engine::Task<void> UILoading::LoginServer() {
    progress_ = InitProgress();
    double pause = ServerManager::kFirstAddCashPause;
    for (;;) {
        bool failed = false;
        try {
            ODebug::Log("登录1");
            co_await ServerManager::Initialize();
            ODebug::Log("登录2");
            try {
                co_await ServerManager::LoginAsync();
            } catch (const std::exception& error) {
                // The game also starts without the back end.
                ODebug::LogError(error.what());
            }
            ODebug::Log("登录OK");
            ODebug::Log("登陆成功");
            Data::LocalStorage::Require().WithdrawData().OnServerTimeOK();
        } catch (const std::exception& error) {
            _resetProgress = true;
            ODebug::LogError(error.what());
            // A catch handler may not contain co_await, so it only notes the failure and the pause
            // follows outside it.
            failed = true;
        }
        if (!failed) co_return;
        // A back end that answers nonsense is not hammered: the attempts pause as the server
        // client's retries do, and the bar runs again with the next attempt.
        co_await Engine::Delay(pause, Engine::DelayType::Realtime);
        // With a first pause p the waits run p, 2p, 4p and so on up to the cap.
        pause = std::min(pause * 2, ServerManager::kLongestAddCashPause);
        // If the bar had already filled, nothing consumed the flag raised in the catch; left true,
        // it would end the new InitProgress on its first pass.
        _resetProgress = false;
        progress_ = InitProgress();
    }
}

// Each pass checks the flag, then adds one frame's share: at 60 frames a second that is 1/60 /
// 2.5, about 0.0067, so the bar reaches 0.99 after some 149 passes, close to 2.5 seconds.
Engine::Task<void> UILoading::InitProgress() {
    SetProgress(0);
    for (;;) {
        if (_resetProgress) {
            _resetProgress = false;
            co_return;
        }
        SetProgress(m_Progress + Engine::Time::deltaTime() / kFillSeconds);
        if (m_Progress >= kFull) co_return;
        co_await Engine::NextFrame();
    }
}

} // namespace Star
