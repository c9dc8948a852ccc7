#pragma once
// How the desktop native-SDK simulator behaves: load and video timing, the order of the reward
// and close events, fill rates, failure modes and the answers of the other modules. Read from
// "native-sdk.json" in the data folder and from the STAR_NATIVE_SDK environment variable
// (a JSON text laid over the file); a field that is missing or of the wrong kind keeps its
// default.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class NativeRewardOrder {
    RewardFirst, // "rewared" then "closed"
    CloseFirst,  // "closed" then "rewared"
};

enum class NativeAdFailure {
    None,
    NoFill,          // loads end with "error" and the no-fill code
    NeverAnswer,     // loads and shows get no event at all
    ErrorDuringShow, // loads fill; a video or interstitial starts, then ends with "error"
    SilentShow,      // loads fill; a video or interstitial is taken and never answered
};

struct NativeSimulatorSettings {
    bool initSuccessful = true;
    double loadDelaySeconds = 1.0;
    double videoSeconds = 5.0;
    double interstitialSeconds = 3.0;
    NativeRewardOrder rewardOrder = NativeRewardOrder::RewardFirst;
    // Time between the last two events of a rewarded video.
    double rewardGapSeconds = 0.5;
    NativeAdFailure failure = NativeAdFailure::None;
    // Placements the failure applies to; empty means every placement.
    std::vector<std::string> failurePlacements;
    std::int32_t noFillCode = 204;
    std::string noFillMessage = "no fill";
    // Share of loads that fill, 0 to 1: `fillRates` for the placements it names, `fillRate`
    // for the others. A load that does not fill ends like a no-fill failure.
    double fillRate = 1.0;
    std::map<std::string, double> fillRates;
    // The fill draws of a placement follow this seed: one seed, one sequence of fills.
    std::uint64_t fillSeed = 1;
    // Time into a show at which an error during the show, or a skip, ends it.
    double interruptSeconds = 1.0;

    double authDelaySeconds = 0.5;
    // The code is "devwx-" + this (1 to 64 of A-Z a-z 0-9 _ -), as the back end's development
    // mode accepts.
    std::string wechatOpenId = "desktop-player";
    // WeChat authorisation answers without a code (the player declined).
    bool authFails = false;

    std::string channel = "desktop";
    std::string userGroup = "default";
    std::int32_t payPlatform = 2;
    // InstallType numbers answered as installed (1 AliPay, 2 WeChat).
    std::vector<std::int32_t> installedApps{2};
    std::map<std::string, std::string> environment;
    // Remote configuration as a JSON object text ("{}" when none).
    std::string remoteConfig = "{}";
    std::map<std::string, std::string> variables;
    std::map<std::string, std::string> sharedParameters;

    bool FailsFor(std::string_view placement) const;
    // The failure mode that applies to `placement` (None when it is not one of those named).
    NativeAdFailure FailureFor(std::string_view placement) const;
    double FillRateFor(std::string_view placement) const;

    // Lays the members of a JSON object text over these settings; false (and a log line) when
    // the text is not a JSON object. Bad members are logged and skipped.
    bool Apply(std::string_view jsonText, std::string_view origin);
    // The defaults, then "native-sdk.json" in `dataFolder`, then STAR_NATIVE_SDK.
    static NativeSimulatorSettings Load(const std::filesystem::path& dataFolder);
};

inline constexpr const char* kNativeSimulatorSettingsFile = "native-sdk.json";
inline constexpr const char* kNativeSimulatorSettingsVariable = "STAR_NATIVE_SDK";

} // namespace Engine
