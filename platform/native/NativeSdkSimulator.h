#pragma once
// An in-process stand-in for the native SDK on the desktop. It answers the channel as the native
// side does: advertisements load after a short delay and report "ready"; a shown rewarded video
// reports "shown" and "opened", then after the simulated video "playended", "rewared" and
// "closed" (the last two in either order); WeChat authorisation answers with a code the
// reference back end accepts in its development mode; stats calls are appended to a JSON-lines
// analytics log.
//
// Timing follows the engine's real-time clock: a frame callback makes scheduled events due on
// the main thread, and the simulator's own thread hands the due messages to the listener, as
// the native side does from its thread. Tests drive it with the fake clock and Flush.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/native/NativeChannel.h"
#include "platform/native/NativeSimulatorSettings.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Observable.h"

namespace Engine {

enum class NativeAdFormat { RewardedVideo, Interstitial };

// How one shown video or interstitial ends, chosen ahead of the show.
enum class NativeShowOutcome {
    Reward,     // played to its end: "playended", then "rewared" and "closed" ("closed" alone for an interstitial)
    CloseFirst, // played to its end: "playended", then "closed" and "rewared"
    Skip,       // the viewer closes it after `interruptSeconds`: "closed", no reward
    Error,      // it fails after `interruptSeconds`: "error" with kShowErrorCode
    Silent,     // the show is taken and nothing is ever reported
};
// The words a script names the outcomes by: "reward", "close-first", "skip", "error", "silent".
std::optional<NativeShowOutcome> ParseShowOutcome(std::string_view word);

// A full-screen advertisement: a countdown and a close button.
struct NativeOverlay {
    NativeAdFormat format = NativeAdFormat::RewardedVideo;
    std::string placement;
    std::int32_t secondsLeft = 0; // whole seconds, rounded up; 0 once the video has ended
    bool operator==(const NativeOverlay&) const = default;
};

// A native advertisement band, in screen pixels.
struct NativeBand {
    std::string placement;
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const NativeBand&) const = default;
};

// What the native side is drawing over the game now.
struct NativeScreen {
    std::optional<NativeOverlay> overlay;
    std::optional<NativeBand> band;
    bool operator==(const NativeScreen&) const = default;
};

class NativeSdkSimulator final : public NativeChannel {
public:
    // Error codes of the simulator's own refusals (not loaded, another ad on screen).
    static constexpr std::int32_t kNotLoadedCode = 2001;
    static constexpr std::int32_t kBusyCode = 2002;
    // The error of a show that fails while playing.
    static constexpr std::int32_t kShowErrorCode = 2003;
    static constexpr const char* kShowErrorMessage = "video playback failed";

    NativeSdkSimulator(FrameLoop& loop, NativeSimulatorSettings settings, std::filesystem::path analyticsLogPath);
    ~NativeSdkSimulator() override;
    NativeSdkSimulator(const NativeSdkSimulator&) = delete;
    NativeSdkSimulator& operator=(const NativeSdkSimulator&) = delete;

    std::string Call(const std::string& jsonText) override;
    void SetListener(Listener listener) override;

    // Main thread only; changes apply to what is loaded or shown afterwards.
    NativeSimulatorSettings& Settings() { return settings_; }
    // Lays the members of a JSON object text over the running settings, as the settings file
    // is read; false (and a log line) when the text is not a JSON object. A new `fillSeed`
    // starts every placement's fill draws again.
    bool Configure(std::string_view jsonText, std::string_view origin = "Configure");
    // The share of this placement's loads that fill from now on (0 to 1, clamped); an empty
    // placement sets it for every placement. An advertisement already loaded stays ready.
    void SetFillRate(const std::string& placement, double rate);
    // The next video or interstitial that starts ends this way, whatever the settings say;
    // a refused show (not loaded, another ad on screen) does not use it.
    void SetNextShowOutcome(NativeShowOutcome outcome) { nextOutcome_ = outcome; }
    const ReadOnlyObservableValue<NativeScreen>& Screen() const { return screenView_; }
    // The close button of the overlay: "closed" now; a video closed before its end gets no
    // "rewared" (after its end, in the gap before "closed", the reward has already gone out).
    void CloseEarly();
    // Blocks until the simulator's thread has handed every message made due so far to the
    // listener. Tests call it after a frame; it never waits for time to pass.
    void Flush();
    const std::filesystem::path& AnalyticsLogPath() const { return analyticsLogPath_; }

private:
    struct Placement {
        bool loading = false;
        bool loaded = false;
        NativeBand band;
    };
    struct Scheduled {
        double due;
        std::uint64_t sequence;
        std::uint64_t show; // 0 for events that belong to no show
        std::function<void()> action;
    };
    struct Show {
        std::uint64_t id = 0;
        std::int32_t type = 0;
        std::string placement;
        double ends = 0;
    };

    struct Request; // one parsed call
    std::string Ads(const Request& request);
    std::string Auth(const Request& request);
    std::string Stats(const Request& request);
    std::string Tool(const Request& request);

    void Load(std::int32_t type, const std::string& placement);
    bool DrawFill(const std::string& placement);
    NativeShowOutcome TakeOutcome(const std::string& placement);
    void ShowOverlay(std::int32_t type, const std::string& placement);
    void ShowBand(const std::string& placement, const std::optional<NativeBand>& rect);
    void EndOverlay();
    void After(double seconds, std::uint64_t show, std::function<void()> action);
    void CancelShow(std::uint64_t show);
    void SendAd(const std::string& event, std::int32_t type, const std::string& placement);
    void SendAdError(std::int32_t type, const std::string& placement, std::int32_t code, const std::string& message);
    void Send(std::string text);
    void AppendAnalytics(const Request& request);
    void Pump();
    void RefreshScreen();
    void DeliveryLoop();

    FrameLoop& loop_;
    NativeSimulatorSettings settings_;
    std::filesystem::path analyticsLogPath_;
    std::FILE* analyticsLog_ = nullptr;

    // Main-thread state.
    std::map<std::string, Placement> placements_;
    std::map<std::string, std::uint64_t> fillDraws_; // draws made per placement
    std::optional<NativeShowOutcome> nextOutcome_;
    std::vector<Scheduled> schedule_; // kept sorted by (due, sequence)
    std::uint64_t sequence_ = 0;
    std::optional<Show> show_;
    std::uint64_t nextShow_ = 1;
    std::string userId_;
    ObservableValue<NativeScreen> screen_;
    ReadOnlyObservableValue<NativeScreen> screenView_;
    Subscription pump_;

    // Shared with the delivery thread.
    std::mutex outboxMutex_;
    std::condition_variable outboxChanged_;
    std::deque<std::string> outbox_;
    bool delivering_ = false;
    bool stopping_ = false;
    std::recursive_mutex listenerMutex_;
    Listener listener_;
    std::thread thread_;
};

} // namespace Engine
