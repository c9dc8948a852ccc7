/*
 * Checks how the simulator's settings are read from JSON and how the application's mode decides
 * which channel exists. Apply is called on a settings object directly, so the tests see which
 * members change, which stay and what is logged. Load joins a file in the data folder with an
 * environment variable, which is why the tests set or unset that variable for their own scope. The
 * platform test sets mode and data path before it first asks for a channel, because the channel
 * then stays for that runtime.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/native/NativeSimulatorSettings.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TempDir.h"

using namespace Engine;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid afterwards. An empty old_ means the variable was not set
        // at all, so the destructor unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object. The string literals passed
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the caller loads it.
void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

} // namespace

TEST(NativeSimulatorSettings, MembersOfAJsonObjectReplaceTheDefaults) {
    NativeSimulatorSettings s;
    ASSERT_TRUE(s.Apply(R"({"videoSeconds":30,"rewardOrder":"closeFirst","rewardGapSeconds":2,"failure":"noFill",
        "failurePlacements":["ad_unifiedrv"],"noFillCode":3,"noFillMessage":"empty","wechatOpenId":"p1","authFails":true,
        "installedApps":[1,2],"remoteConfig":{"a":1},"variables":{"vesko_key_gaid":"g"},"initSuccessful":false})", "test"));
    EXPECT_EQ(s.videoSeconds, 30);
    EXPECT_EQ(s.rewardOrder, NativeRewardOrder::CloseFirst);
    EXPECT_EQ(s.rewardGapSeconds, 2);
    EXPECT_EQ(s.failure, NativeAdFailure::NoFill);
    EXPECT_TRUE(s.FailsFor("ad_unifiedrv"));
    EXPECT_FALSE(s.FailsFor("ad_Interstitial"));
    EXPECT_EQ(s.noFillCode, 3);
    EXPECT_EQ(s.noFillMessage, "empty");
    EXPECT_EQ(s.wechatOpenId, "p1");
    EXPECT_TRUE(s.authFails);
    EXPECT_EQ(s.installedApps, (std::vector<std::int32_t>{1, 2}));
    // The object is kept as JSON text, so the comparison is with a string and not with a parsed
    // value.
    EXPECT_EQ(s.remoteConfig, R"({"a":1})");
    EXPECT_EQ(s.variables.at("vesko_key_gaid"), "g");
    EXPECT_FALSE(s.initSuccessful);
    // A member the JSON does not name keeps its default.
    EXPECT_EQ(s.loadDelaySeconds, NativeSimulatorSettings{}.loadDelaySeconds);
}

TEST(NativeSimulatorSettings, FillRatesShowFailuresAndTheInterruption) {
    NativeSimulatorSettings s;
    EXPECT_EQ(s.FillRateFor("ad_unifiedrv"), 1);
    ASSERT_TRUE(s.Apply(R"({"fillRate":{"ad_unifiedrv":0.25,"*":0.5},"fillSeed":42,"interruptSeconds":2.5,
        "failure":"errorDuringShow","failurePlacements":["ad_Interstitial"]})", "test"));
    EXPECT_EQ(s.FillRateFor("ad_unifiedrv"), 0.25);
    // ad_native has no entry of its own and takes the rate under "*".
    EXPECT_EQ(s.FillRateFor("ad_native"), 0.5);
    EXPECT_EQ(s.fillSeed, 42u);
    EXPECT_EQ(s.interruptSeconds, 2.5);
    EXPECT_EQ(s.FailureFor("ad_Interstitial"), NativeAdFailure::ErrorDuringShow);
    // A failure with listed placements applies to those alone, so this placement still reports
    // None.
    EXPECT_EQ(s.FailureFor("ad_unifiedrv"), NativeAdFailure::None);
    ASSERT_TRUE(s.Apply(R"({"fillRate":0.75,"failure":"silentShow"})", "test")); // one rate for all again
    EXPECT_EQ(s.FillRateFor("ad_unifiedrv"), 0.75);
    EXPECT_EQ(s.FailureFor("ad_Interstitial"), NativeAdFailure::SilentShow);

    LogCapture log(true);
    // Each text is a JSON object with one bad member, so Apply still answers true, and the values
    // from the two earlier calls stay. In the second text the rate 0.1 for "a" is valid, but -1
    // for "b" refuses the whole map, so "a" stays at 0.75.
    for (const char* bad : {R"({"fillRate":1.5})", R"({"fillRate":{"a":0.1,"b":-1}})", R"({"fillRate":"half"})",
                            R"({"fillSeed":-3})", R"({"fillSeed":1.5})", R"({"interruptSeconds":-1})"}) {
        ASSERT_TRUE(s.Apply(bad, "test"));
        EXPECT_EQ(s.FillRateFor("a"), 0.75) << bad; // all or nothing
        EXPECT_EQ(s.fillSeed, 42u) << bad;
        EXPECT_EQ(s.interruptSeconds, 2.5) << bad;
    }
    // Six texts, one error each.
    EXPECT_EQ(log.Count(LogType::Error), 6u);
}

TEST(NativeSimulatorSettings, BadMembersAreLoggedAndKeepTheirDefaults) {
    LogCapture log(true);
    NativeSimulatorSettings s;
    const NativeSimulatorSettings defaults;
    // Bad members do not make Apply fail, and they do not hold back good ones: "store" is taken
    // although its neighbours are refused.
    ASSERT_TRUE(s.Apply(R"({"videoSeconds":-1,"rewardOrder":"sideways","failure":3,"installedApps":["2"],
        "variables":{"a":1},"remoteConfig":"x","noFillCode":1.5,"channel":"store","wechatOpenId":"a b"})", "test"));
    EXPECT_EQ(s.videoSeconds, defaults.videoSeconds);
    EXPECT_EQ(s.rewardOrder, defaults.rewardOrder);
    EXPECT_EQ(s.failure, defaults.failure);
    EXPECT_EQ(s.installedApps, defaults.installedApps);
    EXPECT_TRUE(s.variables.empty());
    EXPECT_EQ(s.remoteConfig, "{}");
    EXPECT_EQ(s.noFillCode, defaults.noFillCode);
    EXPECT_EQ(s.channel, "store");
    EXPECT_EQ(s.wechatOpenId, defaults.wechatOpenId); // the back end would refuse "devwx-a b"
    for (const char* name : {"videoSeconds", "rewardOrder", "failure", "installedApps", "variables", "remoteConfig", "noFillCode", "wechatOpenId"})
        EXPECT_TRUE(log.Contains(LogType::Error, std::string("Native SDK simulator settings (test): bad value for \"") + name + "\""))
            << name;

    // An array is valid JSON but not an object, so here Apply answers false. Its second argument
    // names the source in the log line.
    EXPECT_FALSE(s.Apply("[1]", "env"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Native SDK simulator settings (env) are not a JSON object; using the defaults"));
}

TEST(NativeSimulatorSettings, TheEnvironmentIsLaidOverTheDataFolderFile) {
    StarTest::TempDir dir;
    Write(dir.Path() / "native-sdk.json", R"({"videoSeconds":12,"channel":"file"})");
    {
        // The variable names only the channel, so videoSeconds still comes from the file.
        ScopedVariable variable("STAR_NATIVE_SDK", R"({"channel":"env"})");
        auto s = NativeSimulatorSettings::Load(dir.Path());
        EXPECT_EQ(s.videoSeconds, 12);
        EXPECT_EQ(s.channel, "env");
    }
    // A null value unsets the variable, so a setting on the machine running the tests cannot
    // change the result.
    ScopedVariable none("STAR_NATIVE_SDK", nullptr);
    EXPECT_EQ(NativeSimulatorSettings::Load(dir.Path() / "missing").channel, "desktop");
}

TEST(NativePlatform, TheChannelFollowsTheApplicationsMode) {
    StarTest::TempDir dir;
    ScopedVariable none("STAR_NATIVE_SDK", nullptr);
    {
        FakeTimeRuntime rt;
        EXPECT_EQ(Application::nativeSdkMode(), NativeSdkMode::None);
        EXPECT_FALSE(NativeChannel::IsPresent());
    }
    {
        FakeTimeRuntime rt;
        // File, mode and data path are all in place before the channel is first asked for. The
        // simulator takes its settings from that folder and puts its analytics log there too.
        Write(dir.Path() / "native-sdk.json", R"({"channel":"from-file"})");
        Application::SetNativeSdkMode(NativeSdkMode::Simulator);
        Application::SetPersistentDataPath(dir.Path().string());
        ASSERT_TRUE(NativeChannel::IsPresent());
        auto* sim = NativePlatform::Current().Simulator();
        ASSERT_NE(sim, nullptr);
        EXPECT_EQ(NativeChannel::Get(), sim);
        EXPECT_EQ(sim->Settings().channel, "from-file");
        EXPECT_EQ(sim->AnalyticsLogPath(), dir.Path() / "native-analytics.jsonl");

        LogCapture log(true);
        NativePlatform::Current().Install(nullptr); // too late: the channel stays
        EXPECT_EQ(NativeChannel::Get(), sim);
        // The refused Install leaves exactly one error.
        EXPECT_EQ(log.Count(LogType::Error), 1u);
    }
    {
        FakeTimeRuntime rt;
        LogCapture log(true);
        Application::SetNativeSdkMode(NativeSdkMode::Jni);
        EXPECT_FALSE(NativeChannel::IsPresent()); // this build has no JNI channel
        EXPECT_TRUE(log.Contains(LogType::Error, "This build has no JNI channel to the native SDK"));
    }
    EXPECT_FALSE(NativeChannel::IsPresent()); // no engine running
}
