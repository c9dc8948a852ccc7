#pragma once
// One session of play: the game started as `star` starts it (the engine's start-up hooks, the
// framework and the player's records, the desktop simulator of the native SDK, the loading page
// and its login, then the game scene), headless on a fake clock of its own, until it is closed
// as `star` leaves (sent to the background, then the quit notice that saves what the game keeps).
// Each frame hands over the simulator's messages and waits for the back end's answers to its
// requests, so a run plays the same way however fast the machine is. The back end's clock
// follows the session's true time, which a moved device clock does not change.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Subscription.h"
#include "platform/ui/UiDriver.h"

namespace Engine {
class NativeSdkSimulator;
}

namespace Star::Bot {

struct SessionSetup {
    std::int64_t trueUtcMs = 0;     // the true time at the start
    std::int64_t deviceSkewMs = 0;  // how far the device's clock is set off it
    std::int32_t offsetSeconds = 8 * 3600;
    std::filesystem::path dataDir;
    std::filesystem::path assetRoot;
    std::string baseUrl;
};

class Session {
public:
    // `serverClock` is told the true time (Unix seconds) as it passes.
    Session(SessionSetup setup, std::function<void(std::int64_t)> serverClock);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs the start-up until the main page takes taps; false after `limitSeconds` of play.
    bool Start(double limitSeconds = 120);
    void Frame();
    // Frames for `seconds` of play.
    void Run(double seconds);
    // Moves the device's clock by `deltaMs` (the player sets the phone's time); true time runs on.
    void MoveDeviceClock(std::int64_t deltaMs);

    Engine::UiDriver& Driver() { return *driver_; }
    Engine::FakeTimeRuntime& Runtime() { return *runtime_; }
    // Seconds of play since the session began.
    double PlaySeconds() const;
    std::int64_t TrueUtcMs() const;
    std::int64_t DeviceSkewMs() const { return skewMs_; }
    // Rewarded videos and interstitials the simulator drew so far.
    std::int64_t VideosShown() const { return videos_; }
    std::int64_t InterstitialsShown() const { return interstitials_; }

    // Ends the session as closing the game does: the quit notice, then the background writes.
    void Close();

private:
    SessionSetup clock_;
    std::int64_t skewMs_ = 0;
    std::function<void(std::int64_t)> serverClock_;
    std::unique_ptr<Engine::FakeTimeRuntime> runtime_;
    std::unique_ptr<Engine::UiDriver> driver_;
    Engine::NativeSdkSimulator* sim_ = nullptr;
    Engine::Subscription screen_;
    Engine::Subscription settle_;
    std::int64_t videos_ = 0, interstitials_ = 0;
    bool closed_ = false;
};

} // namespace Star::Bot
