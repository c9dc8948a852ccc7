/*
 * Plays the native SDK's part in process. Call checks a JSON message and hands it to the ads,
 * stats, auth or tool handler, whose string answer goes back at once. Later results are put into
 * schedule_ by After and run by Pump on the main thread. Send queues outgoing texts in outbox_,
 * and the delivery thread passes them to the listener one by one. Placements, shows and the
 * schedule have no lock and belong to the main thread; only the outbox and the listener are shared
 * with the delivery thread.
 */
#include "platform/native/NativeSdkSimulator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/json/Json.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"

namespace Engine {
namespace {

// The native side's numbers and names.
constexpr int kModuleAds = 0, kModuleStats = 1, kModuleAuth = 2, kModuleTool = 3;
constexpr std::int32_t kBanner = 0, kInterstitial = 1, kRewardedVideo = 2, kNative = 4;
constexpr std::int32_t kAuthWeChat = 1, kAuthNotImplemented = 100;

std::string Param(int index) { return "method_params" + std::to_string(index); }

// Params are numbered from 0 in the order given: Message(0, "ready", {2, "p", ""}) yields
// {"module_name":0,"module_call_method_data":{"method_name":"ready","method_params0":2,"method_params1":"p","method_params2":""}}.
std::string Message(int module, const std::string& method, const std::vector<Json>& params) {
    Json data;
    data["method_name"] = method;
    for (size_t i = 0; i < params.size(); ++i) data[Param(static_cast<int>(i))] = params[i];
    Json message;
    message["module_name"] = module;
    message["module_call_method_data"] = std::move(data);
    return ToJsonText(message);
}

std::string BoolText(bool value) { return value ? "true" : "false"; }

std::string Lookup(const std::map<std::string, std::string>& map, const std::string& key, const std::string& fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

} // namespace

std::optional<NativeShowOutcome> ParseShowOutcome(std::string_view word) {
    static constexpr std::pair<std::string_view, NativeShowOutcome> kWords[] = {
        {"reward", NativeShowOutcome::Reward}, {"close-first", NativeShowOutcome::CloseFirst},
        {"skip", NativeShowOutcome::Skip},     {"error", NativeShowOutcome::Error},
        {"silent", NativeShowOutcome::Silent},
    };
    for (auto& [text, outcome] : kWords)
        if (text == word) return outcome;
    return std::nullopt;
}

// One parsed call. data is the whole method object, so it still holds method_name beside the
// numbered arguments, and AppendAnalytics writes both.
struct NativeSdkSimulator::Request {
    int module = -1;
    std::string method;
    Json data;

    bool Has(int index) const { return data.contains(Param(index)); }
    // Missing and null arguments both read as empty, though Has reports the null one as present.
    // Other values become JSON text, so the number 5 gives "5".
    std::string Text(int index) const {
        auto it = data.find(Param(index));
        if (it == data.end() || it->is_null()) return {};
        return it->is_string() ? it->get<std::string>() : ToJsonText(*it);
    }
    // A whole number argument, clamped to int32; 0 for anything else.
    std::int32_t Int(int index) const {
        auto it = data.find(Param(index));
        if (it == data.end() || !it->is_number_integer()) return 0;
        // Unsigned values are tested first because is_number_integer holds for them too:
        // 18446744073709551615 read as int64 would turn into -1, while here it gives 2147483647.
        if (it->is_number_unsigned()) return static_cast<std::int32_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT32_MAX));
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(it->get<std::int64_t>(), INT32_MIN, INT32_MAX));
    }
};

NativeSdkSimulator::NativeSdkSimulator(FrameLoop& loop, NativeSimulatorSettings settings,
                                       std::filesystem::path analyticsLogPath)
    : loop_(loop),
      settings_(std::move(settings)),
      analyticsLogPath_(std::move(analyticsLogPath)),
      screenView_(screen_.ToReadOnly()) {
    pump_ = loop_.AddCallback(PlayerLoopTiming::Initialization, [this] { Pump(); }, LoopOrder::Input);
    thread_ = std::thread([this] { DeliveryLoop(); });
}

