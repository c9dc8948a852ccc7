/*
 * Builds the picture cache's folder path from the settings and empties that folder on request.
 */
#include "framework/res/ResUtility.h"

#include "framework/core/FileUtil.h"
#include "framework/res/NetResManager.h"
#include "framework/res/ResSettings.h"
#include "platform/runtime/Application.h"

namespace OFramework::Res {

std::string ResUtility::GetNetCacheRootPath() {
    auto settings = SettingsBase::GetSettings<ResSettings>();
    // Without loaded settings, a default-constructed ResSettings supplies the folder name, so the
    // path keeps the same shape either way.
    std::string folder = settings ? settings->netResCachePath : ResSettings().netResCachePath;
    return Engine::Application::persistentDataPath() + "/" + folder;
}

void ResUtility::ClearNetResCache() {
    FileUtil::ClearDirectory(GetNetCacheRootPath());
    if (auto* manager = NetResManager::Instance()) manager->ForgetCatalog();
}

} // namespace OFramework::Res
