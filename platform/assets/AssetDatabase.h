#pragma once
// The asset database over one root folder (the repository's assets/ by default, or the folder
// named by the STAR_ASSET_ROOT environment variable; tests set their own):
//   <root>/resources/   built-in resources, loaded synchronously by path without extension
//   <root>/keyed/       keyed assets, loaded asynchronously by key (path without extension),
//                       with labels declared in <root>/keyed/catalog.json
// An asset's name is its file name up to the first '.', so "Task/task" is task.atlas.json (or
// task.png, or task.json) in the folder Task. A Runtime service: each test's engine starts empty.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"

namespace Engine {

class AssetDatabase {
public:
    // Makes an asset of a registered kind from a file's bytes, or answers null for bytes it
    // cannot read (after logging why).
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path, const std::string& filePath,
                                                        const std::string& bytes)>;
    using Accept = std::function<bool(const Asset&)>;

    AssetDatabase();
    static AssetDatabase& Current();

    const std::filesystem::path& Root() const { return root_; }
    // Points the database at another root and forgets everything loaded from the old one.
    void SetRoot(std::filesystem::path root);

    // Registers a loader for file names ending with `suffix` (".skeleton.json"), tried before the
    // built-in kinds. Usually called from a static registrar.
    static bool RegisterLoader(const std::string& suffix, Loader loader);

    // Built-in resources. A missing asset answers null; with `accept`, the first file of that
    // name whose asset it accepts (a typed load).
    std::shared_ptr<Asset> LoadResource(const std::string& path, const Accept& accept = {});
    // Every asset in a resource folder and beneath it, by path.
    std::vector<std::shared_ptr<Asset>> LoadAllResources(const std::string& folder);

    // Keyed assets, read now. Each successful load counts one reference; ReleaseKeyed drops
    // one and forgets the asset with the last.
    std::shared_ptr<Asset> LoadKeyed(const std::string& key, const Accept& accept = {});
    // A keyed asset without a reference, for what holds the asset itself (a built layout or
    // scene, a picture): nothing is left to release.
    std::shared_ptr<Asset> FindKeyed(const std::string& key, const Accept& accept = {});
    bool ReleaseKeyed(const std::string& key);
    int ReferenceCount(const std::string& key) const;
    // The keys a label of the catalogue names, in catalogue order.
    std::vector<std::string> KeysWithLabel(const std::string& label);

    // What a layout names by path (a sprite atlas, a texture, a clip, a skeleton): a keyed asset
    // (FindKeyed) first, then a built-in resource; null when there is none.
    std::shared_ptr<Asset> FindForLayout(const std::string& path, const Accept& accept);
    std::shared_ptr<SpriteAtlas> FindAtlas(const std::string& path);
    // Why no layout (a scene when `scene`) loads from `path` among the keyed assets or the
    // built-in resources: "not found", or "cannot be read: " and what the file there is instead
    // (WhyNotALayout).
    std::string WhyNoLayout(const std::string& path, bool keyed, bool scene);

    // Reads one file as the asset its extension says.
    static std::shared_ptr<Asset> LoadFile(const std::string& path, const std::filesystem::path& file);

private:
    struct Keyed {
        std::shared_ptr<Asset> asset;
        int references = 0;
    };
    std::shared_ptr<Asset> Resolve(const std::filesystem::path& folder, const std::string& path, const Accept& accept,
                                   std::map<std::string, std::shared_ptr<Asset>>& cache);
    void LoadCatalog();

    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<Asset>> resources_; // by file
    std::map<std::string, std::shared_ptr<Asset>> keyedFiles_;
    std::map<std::string, Keyed> keyed_;
    std::optional<std::map<std::string, std::vector<std::string>>> labels_;
};

} // namespace Engine