// The frame callback goes first, so no timed event fires during teardown. The delivery thread must
// be joined before the mutexes and queue it uses are destroyed; messages still queued are dropped.
NativeSdkSimulator::~NativeSdkSimulator() {
    pump_.Dispose();
    {
        std::lock_guard lock(outboxMutex_);
        stopping_ = true;
    }
    outboxChanged_.notify_all();
    thread_.join();
    if (analyticsLog_) std::fclose(analyticsLog_);
}

std::string NativeSdkSimulator::Call(const std::string& jsonText) {
    Request request;
    // Text that does not parse becomes a null Json, so it fails the same shape check as a wrong
    // object and gets an error log and an empty answer.
    Json message = ParseJson(jsonText).value_or(Json());
    auto data = message.is_object() ? message.find("module_call_method_data") : message.end();
    auto module = message.is_object() ? message.find("module_name") : message.end();
    if (data == message.end() || !data->is_object() || module == message.end() || !module->is_number_integer() ||
        !data->contains("method_name") || !(*data)["method_name"].is_string()) {
        Debug::LogError("Native SDK simulator: not a channel message: " + jsonText);
        return {};
    }
    request.module = module->get<int>();
    request.method = (*data)["method_name"].get<std::string>();
    request.data = std::move(*data);
    switch (request.module) {
    case kModuleAds: return Ads(request);
    case kModuleStats: return Stats(request);
    case kModuleAuth: return Auth(request);
    case kModuleTool: return Tool(request);
    default:
        Debug::LogError(Format("Native SDK simulator: unknown module {0}", request.module));
        return {};
    }
}

void NativeSdkSimulator::SetListener(Listener listener) {
    std::lock_guard guard(listenerMutex_); // waits for a delivery in progress on the other thread
    listener_ = std::move(listener);
}

// ---- Advertisements ------------------------------------------------------------------------

std::string NativeSdkSimulator::Ads(const Request& r) {
    const std::string placement = r.Text(0);
    auto loaded = [&] {
        auto it = placements_.find(placement);
        return it != placements_.end() && it->second.loaded;
    };
    if (r.method == "isInitSuccessful") return BoolText(settings_.initSuccessful);
    if (r.method == "isRewardedVideoReady" || r.method == "isInterstitialReady" || r.method == "isNativeReady")
        return BoolText(loaded());
    if (r.method == "loadRewardedVideo") Load(kRewardedVideo, placement);
    else if (r.method == "loadInterstitial") Load(kInterstitial, placement);
    else if (r.method == "showRewardedVideo") ShowOverlay(kRewardedVideo, placement);
    else if (r.method == "showInterstitial") ShowOverlay(kInterstitial, placement);
    else if (r.method == "showBanner") SendAd("shown", kBanner, placement);
    else if (r.method == "removeBanner") SendAd("closed", kBanner, placement);
    else if (r.method == "loadNative") {
        // Stored even when a load is pending or the ad is already loaded, so the latest loadNative
        // decides where ShowBand puts a band shown without a rectangle of its own.
        placements_[placement].band = NativeBand{placement, r.Int(2), r.Int(3), r.Int(4), r.Int(5)};
        Load(kNative, placement);
    } else if (r.method == "showNative") {
        std::optional<NativeBand> rect;
        if (r.Has(2)) rect = NativeBand{placement, r.Int(2), r.Int(3), r.Int(4), r.Int(5)};
        ShowBand(placement, rect);
    } else if (r.method == "removeNative") {
        // Silent, as the native side is: the game's bridge reports the band's close itself.
        auto screen = screen_.Value();
        if (screen.band && screen.band->placement == placement) {
            screen.band.reset();
            screen_.SetValue(std::move(screen));
        }
    }
    return {};
}

