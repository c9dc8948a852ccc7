/*
 * Tests how the server settings are put together and when they are refused. Loading takes the
 * asset first, lets environment variables replace its values, and lets the command line replace
 * both; Problem() then returns an empty string for usable settings or a text saying what is wrong.
 * The tests write an asset into the fixture's folder, lay overrides over it and load again after
 * each change. The last ones show what unusable or missing settings lead to: requests that fail
 * before sending, and a logged error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/assets/AssetDatabase.h"
#include "platform/json/Json.h"
#include "server/ServerSettings.h"
#include "tests/server/ServerFixture.h"

namespace StarTest {
namespace {

using Star::Server::ServerManager;
using Star::Server::ServerSettings;

// Sets an environment variable for the test's duration.
class ScopedVariable {
public:
    // The final 1 replaces a value already in the environment. setenv copies the text, so a
    // temporary will do for the value.
    ScopedVariable(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~ScopedVariable() { unsetenv(name_); }

private:
    // Just the pointer is kept, for the destructor, so the name must outlive this object; the
    // constants and literals used here do.
    const char* name_;
};

using ServerSettingsTest = ServerTest;

TEST_F(ServerSettingsTest, TheShippedSettingsSpeakToTheReferenceBackEndsDevelopmentConfiguration) {
    // Leaves the fixture's empty asset folder for the one in the source tree, so the real shipped
    // file is loaded.
    Engine::AssetDatabase::Current().SetRoot(SourceDir() / "assets");
    const ServerSettings settings = ServerSettings::Load();
    std::ifstream file(SourceDir() / "backend/dev-config.json");
    const auto dev = Engine::ParseJson(std::string(std::istreambuf_iterator<char>(file), {}));
    ASSERT_TRUE(dev);
    EXPECT_EQ(settings.aesKey, (*dev)["aes_key"]);
    EXPECT_EQ(settings.signKey, (*dev)["sign_key"]);
    EXPECT_EQ(settings.tokenSalt, (*dev)["token_salt"]);
    EXPECT_EQ(settings.baseUrl, "http://127.0.0.1:" + std::to_string((*dev)["port"].get<int>()) + (*dev)["stage_path"].get<std::string>());
    EXPECT_EQ(settings.Problem(), "");
}

TEST_F(ServerSettingsTest, TheEnvironmentAndTheCommandLineOverrideTheAsset) {
    // The key is one letter and 31 zeros, 32 characters in all, and differs from the environment's
    // key below so that the two sources can be told apart.
    WriteSettings("https://asset.example/prod/", "a" + std::string(31, '0'), "asset-sign", "asset-salt");
    EXPECT_EQ(ServerSettings::Load().baseUrl, "https://asset.example/prod"); // without the trailing slash
    {
        ScopedVariable url(ServerSettings::kBaseUrlVariable, "https://env.example/stage");
        ScopedVariable aes(ServerSettings::kAesKeyVariable, std::string(32, 'e'));
        ScopedVariable sign(ServerSettings::kSignKeyVariable, "env-sign");
        ScopedVariable salt(ServerSettings::kTokenSaltVariable, "env-salt");
        ServerSettings settings = ServerSettings::Load();
        EXPECT_EQ(settings.baseUrl, "https://env.example/stage");
        EXPECT_EQ(settings.aesKey, std::string(32, 'e'));
        EXPECT_EQ(settings.signKey, "env-sign");
        EXPECT_EQ(settings.tokenSalt, "env-salt");

        // The variable is still set here, so this shows the command line winning over the
        // environment and not just over the asset.
        ServerSettings::SetCommandLineBaseUrl("https://flag.example/prod");
        EXPECT_EQ(ServerSettings::Load().baseUrl, "https://flag.example/prod");
        // The command line's value stays from one load to the next, so it is cleared before other
        // tests load settings.
        ServerSettings::SetCommandLineBaseUrl("");
    }
    // The variables went with the block above; getting the asset's key back shows that a load
    // reads the environment afresh.
    EXPECT_EQ(ServerSettings::Load().signKey, "asset-sign");
}

// The back end's certificate authorities: the asset's, over it the environment's, over both the
// command line's; a file that is not there is a problem of the settings.
TEST_F(ServerSettingsTest, TheCertificateAuthoritiesComeFromTheAssetTheEnvironmentOrTheCommandLine) {
    const std::string asset = data / "asset-ca.pem", env = data / "env-ca.pem", flag = data / "flag-ca.pem";
    // The files have to exist because Problem() reports one it cannot read. Their text is no real
    // certificate, and the check further down still finds no problem: the content is not examined
    // at this stage.
    for (const auto& file : {asset, env, flag}) std::ofstream(file) << "PEM";
    WriteSettings("https://asset.example/prod", std::string(32, 'k'), "sign", "salt", asset);
    EXPECT_EQ(ServerSettings::Load().caFile, asset);
    {
        ScopedVariable variable(ServerSettings::kCaFileVariable, env);
        EXPECT_EQ(ServerSettings::Load().caFile, env);
        ServerSettings::SetCommandLineCaFile(flag);
        EXPECT_EQ(ServerSettings::Load().caFile, flag);
        EXPECT_EQ(ServerSettings::Load().Problem(), "");
        // Loading accepts a path to a missing file; the complaint comes from Problem().
        ServerSettings::SetCommandLineCaFile(data / "missing.pem");
        EXPECT_EQ(ServerSettings::Load().Problem(), "the certificate authorities file " + (data / "missing.pem") + " cannot be read");
        ServerSettings::SetCommandLineCaFile("");
    }
    EXPECT_EQ(ServerSettings::Load().caFile, asset);
}

TEST_F(ServerSettingsTest, PlainHttpIsOnlyForLoopbackHostsAndTheKeysMustFit) {
    const std::string key(32, 'k');
    const struct {
        std::string url;
        std::string aesKey;
        std::string signKey;
        std::string problem;
    } cases[] = {
        {"https://api.example.com/prod", key, "s", ""},
        {"http://127.0.0.1:8686/prod", key, "s", ""},
        {"http://127.1.2.3/prod", key, "s", ""},
        {"http://localhost:9000/prod", key, "s", ""},
        {"http://[::1]:9000/prod", key, "s", ""},
        {"http://api.example.com/prod", key, "s", "plain http for a host that is not a loopback address"},
        {"http://127.0.0.1.example.com/prod", key, "s", "plain http for a host that is not a loopback address"},
        {"http://10.0.0.2/prod", key, "s", "plain http for a host that is not a loopback address"},
        {"ftp://127.0.0.1/prod", key, "s", "neither https nor http"},
        {"https://api.example.com/prod?x=1", key, "s", "a query or a fragment"},
        {"", key, "s", "the base URL is empty"},
        {"https://api.example.com/prod", "short", "s", "the AES key is not 32 bytes long"},
        {"https://api.example.com/prod", key, "", "the sign key is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Filled by hand instead of loaded, so neither an asset nor an override can affect the
        // outcome.
        ServerSettings settings;
        settings.baseUrl = c.url;
        settings.aesKey = c.aesKey;
        settings.signKey = c.signKey;
        const std::string problem = settings.Problem();
        // An expected text is looked for as a part of the message. The empty one needs an exact
        // comparison, since it would be found in any message.
        if (c.problem.empty()) EXPECT_EQ(problem, "");
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST_F(ServerSettingsTest, UnusableSettingsFailEveryRequestBeforeAnythingIsSent) {
    // The keys keep their development defaults, leaving the URL as the sole problem.
    WriteSettings("http://api.example.com/prod");
    int requests = 0;
    ServerManager::onRequest() = [&requests](bool) { ++requests; };
    const std::string error = FailureOf(ServerManager::PostDataAsync("/api/rank/today", std::nullopt, true));
    EXPECT_NE(error.find("plain http for a host that is not a loopback address"), std::string::npos) << error;
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "The server settings cannot be used"));

    // Posting again cannot mend the settings: the cash grant, which retries failed transfers,
    // fails at once too.
    PumpOptions options;
    // If the grant kept retrying, Run would give up after two real seconds and FailureOf would
    // return "the task did not finish", which the next check rejects.
    options.realSecondsLimit = 2;
    const std::string addCash = FailureOf(ServerManager::AddCash(30), options);
    EXPECT_NE(addCash.find("plain http for a host that is not a loopback address"), std::string::npos) << addCash;
    // This is the line the cash grant logs when it posts again.
    EXPECT_FALSE(log.Contains("重试"));
    EXPECT_EQ(requests, 0);
}

// No settings are written, so the asset folder is empty. Load() does not throw: it logs the error
// and returns settings without a base URL, which Problem() then reports.
TEST_F(ServerSettingsTest, AMissingAssetIsLoggedAndLeavesNothingToReach) {
    const ServerSettings settings = ServerSettings::Load();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "The server settings asset Ossel/Settings/ServerSettings is missing"));
    EXPECT_EQ(settings.Problem(), "the base URL is empty");
}

} // namespace
} // namespace StarTest
