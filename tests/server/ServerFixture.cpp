#include "tests/server/ServerFixture.h"

#include <filesystem>
#include <fstream>

#include "platform/assets/AssetDatabase.h"
#include "platform/json/Json.h"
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
                               const std::string& tokenSalt) {
    const auto folder = assets.Path() / "resources/Ossel/Settings";
    std::filesystem::create_directories(folder);
    const Engine::Json settings = {{"baseUrl", baseUrl}, {"aesKey", aesKey}, {"signKey", signKey}, {"tokenSalt", tokenSalt}};
    std::ofstream(folder / "ServerSettings.json") << Engine::ToJsonText(settings, true);
}

void ServerTest::StoreToken(const std::string& token) { Engine::PlayerPrefs::SetString("token", token); }

} // namespace StarTest
