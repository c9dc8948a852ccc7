/*
 * Finds asset files by a path without extension and turns them into typed assets. Requests go
 * through Resolve, which gathers the files of that name in one folder, orders them by Rank and has
 * LoadFile build each until the caller's filter accepts one; LoadAllResources walks a folder tree
 * instead. Built assets are cached by file path, separately for the "resources" and "keyed"
 * folders. Keyed assets also have a reference count per key, and the last release drops them from
 * the cache. Labels come from a catalogue read on first use.
 */
#include "platform/assets/AssetDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/json/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

// A function-local static is created on first use, so RegisterLoader also works while other static
// objects are still being initialised. The list is shared by all databases.
std::vector<std::pair<std::string, AssetDatabase::Loader>>& Loaders() {
    static std::vector<std::pair<std::string, AssetDatabase::Loader>> loaders;
    return loaders;
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The lambda takes unsigned char because tolower is undefined for negative values, which plain
// char can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Cuts at the first dot, unlike fs::path::stem, so "task.atlas.json" and "task.png" both give
// "task".
std::string Stem(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

// Which of several files of one name a plain load takes: registered kinds, atlases, data,
// text, audio, fonts, pictures.
int Rank(const std::string& fileName) {
    std::string name = Lower(fileName);
    for (auto& [suffix, loader] : Loaders())
        if (EndsWith(name, suffix)) return 0;
    // ".atlas.json" must stand before ".json", since an atlas file ends with both and the first
    // match decides.
    const std::pair<const char*, int> ranks[] = {{".atlas.json", 1}, {".json", 2}, {".txt", 3}, {".csv", 3},
                                                 {".bytes", 3},      {".wav", 4},  {".ogg", 4}, {".ttf", 5},
                                                 {".otf", 5},        {".ttc", 5},  {".png", 6}, {".jpg", 6}};
    for (auto& [suffix, rank] : ranks)
        if (EndsWith(name, suffix)) return rank;
    // Unknown extensions come last but can still be loaded, as text.
    return 9;
}

// Nothing is returned only when the file cannot be opened; an empty file gives an empty string.
// Binary mode keeps line endings and media bytes unchanged.
std::optional<std::string> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

std::shared_ptr<Asset> LoadAtlas(const std::string& path, const fs::path& file, const std::string& bytes) {
    auto parsed = ParseJson(bytes);
    if (!parsed || !parsed->is_object()) {
        Debug::LogError("Asset " + path + ": the atlas is not a JSON object");
        return nullptr;
    }
    const Json& json = *parsed;
    // Without a "texture" entry, "task.atlas.json" uses "task.png" in the same folder.
    std::string texture = Stem(file.filename().string()) + ".png";
    if (auto it = json.find("texture"); it != json.end()) {
        if (it->is_string()) texture = it->get<std::string>();
        else Debug::LogWarning("Asset " + path + ": a bad texture " + it->dump() + ", using " + texture);
    }
    fs::path textureFile = file.parent_path() / texture;
    Vector2 size{};
    if (auto it = json.find("size"); it != json.end()) {
        if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
            size = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        else
            Debug::LogWarning("Asset " + path + ": a bad size " + it->dump() + ", using the texture's own");
    }
    // A missing, malformed or zero size is still {0, 0} here, so the PNG's own header supplies it.
    // If that fails too, the atlas loads anyway with a warning.
    if (size == Vector2{})
        if (auto png = ReadBytes(textureFile))
            if (auto wh = ReadPngSize(*png)) size = {static_cast<float>(wh->first), static_cast<float>(wh->second)};
    if (size.x <= 0 || size.y <= 0) Debug::LogWarning("Asset " + path + ": no texture size for " + texture);
    std::vector<std::shared_ptr<const Sprite>> sprites;
    if (auto list = json.find("sprites"); list != json.end() && list->is_array()) {
        for (auto& entry : *list) {
            // at() and get() throw on missing or mistyped values. The sprite joins the list only
            // as the last step, so a bad entry costs that one sprite and not the atlas.
            try {
                auto sprite = std::make_shared<Sprite>();
                sprite->name = entry.at("name").get<std::string>();
                auto& r = entry.at("rect");
                sprite->rect = {r.at(0).get<float>(), r.at(1).get<float>(), r.at(2).get<float>(), r.at(3).get<float>()};
                // Border and pivot are optional, but a border with fewer than four numbers makes
                // the whole entry bad.
                if (auto b = entry.find("border"); b != entry.end())
                    for (int i = 0; i < 4; ++i) sprite->border[i] = b->at(i).get<float>();
                if (auto p = entry.find("pivot"); p != entry.end()) sprite->pivot = {p->at(0).get<float>(), p->at(1).get<float>()};
                sprite->atlasPath = path;
                sprite->textureFile = textureFile.string();
                sprite->textureSize = size;
                sprites.push_back(std::move(sprite));
            } catch (const std::exception& e) {
                Debug::LogWarning("Asset " + path + ": a bad sprite entry is skipped: " + e.what());
            }
        }
    }
    return std::make_shared<SpriteAtlas>(path, file.string(), textureFile.string(), size, std::move(sprites));
}

// Text that does not parse still becomes an asset, carrying the parser's message, so that
// WhyNotALayout can later tell the user what is wrong.
std::shared_ptr<Asset> LoadJson(const std::string& path, const fs::path& file, std::string bytes) {
    std::string error;
    auto json = ParseJson(bytes, &error);
    if (!json) {
        Debug::LogWarning("Asset " + path + ": " + file.string() + " is not valid JSON (" + error + "); kept as text");
        return std::make_shared<TextAsset>(path, file.string(), std::move(bytes), nullptr, std::move(error));
    }
    auto document = std::make_shared<const Json>(std::move(*json));
    auto kindMember = document->find("kind"); // end() for anything but an object
    std::string kind = kindMember != document->end() && kindMember->is_string() ? kindMember->get<std::string>() : "";
    // LayoutAsset::IsScene depends on this test: only a document whose "kind" is one of these two
    // strings becomes a LayoutAsset.
    if (kind == "layout" || kind == "scene")
        return std::make_shared<LayoutAsset>(path, file.string(), std::move(bytes), std::move(document));
    return std::make_shared<TextAsset>(path, file.string(), std::move(bytes), std::move(document));
}

std::shared_ptr<Asset> LoadAudio(const std::string& path, const fs::path& file, const std::string& bytes, bool wav) {
    auto info = wav ? ReadWavInfo(bytes) : ReadOggInfo(bytes);
    if (!info) {
        Debug::LogWarning("Asset " + path + ": cannot read the audio header of " + file.filename().string());
        // An unreadable header still gives a clip, with length 0, so the lookup succeeds and the
        // clip is cached.
        return std::make_shared<AudioClip>(path, file.string(), 0, 0, 0);
    }
    return std::make_shared<AudioClip>(path, file.string(), info->channels, info->frequency, info->samples);
}

} // namespace

AssetDatabase::AssetDatabase() {
    const char* env = std::getenv("STAR_ASSET_ROOT");
    // An unset or empty variable falls back to "assets", relative to the working directory.
    root_ = env && *env ? fs::path(env) : fs::path("assets");
}

AssetDatabase& AssetDatabase::Current() { return Runtime::Current().Service<AssetDatabase>(); }

// The caches belong to the old root, so they all go, and the labels are read again on the next
// query. Reference counts go as well: ReleaseKeyed returns false for keys loaded before. Assets
// that callers still hold stay alive through their shared pointers.
void AssetDatabase::SetRoot(fs::path root) {
    root_ = std::move(root);
    resources_.clear();
    keyedFiles_.clear();
    keyed_.clear();
    labels_.reset();
}

// The suffix is lowered because it is compared with lowered file names. The constant result lets a
// static variable's initialiser make the call. Files already cached keep the asset they have.
bool AssetDatabase::RegisterLoader(const std::string& suffix, Loader loader) {
    Loaders().emplace_back(Lower(suffix), std::move(loader));
    return true;
}

std::shared_ptr<Asset> AssetDatabase::LoadFile(const std::string& path, const fs::path& file) {
    auto bytes = ReadBytes(file);
    if (!bytes) {
        Debug::LogError("Asset " + path + ": cannot read " + file.string());
        return nullptr;
    }
    std::string name = Lower(file.filename().string());
    // Registered loaders go first, so one for ".anim.json" gets its files before the general
    // ".json" case. Among several matches the earliest registered wins.
    for (auto& [suffix, loader] : Loaders())
        if (EndsWith(name, suffix)) return loader(path, file.string(), *bytes);
    if (EndsWith(name, ".atlas.json")) return LoadAtlas(path, file, *bytes);
    if (EndsWith(name, ".json")) return LoadJson(path, file, std::move(*bytes));
    if (EndsWith(name, ".wav")) return LoadAudio(path, file, *bytes, true);
    if (EndsWith(name, ".ogg")) return LoadAudio(path, file, *bytes, false);
    if (EndsWith(name, ".ttf") || EndsWith(name, ".otf") || EndsWith(name, ".ttc"))
        return std::make_shared<FontAsset>(path, file.string());
    if (EndsWith(name, ".png") || EndsWith(name, ".jpg")) {
        // Bytes without a PNG header, such as those of a JPEG picture, give a size of 0 by 0.
        auto size = ReadPngSize(*bytes).value_or(std::pair<int, int>{0, 0});
        return std::make_shared<TextureAsset>(path, file.string(), size.first, size.second);
    }
    // Everything else is plain text with no JSON and no parse error.
    return std::make_shared<TextAsset>(path, file.string(), std::move(*bytes), nullptr);
}

std::shared_ptr<Asset> AssetDatabase::Resolve(const fs::path& base, const std::string& path, const Accept& accept,
                                              std::map<std::string, std::shared_ptr<Asset>>& cache) {
    fs::path relative(path);
    // A path stays inside its folder: no parent steps, no absolute paths.
    if (path.empty() || path.find("..") != std::string::npos || relative.is_absolute() || path.front() == '/')
        return nullptr;
    fs::path folder = base / relative.parent_path();
    std::string leaf = relative.filename().string();
    std::error_code ec;
    std::vector<fs::path> candidates;
    // A missing folder sets ec and leaves no candidates, so the result is null and nothing is
    // thrown. Stems hold no dot, so the path must be given without its extension: "Task/task"
    // matches, "Task/task.json" does not.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && Stem(it->path().filename().string()) == leaf) candidates.push_back(it->path());
    // Directory order is unspecified; sorting by rank and then by path makes the choice
    // repeatable.
    std::sort(candidates.begin(), candidates.end(), [](auto& a, auto& b) {
        int ra = Rank(a.filename().string()), rb = Rank(b.filename().string());
        return ra != rb ? ra < rb : a < b;
    });
    for (auto& file : candidates) {
        // A file the filter turns down stays cached for other requests. A failed load leaves a
        // null entry, so the next request tries the file again.
        auto& cached = cache[file.string()];
        if (!cached) cached = LoadFile(path, file);
        if (cached && (!accept || accept(*cached))) return cached;
    }
    return nullptr;
}

std::shared_ptr<Asset> AssetDatabase::LoadResource(const std::string& path, const Accept& accept) {
    return Resolve(root_ / "resources", path, accept, resources_);
}

// Returns every loadable file below the folder, including several of one name, where LoadResource
// would pick one. An empty folder name means all resources.
std::vector<std::shared_ptr<Asset>> AssetDatabase::LoadAllResources(const std::string& folder) {
    std::vector<std::shared_ptr<Asset>> out;
    if (folder.find("..") != std::string::npos || (!folder.empty() && folder.front() == '/')) return out;
    fs::path base = root_ / "resources";
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(base / folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        auto relative = fs::relative(file, base, ec);
        // Rebuilds the path LoadResource would be given: "Task/task.png" under the base becomes
        // "Task/task". Both methods share resources_, so they return the same object for a file.
        std::string path = (relative.parent_path() / Stem(file.filename().string())).generic_string();
        auto& cached = resources_[file.string()];
        if (!cached) cached = LoadFile(path, file);
        if (cached) out.push_back(cached);
    }
    return out;
}

// Looks up without counting a reference; LoadKeyed is the counting form.
std::shared_ptr<Asset> AssetDatabase::FindKeyed(const std::string& key, const Accept& accept) {
    return Resolve(root_ / "keyed", key, accept, keyedFiles_);
}

std::string AssetDatabase::WhyNoLayout(const std::string& path, bool keyed, bool scene) {
    // Text and data files only: an atlas or a picture of the same name is not what was meant.
    auto isText = [](const Asset& a) { return dynamic_cast<const TextAsset*>(&a) != nullptr; };
    auto found = keyed ? FindKeyed(path, isText) : LoadResource(path, isText);
    return found ? "cannot be read: " + WhyNotALayout(*found, scene) : "not found";
}

std::shared_ptr<Asset> AssetDatabase::LoadKeyed(const std::string& key, const Accept& accept) {
    auto asset = FindKeyed(key, accept);
    if (!asset) return nullptr;
    // Counted only after a successful lookup, so a failed load needs no release. The count belongs
    // to the key, and each successful load adds one.
    auto& entry = keyed_[key];
    entry.asset = asset;
    ++entry.references;
    return asset;
}

// With two references the first release only lowers the count; the second drops the asset. An
// unknown key returns false.
bool AssetDatabase::ReleaseKeyed(const std::string& key) {
    auto it = keyed_.find(key);
    if (it == keyed_.end()) return false;
    if (--it->second.references <= 0) {
        // The file cache drops it too, so the next load reads the file again.
        for (auto f = keyedFiles_.begin(); f != keyedFiles_.end();)
            f = f->second == it->second.asset ? keyedFiles_.erase(f) : std::next(f);
        // Erased last, because the loop above still compares against this entry's asset.
        keyed_.erase(it);
    }
    return true;
}

int AssetDatabase::ReferenceCount(const std::string& key) const {
    auto it = keyed_.find(key);
    return it == keyed_.end() ? 0 : it->second.references;
}

void AssetDatabase::LoadCatalog() {
    // Set before reading, so a missing or malformed catalogue counts as loaded with no labels and
    // is not read again on each query. SetRoot resets it.
    labels_.emplace();
    fs::path file = root_ / "keyed" / "catalog.json";
    auto bytes = ReadBytes(file);
    if (!bytes) return; // no catalogue, no labels
    // Invalid JSON becomes a null value, which then fails the same check as a wrong structure.
    Json json = ParseJson(*bytes).value_or(Json());
    auto labels = json.find("labels"); // end() for anything but an object
    if (labels == json.end() || !labels->is_object()) {
        Debug::LogError("Asset catalogue " + file.string() + " is not {\"labels\": {label: [keys]}}; no labels");
        return;
    }
    for (auto& [label, keys] : labels->items()) {
        // The label is entered before its keys are checked, so one without an array has an empty
        // list; entries that are not strings are skipped.
        auto& list = (*labels_)[label];
        if (!keys.is_array()) continue;
        for (auto& k : keys)
            if (k.is_string()) list.push_back(k.get<std::string>());
    }
}

std::vector<std::string> AssetDatabase::KeysWithLabel(const std::string& label) {
    if (!labels_) LoadCatalog();
    auto it = labels_->find(label);
    return it == labels_->end() ? std::vector<std::string>{} : it->second;
}

// A keyed asset hides a resource of the same path, but only if the filter accepts it. No reference
// is counted.
std::shared_ptr<Asset> AssetDatabase::FindForLayout(const std::string& path, const Accept& accept) {
    auto asset = FindKeyed(path, accept);
    return asset ? asset : LoadResource(path, accept);
}

std::shared_ptr<SpriteAtlas> AssetDatabase::FindAtlas(const std::string& path) {
    auto isAtlas = [](const Asset& a) { return dynamic_cast<const SpriteAtlas*>(&a) != nullptr; };
    // The static cast relies on the filter having let only a SpriteAtlas through; a null result
    // stays null.
    return std::static_pointer_cast<SpriteAtlas>(FindForLayout(path, isAtlas));
}

} // namespace Engine
