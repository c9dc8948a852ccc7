#pragma once
#include <string>

namespace OFramework::Res {

class ResUtility {
public:
    // The private data folder joined with ResSettings.netResCachePath ("NetResources").
    static std::string GetNetCacheRootPath();
    // Deletes everything in the picture cache (the folder itself stays).
    static void ClearNetResCache();
};

} // namespace OFramework::Res