// A request made while one is pending gets no answer of its own; the pending one serves both. An
// ad already loaded is reported ready at once, except under NoFill, which clears the flag and
// answers with an error after the delay.
void NativeSdkSimulator::Load(std::int32_t type, const std::string& placement) {
    auto& entry = placements_[placement];
    NativeAdFailure failure = settings_.FailureFor(placement);
    if (entry.loading || failure == NativeAdFailure::NeverAnswer) return;
    if (entry.loaded && failure != NativeAdFailure::NoFill) {
        SendAd("ready", type, placement);
        return;
    }
    // Decided when the load is requested, so a fill rate changed during the delay does not affect
    // it. The short circuit keeps NoFill from using up one of the placement's draws.
    bool fills = failure != NativeAdFailure::NoFill && DrawFill(placement);
    entry.loading = true;
    entry.loaded = false;
    After(settings_.loadDelaySeconds, 0, [this, type, placement, fills] {
        auto& e = placements_[placement];
        e.loading = false;
        if (!fills) {
            SendAdError(type, placement, settings_.noFillCode, settings_.noFillMessage);
            return;
        }
        e.loaded = true;
        SendAd("ready", type, placement);
    });
}

// The n-th draw of a placement depends only on the seed, the placement and n, so one
// placement's fills do not change with the order in which other placements load.
bool NativeSdkSimulator::DrawFill(const std::string& placement) {
    double rate = settings_.FillRateFor(placement);
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    std::uint64_t x = settings_.fillSeed;
    for (unsigned char c : placement) x = (x ^ c) * 0x100000001b3ull; // FNV-1a over the seed
    x += 0x9e3779b97f4a7c15ull * ++fillDraws_[placement]; // splitmix64
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    x ^= x >> 31;
    // The top 53 bits become a double from 0 up to but not including 1; at rate 0.25 a draw of 0.2
    // fills and one of 0.25 does not.
    return double(x >> 11) * 0x1.0p-53 < rate;
}

bool NativeSdkSimulator::Configure(std::string_view jsonText, std::string_view origin) {
    std::uint64_t seed = settings_.fillSeed;
    if (!settings_.Apply(jsonText, origin)) return false;
    // A new seed restarts each placement's sequence at its first draw; otherwise the counters run
    // on, so changing another setting does not replay old fills.
    if (settings_.fillSeed != seed) fillDraws_.clear();
    return true;
}

void NativeSdkSimulator::SetFillRate(const std::string& placement, double rate) {
    // NaN is replaced before the clamp, which would let it through because comparisons with it are
    // false. NaN and 1.7 both give 1, and -0.5 gives 0.
    rate = std::clamp(std::isnan(rate) ? 1.0 : rate, 0.0, 1.0);
    if (!placement.empty()) {
        settings_.fillRates[placement] = rate;
        return;
    }
    settings_.fillRate = rate;
    settings_.fillRates.clear();
}

// The outcome set for this one show, else the one the settings give the placement.
NativeShowOutcome NativeSdkSimulator::TakeOutcome(const std::string& placement) {
    // The exchange clears the one-off outcome as it is read. ShowOverlay asks only after its
    // loaded and busy checks, so a refused show does not use it up.
    if (nextOutcome_) return *std::exchange(nextOutcome_, std::nullopt);
    switch (settings_.FailureFor(placement)) {
    case NativeAdFailure::ErrorDuringShow: return NativeShowOutcome::Error;
    case NativeAdFailure::SilentShow: return NativeShowOutcome::Silent;
    default:
        return settings_.rewardOrder == NativeRewardOrder::CloseFirst ? NativeShowOutcome::CloseFirst
                                                                       : NativeShowOutcome::Reward;
    }
}

