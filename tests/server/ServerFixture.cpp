/*
 * Points the engine's process-wide state (data path, asset root, player records, toasts) at the
 * fixture's own objects, so a test can look at what the server code did. Settings and simulator
 * options reach that code as files in the two temporary folders, and must be written before the
 * code that reads them runs.
 */
#include "tests/server/ServerFixture.h"

#include <filesystem>
#include <fstream>

#include "platform/assets/AssetDatabase.h"
#include "platform/json/Json.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/PlayerPrefs.h"

namespace StarTest {

ServerTest::ServerTest() {
    Engine::Application::SetPersistentDataPath(data.Path().string());
    Engine::AssetDatabase::Current().SetRoot(assets.Path());
    Star::Server::ServerManager::SetPlayerRecords(records);
    Star::Server::ServerManager::SetToast([this](const std::string& text) { toasts.push_back(text); });
}

void ServerTest::WriteSettings(const std::string& baseUrl, const std::string& aesKey, const std::string& signKey,
                               const std::string& tokenSalt, const std::string& caFile) {
    // Where the asset database looks for the asset named Ossel/Settings/ServerSettings once its
    // root is the temporary folder.
    const auto folder = assets.Path() / "resources/Ossel/Settings";
    std::filesystem::create_directories(folder);
    Engine::Json settings = {{"baseUrl", baseUrl}, {"aesKey", aesKey}, {"signKey", signKey}, {"tokenSalt", tokenSalt}};
    if (!caFile.empty()) settings["caFile"] = caFile;
    std::ofstream(folder / "ServerSettings.json") << Engine::ToJsonText(settings, true);
}

void ServerTest::StoreToken(const std::string& token) { Engine::PlayerPrefs::SetString("token", token); }

void ServerTest::StartNativeSdk(const std::string& simulatorSettings) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // SDK object is made.
    std::ofstream(data.Path() / Engine::kNativeSimulatorSettingsFile) << simulatorSettings;
    Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Simulator);
    sdk = std::make_unique<Vesko::VeskoSDK>();
}

bool ServerTest::Pump(const std::function<bool()>& done, PumpOptions options) {
    return PumpUntil(
        rt,
        [&done] {
            // Flushed before the check, so a condition that waits for a simulator message can hold
            // in the same pass; without a simulator the pointer is null and this step is skipped.
            if (auto* simulator = Engine::NativePlatform::Current().Simulator()) simulator->Flush();
            return done();
        },
        options);
}

} // namespace StarTest
