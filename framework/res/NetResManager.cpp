/*
 * Fetches pictures by URL and keeps JPEG copies on disk, found again through a catalog of file
 * names. LoadTexture asks the catalog first, fetches when there is no usable copy, and saves the
 * result if asked to. Cache reads and downloads both go through LoadTexutureFromPath, which
 * applies the size limits. The catalog is read into memory on first use, and SaveTextureToCache
 * and Forget write it back.
 */
#include "framework/res/NetResManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "framework/core/ODebug.h"
#include "framework/data/SecurityUtils.h"
#include "framework/res/ResSettings.h"
#include "framework/res/ResUtility.h"
#include "platform/http/HttpClient.h"
#include "platform/json/Json.h"
#include "platform/runtime/Files.h"

namespace OFramework::Res {

STAR_JSON_FIELDS_NON_INTRUSIVE(CacheFile, files)

OSSEL_REGISTER_TYPE(NetResManager, "OFramework.Res.NetResManager");

namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kSchemeEnd = "://";
constexpr size_t kMaxExtension = 5;

// The last segment of the URL's path ("a.png" of "https://host/x/a.png?size=2").
std::string_view LastPathSegment(std::string_view url) {
    // The query and fragment go first, so a "/" or "." inside them cannot be taken for part of the
    // path.
    url = url.substr(0, url.find_first_of("?#"));
    if (auto scheme = url.find(kSchemeEnd); scheme != std::string_view::npos) {
        url = url.substr(scheme + kSchemeEnd.size());
        auto path = url.find('/');
        // A URL with a bare host has no path segment; without this, the "com" of a host name would
        // pass for an extension.
        url = path == std::string_view::npos ? std::string_view{} : url.substr(path);
    }
    auto slash = url.rfind('/');
    return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

// The parameter is unsigned char because std::isalnum is undefined for negative char values.
bool IsPlainExtension(std::string_view extension) {
    return !extension.empty() && extension.size() <= kMaxExtension &&
           std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

} // namespace

// The hash covers the whole URL, query included, so "a.png?size=1" and "a.png?size=2" get separate
// files, both ending in ".png". The extension comes from the URL alone; the cached content is JPEG
// whatever it says.
std::string NetResManager::GetMd5HashFileName(const std::string& url) {
    std::string name = Data::SecurityUtils::GetMd5Hash(url);
    std::string_view segment = LastPathSegment(url);
    if (auto dot = segment.rfind('.'); dot != std::string_view::npos && IsPlainExtension(segment.substr(dot + 1)))
        name.append(".").append(segment.substr(dot + 1));
    return name;
}

std::string NetResManager::GetCacheTexurePath(const std::string& url) {
    return ResUtility::GetNetCacheRootPath() + "/" + kTexturesFolder + "/" + GetMd5HashFileName(url);
}

Engine::Task<std::shared_ptr<Texture2D>> NetResManager::LoadTexture(std::string url, bool cache) {
    // A catalog entry does not prove the file is usable. When the read yields null, the entry is
    // dropped before the new fetch, so it does not linger if that fetch fails or `cache` is false.
    if (CheckHasCache(url)) {
        auto read = LoadTextureFromCache(url);
        std::shared_ptr<Texture2D> cached = co_await read;
        if (cached) co_return cached;
        // The file went or broke: fetch the picture again.
        Forget(GetMd5HashFileName(url));
    }
    auto get = LoadTexutureFromPath(url);
    std::shared_ptr<Texture2D> texture = co_await get;
    // The result of the save is ignored: a picture that cannot be cached is still returned.
    if (texture && cache) SaveTextureToCache(url, *texture);
    co_return texture;
}

// Does not consult the catalog; a missing file ends in an error line and null.
Engine::Task<std::shared_ptr<Texture2D>> NetResManager::LoadTextureFromCache(std::string url) {
    return LoadTexutureFromPath(std::string(kFileScheme) + GetCacheTexurePath(url));
}

Engine::Task<std::shared_ptr<Texture2D>> NetResManager::LoadTexutureFromPath(std::string path) {
    std::string bytes;
    std::string filePath;
    const PictureLimits limits = Limits();
    if (path.starts_with(kFileScheme)) {
        filePath = path.substr(kFileScheme.size());
        // With the error_code overload a missing file sets `ec` instead of throwing.
        std::error_code ec;
        auto size = std::filesystem::file_size(filePath, ec);
        // The size is compared before the read, so an oversized file is never brought into memory.
        auto content = ec || size > limits.maxBytes ? std::nullopt : Engine::Files::ReadAll(filePath);
        if (!content) {
            ODebug::LogError("Get HttpError {0} url = {1}", ec ? "Cannot read the file" : "The file is too large", path);
            co_return nullptr;
        }
        bytes = std::move(*content);
    } else {
        // The download stops once it is larger than any picture that would be decoded.
        Engine::Http::HttpRequest request;
        request.url = path;
        request.maxBodyBytes = limits.maxBytes;
        auto get = Engine::Http::HttpClient::Instance().Send(std::move(request));
        Engine::Http::HttpResponse response = co_await get;
        if (!response.IsSuccess()) {
            ODebug::LogError("Get HttpError {0} url = {1}", response.error, path);
            co_return nullptr;
        }
        bytes = std::move(response.body);
    }
    std::string error;
    // The limits are passed on because a small file can still decode to a very large picture.
    // `filePath` is empty for a download.
    auto texture = Texture2D::LoadImage(bytes, path, filePath, &error, limits);
    if (!texture) ODebug::LogError("Load texture failed: {0} url = {1}", error, path);
    co_return texture;
}

const PictureLimits& NetResManager::Limits() {
    // Read once per instance, so later changes to the settings have no effect on it.
    if (!_limits) {
        auto settings = SettingsBase::GetSettings<ResSettings>();
        // Without settings, a default ResSettings is used; the const reference keeps that
        // temporary alive to the end of the block.
        const ResSettings& values = settings ? *settings : ResSettings();
        _limits = PictureLimits{values.netPictureMaxSide, static_cast<std::size_t>(values.netPictureMaxBytes)};
    }
    return *_limits;
}

bool NetResManager::SaveTextureToCache(const std::string& url, const Texture2D& texture2D) {
    auto jpeg = texture2D.EncodeToJPG();
    std::string error = "the picture cannot be encoded as JPEG";
    std::string folder = ResUtility::GetNetCacheRootPath() + "/" + kTexturesFolder;
    // The picture is written before the catalog names it, so a failed write adds no entry.
    if (!jpeg || !Engine::Files::CreateDirectories(folder) ||
        !Engine::Files::WriteAtomic(GetCacheTexurePath(url), *jpeg, &error)) {
        ODebug::LogError("Save texture to cache failed: {0} url = {1}", error, url);
        return false;
    }
    auto& files = Catalog().files;
    std::string name = GetMd5HashFileName(url);
    // Saving the same URL again replaces the file but keeps a single entry.
    if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    return WriteCatalog();
}

// Looks at the catalog only, not the disk, so it can be true for a file that has since been
// deleted.
bool NetResManager::CheckHasCache(const std::string& url) {
    auto& files = Catalog().files;
    return std::find(files.begin(), files.end(), GetMd5HashFileName(url)) != files.end();
}

// Read on first use; a catalog that does not parse counts as empty, and the pictures it listed
// are fetched and written again when asked for.
CacheFile& NetResManager::Catalog() {
    if (_catalog) return *_catalog;
    std::string root = ResUtility::GetNetCacheRootPath();
    Engine::Files::CreateDirectories(root);
    _catalog.emplace();
    std::string path = root + "/" + kCatalogName;
    std::string error;
    // A missing catalog file leaves the empty one in place without a log line. After a parse error
    // the catalog is made anew, which discards anything filled in before the error.
    if (auto text = Engine::Files::ReadAll(path); text && !Engine::FromJsonText(*text, *_catalog, &error)) {
        ODebug::LogError("The picture cache catalog {0} is not readable ({1}); the cache starts empty", path, error);
        _catalog.emplace();
    }
    return *_catalog;
}

// Removes the entry only; the picture file itself is not deleted.
void NetResManager::Forget(const std::string& fileName) {
    std::erase(Catalog().files, fileName);
    WriteCatalog();
}

// Dereferences _catalog directly, so Catalog() must have run first, as it has in both callers.
bool NetResManager::WriteCatalog() {
    std::string path = ResUtility::GetNetCacheRootPath() + "/" + kCatalogName;
    std::string error;
    if (Engine::Files::WriteAtomic(path, Engine::ToJsonText(*_catalog), &error)) return true;
    ODebug::LogError("The picture cache catalog {0} cannot be written: {1}", path, error);
    return false;
}

} // namespace OFramework::Res