// Plays one overlay ad as timed events sharing the show's id, so CancelShow can drop the rest when
// it ends early. A rewarded video normally sends shown, opened, playended, rewared, closed.
// CloseFirst puts closed before rewared, Skip sends closed without playended or rewared, and Error
// ends with an error and no closed.
void NativeSdkSimulator::ShowOverlay(std::int32_t type, const std::string& placement) {
    if (settings_.FailureFor(placement) == NativeAdFailure::NeverAnswer) return;
    auto& entry = placements_[placement];
    if (!entry.loaded) return SendAdError(type, placement, kNotLoadedCode, "ad not loaded");
    // Checked before loaded is cleared, so a show refused as busy leaves the ad ready for another
    // try.
    if (show_) return SendAdError(type, placement, kBusyCode, "another ad is showing");
    entry.loaded = false;
    NativeShowOutcome outcome = TakeOutcome(placement);
    // The ad is spent but show_ stays empty, so a silent show does not block the next one.
    if (outcome == NativeShowOutcome::Silent) return;
    bool rewarded = type == kRewardedVideo;
    double length = rewarded ? settings_.videoSeconds : settings_.interstitialSeconds;
    std::uint64_t id = nextShow_++;
    show_ = Show{id, type, placement, loop_.Clock().RealtimeSinceStartup() + length};
    SendAd("shown", type, placement);
    SendAd("opened", type, placement);
    RefreshScreen();
    // An interruption is held to the ad's natural end: 5 seconds on a 3 second video become 3.
    double interrupt = std::min(settings_.interruptSeconds, length);
    if (outcome == NativeShowOutcome::Error) {
        After(interrupt, id, [this, type, placement] {
            SendAdError(type, placement, kShowErrorCode, kShowErrorMessage);
            EndOverlay();
        });
        return;
    }
    if (outcome == NativeShowOutcome::Skip) {
        After(interrupt, id, [this] { CloseEarly(); });
        return;
    }
    After(length, id, [this, id, type, placement, rewarded, outcome] {
        SendAd("playended", type, placement);
        if (!rewarded) {
            SendAd("closed", type, placement);
            return EndOverlay();
        }
        if (outcome == NativeShowOutcome::CloseFirst) {
            SendAd("closed", type, placement);
            EndOverlay();
            // The overlay has already ended, so the reward is scheduled under 0 instead of the
            // show's id and may arrive while another show runs.
            After(settings_.rewardGapSeconds, 0, [this, type, placement] { SendAd("rewared", type, placement); });
            return;
        }
        SendAd("rewared", type, placement);
        // Until the gap is over show_ stays set, so other shows are refused as busy and the
        // countdown stands at 0. CloseEarly in that time cancels this event and sends closed
        // itself.
        After(settings_.rewardGapSeconds, id, [this, type, placement] {
            SendAd("closed", type, placement);
            EndOverlay();
        });
    });
}

// Independent of show_, so a band can appear while an overlay is up. A new band replaces the one
// on screen without a closed message for the old one.
void NativeSdkSimulator::ShowBand(const std::string& placement, const std::optional<NativeBand>& rect) {
    if (settings_.FailureFor(placement) == NativeAdFailure::NeverAnswer) return;
    auto& entry = placements_[placement];
    if (!entry.loaded) return SendAdError(kNative, placement, kNotLoadedCode, "ad not loaded");
    entry.loaded = false;
    auto screen = screen_.Value();
    screen.band = rect ? *rect : entry.band;
    screen_.SetValue(std::move(screen));
    SendAd("shown", kNative, placement);
}

void NativeSdkSimulator::CloseEarly() {
    if (!show_) return;
    Show show = *show_;
    // The show's remaining events must go before it ends, or a second closed, an error or a reward
    // would still follow.
    CancelShow(show.id);
    SendAd("closed", show.type, show.placement);
    EndOverlay();
}

void NativeSdkSimulator::EndOverlay() {
    show_.reset();
    RefreshScreen();
}

