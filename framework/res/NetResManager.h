#pragma once
// Pictures by URL, with a disk cache under the private data folder:
//   <data>/NetResources/catlog.json         the catalog: {"files": [cached file names]}
//   <data>/NetResources/Textures/<name>     one JPEG per URL, <name> from GetMd5HashFileName
// Cached pictures persist across runs; nothing expires them. Pictures larger than ResSettings'
// limits (2048 x 2048 pixels, 4 MiB by default) are refused with a log line, undecoded.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/ManagerBase.h"
#include "framework/core/TypeRegistry.h"
#include "framework/res/Texture2D.h"
#include "platform/runtime/Task.h"

namespace OFramework::Res {

// The catalog of the picture cache.
struct CacheFile {
    std::vector<std::string> files;
};

class NetResManager : public ManagerBase<NetResManager> {
public:
    static constexpr const char* kCatalogName = "catlog.json";
    static constexpr const char* kTexturesFolder = "Textures";

    void Initialize() override {}

    // The picture at `url`: from the cache when it holds it, else downloaded (and, with `cache`,
    // written to the cache). Null, with an error line, when it cannot be had.
    Engine::Task<std::shared_ptr<Texture2D>> LoadTexture(std::string url, bool cache = true);
    Engine::Task<std::shared_ptr<Texture2D>> LoadTextureFromCache(std::string url);
    // An http(s) GET, or a file:// read, of a picture.
    Engine::Task<std::shared_ptr<Texture2D>> LoadTexutureFromPath(std::string path);
    // Writes the picture as JPEG and records it in the catalog; false (logged) when it cannot.
    bool SaveTextureToCache(const std::string& url, const Texture2D& texture2D);
    bool CheckHasCache(const std::string& url);

    // The MD5 of the URL in lower-case hexadecimal, then "." and the extension of the URL path's
    // last segment when it has one of 1 to 5 letters and digits. The name never holds a "/", so
    // a cached file always lies inside the cache folder.
    static std::string GetMd5HashFileName(const std::string& url);
    static std::string GetCacheTexurePath(const std::string& url);

    // Forgets the catalog in memory; it is read again when next needed.
    void ForgetCatalog() { _catalog.reset(); }

private:
    friend class OFramework::TypeRegistry;
    NetResManager() = default;

    CacheFile& Catalog();
    void Forget(const std::string& fileName);
    bool WriteCatalog();
    // The largest picture decoded, from ResSettings (read once).
    const PictureLimits& Limits();

    std::optional<CacheFile> _catalog;
    std::optional<PictureLimits> _limits;
};

} // namespace OFramework::Res
