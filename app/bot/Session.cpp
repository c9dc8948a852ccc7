/*
 * Plays the game headless on a fake clock so that a bot can drive it. The constructor builds the
 * runtime and its UI driver and makes the static engine settings, so they are in place when Start
 * runs the start-up hooks. Frame moves play on by 1/60 s, and Start and Run loop over it. Close
 * takes the session down in a fixed order.
 */
#include "app/bot/Session.h"

#include "app/star/Game.h"
#include "framework/data/RecordWriter.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/KeyedAssets.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/scene/Node.h"
#include "server/ServerSettings.h"

namespace Star::Bot {
namespace {

constexpr double kFrame = 1.0 / 60.0;

} // namespace

// skewMs_ reads clock_ because `setup` is already moved from; this needs clock_ to stay declared
// before it.
Session::Session(SessionSetup setup, std::function<void(std::int64_t)> serverClock)
    : clock_(std::move(setup)), skewMs_(clock_.deviceSkewMs), serverClock_(std::move(serverClock)) {
    runtime_ = std::make_unique<Engine::FakeTimeRuntime>(clock_.trueUtcMs + clock_.deviceSkewMs, clock_.offsetSeconds);
    driver_ = std::make_unique<Engine::UiDriver>(*runtime_);
    settle_ = App::SettleNetworkAfterEachFrame(*runtime_);
    // What `star` takes from its command line belongs to the engine that runs.
    Engine::Application::SetPersistentDataPath(clock_.dataDir.string());
    Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Simulator);
    Star::Server::ServerSettings::SetCommandLineBaseUrl(clock_.baseUrl);
    Engine::AssetDatabase::Current().SetRoot(clock_.assetRoot);
    if (serverClock_) serverClock_(TrueUtcMs() / 1000);
}

Session::~Session() { Close(); }

double Session::PlaySeconds() const { return runtime_->Fake().RealtimeSinceStartup(); }

// Counted from play time, not read off the device's clock: 2.5 s of play adds 2500 ms, whatever
// the skew.
std::int64_t Session::TrueUtcMs() const { return clock_.trueUtcMs + static_cast<std::int64_t>(PlaySeconds() * 1000.0); }

bool Session::Start(double limitSeconds) {
    runtime_->RunStartupHooks();
    sim_ = Engine::NativePlatform::Current().Simulator();
    if (sim_) {
        screen_ = sim_->Screen().Subscribe([this, shown = false](const Engine::NativeScreen& screen) mutable {
            // `shown` lives on between calls, so an overlay counts once, when it appears, and not
            // again on later notices while it stays up.
            if (screen.overlay && !shown) ++(screen.overlay->format == Engine::NativeAdFormat::RewardedVideo ? videos_ : interstitials_);
            shown = screen.overlay.has_value();
        });
    }
    auto load = Engine::KeyedAssets::LoadSceneAsync("Loading/Loading");
    const double end = PlaySeconds() + limitSeconds;
    while (PlaySeconds() < end) {
        Frame();
        Engine::Node* task = driver_->TryFind("**/UIMain/header_tr/buttons_tr/_btnTask");
        if (task && driver_->IsInteractable(*task)) return true;
    }
    Engine::Debug::LogError("Bot: the game did not reach its main page");
    return false;
}

void Session::Frame() {
    runtime_->RunFrames(1, kFrame);
    if (sim_) sim_->Flush();
    if (serverClock_) serverClock_(TrueUtcMs() / 1000);
}

void Session::Run(double seconds) {
    // Whole frames run, so the last may pass the end: 0.04 s takes three frames. Zero or less runs
    // none.
    const double end = PlaySeconds() + seconds;
    while (PlaySeconds() < end) Frame();
}

void Session::MoveDeviceClock(std::int64_t deltaMs) {
    skewMs_ += deltaMs;
    runtime_->Fake().SetUtcNow(runtime_->Fake().UtcNowMilliseconds() + deltaMs);
}

void Session::Close() {
    if (closed_ || !runtime_) return;
    closed_ = true;
    App::LeaveGame();
    // Follows the quit notice, so that the saves it queues are written too.
    OFramework::Data::SaveQueue::FlushCurrent();
    screen_.Dispose();
    settle_.Dispose();
    // driver_ was built on *runtime_, so it goes first. Once runtime_ is gone, Frame, PlaySeconds
    // and the accessors must not be used.
    driver_.reset();
    runtime_.reset();
}

} // namespace Star::Bot