void NativeSdkSimulator::RefreshScreen() {
    auto screen = screen_.Value();
    screen.overlay.reset();
    if (show_) {
        // The time left is rounded up, so 4.2 seconds show as 5. The small allowance keeps
        // 5.0000000001 at 5 instead of 6.
        double left = show_->ends - loop_.Clock().RealtimeSinceStartup();
        // Clamped before the conversion: a video set to last longer than an int32 of seconds.
        double whole = std::clamp(std::ceil(left - 1e-9), 0.0, double(std::numeric_limits<std::int32_t>::max()));
        auto seconds = static_cast<std::int32_t>(whole);
        screen.overlay = NativeOverlay{show_->type == kRewardedVideo ? NativeAdFormat::RewardedVideo : NativeAdFormat::Interstitial,
                                       show_->placement, seconds};
    }
    screen_.SetValue(std::move(screen));
}

void NativeSdkSimulator::SendAd(const std::string& event, std::int32_t type, const std::string& placement) {
    Send(Message(kModuleAds, event, {type, placement, ""}));
}

void NativeSdkSimulator::SendAdError(std::int32_t type, const std::string& placement, std::int32_t code,
                                     const std::string& message) {
    Send(Message(kModuleAds, "error", {type, placement, "", code, message}));
}

// ---- Authorisation, stats and tools ---------------------------------------------------------

std::string NativeSdkSimulator::Auth(const Request& r) {
    if (r.method != "auth") return {};
    std::int32_t type = r.Int(0);
    std::string tag = r.Text(2);
    if (type != kAuthWeChat) {
        Send(Message(kModuleAuth, "authError", {kAuthNotImplemented, "not implemented", tag}));
        return {};
    }
    // Success and failure share one event: a failure has an empty code and a message. authFails is
    // read when the answer is due, so a change during the delay counts. The tag lets the caller
    // match answer to request.
    After(settings_.authDelaySeconds, 0, [this, tag] {
        bool fails = settings_.authFails;
        std::string code = fails ? "" : "devwx-" + settings_.wechatOpenId;
        Send(Message(kModuleAuth, "authWeChatResult", {kAuthWeChat, code, fails ? "user cancelled" : "", tag}));
    });
    return {};
}

std::string NativeSdkSimulator::Stats(const Request& r) {
    // Logged before the method is looked at, so queries and unknown methods are recorded too.
    AppendAnalytics(r);
    if (r.method == "getUserGroup") return settings_.userGroup;
    if (r.method == "getVariable") return Lookup(settings_.variables, r.Text(0), r.Text(1));
    if (r.method == "getSharedParameter") return Lookup(settings_.sharedParameters, r.Text(0), r.Text(1));
    if (r.method == "getRemoteConfig") {
        // Without a key the configured text is returned as it stands. With one, a missing key or a
        // config that is not a JSON object gives argument 1.
        if (!r.Has(0)) return settings_.remoteConfig;
        Json config = ParseJson(settings_.remoteConfig).value_or(Json());
        auto it = config.is_object() ? config.find(r.Text(0)) : config.end();
        if (it == config.end()) return r.Text(1);
        return it->is_string() ? it->get<std::string>() : ToJsonText(*it);
    }
    return {};
}

std::string NativeSdkSimulator::Tool(const Request& r) {
    if (r.method == "GetEnvironmentVariable") return Lookup(settings_.environment, r.Text(0), "");
    if (r.method == "getChannel") return settings_.channel;
    if (r.method == "getPayPlatform") return std::to_string(settings_.payPlatform);
    if (r.method == "isInstallApp") {
        auto& apps = settings_.installedApps;
        return BoolText(std::find(apps.begin(), apps.end(), r.Int(0)) != apps.end());
    }
    if (r.method == "getUserId") return userId_;
    if (r.method == "setUserId") userId_ = r.Text(0);
    return {};
}

// One JSON line per stats call: the wall-clock time, then the call's method object.
void NativeSdkSimulator::AppendAnalytics(const Request& request) {
    // An empty path means no log. A failed open clears the path, so the error is reported once and
    // later calls stop here.
    if (analyticsLogPath_.empty()) return;
    if (!analyticsLog_) {
        if (analyticsLogPath_.has_parent_path()) Files::CreateDirectories(analyticsLogPath_.parent_path().string());
        int fd = ::open(analyticsLogPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) analyticsLog_ = ::fdopen(fd, "a");
        if (!analyticsLog_) {
            // fdopen takes over the descriptor only when it succeeds, so after a failure it is
            // closed here.
            if (fd >= 0) ::close(fd);
            Debug::LogError("Native SDK simulator: cannot open the analytics log " + analyticsLogPath_.string());
            analyticsLogPath_.clear();
            return;
        }
    }
    Json line;
    line["time"] = loop_.Clock().UtcNowMilliseconds();
    for (auto& [key, value] : request.data.items()) line[key] = value;
    std::string text = ToJsonText(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), analyticsLog_);
    std::fflush(analyticsLog_);
}

// ---- Time and delivery ------------------------------------------------------------------------

void NativeSdkSimulator::After(double seconds, std::uint64_t show, std::function<void()> action) {
    // The list stays sorted, so Pump need only look at its front. sequence breaks ties: events due
    // at the same time run in the order they were scheduled.
    Scheduled entry{loop_.Clock().RealtimeSinceStartup() + seconds, sequence_++, show, std::move(action)};
    auto at = std::upper_bound(schedule_.begin(), schedule_.end(), entry, [](const Scheduled& a, const Scheduled& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    schedule_.insert(at, std::move(entry));
}

void NativeSdkSimulator::CancelShow(std::uint64_t show) {
    std::erase_if(schedule_, [show](const Scheduled& e) { return e.show == show; });
}

// Runs on the main thread once per frame: every event whose time has come, in time order.
void NativeSdkSimulator::Pump() {
    double now = loop_.Clock().RealtimeSinceStartup();
    while (!schedule_.empty() && schedule_.front().due <= now + 1e-9) {
        // Moved out and erased before it runs, because the action may itself call After or
        // CancelShow and change schedule_. An event it adds that is already due runs in this same
        // pass.
        auto action = std::move(schedule_.front().action);
        schedule_.erase(schedule_.begin());
        action();
    }
    if (show_) RefreshScreen();
}

// Only queues, so the main thread does not wait for a listener. A single delivery thread takes
// from the front, which keeps messages in the order sent.
void NativeSdkSimulator::Send(std::string text) {
    {
        std::lock_guard lock(outboxMutex_);
        outbox_.push_back(std::move(text));
    }
    outboxChanged_.notify_all();
}

// delivering_ is needed because the queue is already empty while the last message is with the
// listener. A listener must not call this, as it would wait for its own return; shutdown also ends
// the wait.
void NativeSdkSimulator::Flush() {
    std::unique_lock lock(outboxMutex_);
    outboxChanged_.wait(lock, [this] { return stopping_ || (outbox_.empty() && !delivering_); });
}

void NativeSdkSimulator::DeliveryLoop() {
    std::unique_lock lock(outboxMutex_);
    for (;;) {
        outboxChanged_.wait(lock, [this] { return stopping_ || !outbox_.empty(); });
        if (stopping_) return;
        std::string text = std::move(outbox_.front());
        outbox_.pop_front();
        delivering_ = true;
        lock.unlock();
        {
            // Held through the call, so SetListener cannot return while the old listener runs.
            // outboxMutex_ is free meanwhile, so Send can go on. With no listener set the message
            // is dropped.
            std::lock_guard guard(listenerMutex_);
            if (listener_) {
                auto listener = listener_; // the listener may replace itself
                // An exception leaving a thread's function would terminate the process; caught
                // here, it costs only this message.
                try {
                    listener(text);
                } catch (const std::exception& e) {
                    Debug::LogError(std::string("Native SDK simulator: listener failed: ") + e.what());
                }
            }
        }
        lock.lock();
        delivering_ = false;
        outboxChanged_.notify_all();
    }
}

} // namespace Engine
