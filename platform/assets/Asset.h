#pragma once
// The assets the engine loads, typed by file extension (see docs/layouts.md for the folders):
//   .json          a layout or a scene when its "kind" says so, else a data asset (text + JSON)
//   .txt .csv .bytes  a text asset
//   .atlas.json    a sprite atlas (the sprites' names, rectangles, borders; its .png beside it)
//   .png .jpg      a texture (its size; the pixels are the renderer's)
//   .wav .ogg      an audio clip (its length, read from the header)
//   .ttf .otf .ttc a font file
// Other kinds (animation clips, skeletons) come from loaders registered with the database.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Math.h"

namespace Engine {

// The same alias as platform/json/Json.h, declared over the forward header to keep this light.
using Json = nlohmann::ordered_json;
class Node;

class Asset {
public:
    Asset(std::string path, std::string filePath);
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // The last segment of the path, as the engine names its assets.
    const std::string& Name() const { return name_; }
    // The path or key without extension it was loaded by ("Task/task").
    const std::string& Path() const { return path_; }
    // Where it was read from.
    const std::string& FilePath() const { return filePath_; }

private:
    std::string path_;
    std::string name_;
    std::string filePath_;
};

// Text, and its JSON when the text is JSON (settings, tables, any data asset).
class TextAsset : public Asset {
public:
    TextAsset(std::string path, std::string filePath, std::string text, std::shared_ptr<const Json> json,
              std::string parseError = {});
    const std::string& Text() const { return text_; }
    // The parsed JSON, or null when the text is not JSON.
    const Json* Data() const { return json_.get(); }
    const std::shared_ptr<const Json>& Document() const { return json_; }
    // Why a .json file's text did not parse ("parse error at line 2, column 1: ..."); empty
    // when it did, or when the file is not meant as JSON.
    const std::string& ParseError() const { return parseError_; }

private:
    std::string text_;
    std::shared_ptr<const Json> json_;
    std::string parseError_;
};

// A JSON node tree: a template ("kind": "layout", the tree in "root") or a scene ("kind":
// "scene", the root nodes in "roots").
class LayoutAsset : public TextAsset {
public:
    using TextAsset::TextAsset;
    bool IsScene() const;
    // Instantiates the template's root under `parent` (a root of the active scene when null).
    Node* Instantiate(Node* parent = nullptr) const;
};

// Why `asset`, found where a layout (a scene when `scene`) was looked for, is none: "<file>:
// parse error at line 2, column 1: ...", "<file>: it nests deeper than 512 levels", "<file> is
// not a layout object", "<file> is a layout, not a scene".
std::string WhyNotALayout(const Asset& asset, bool scene);

struct Sprite {
    std::string name;
    std::string atlasPath;   // the atlas's path ("Task/task")
    std::string textureFile; // the PNG it is cut from
    Vector2 textureSize;
    Rect rect;                  // pixels, origin at the texture's top-left corner
    float border[4] = {0, 0, 0, 0}; // left, bottom, right, top (pixels), for sliced drawing
    Vector2 pivot{0.5f, 0.5f};
    Vector2 Size() const { return rect.size(); }
    // Texture coordinates with (0, 0) at the lower-left corner, as the renderer samples them.
    Rect UV() const;
};

class SpriteAtlas : public Asset {
public:
    SpriteAtlas(std::string path, std::string filePath, std::string textureFile, Vector2 textureSize,
                std::vector<std::shared_ptr<const Sprite>> sprites);
    std::shared_ptr<const Sprite> GetSprite(const std::string& name) const;
    const std::vector<std::shared_ptr<const Sprite>>& Sprites() const { return sprites_; }
    const std::string& TextureFile() const { return textureFile_; }
    Vector2 TextureSize() const { return textureSize_; }

private:
    std::string textureFile_;
    Vector2 textureSize_;
    std::vector<std::shared_ptr<const Sprite>> sprites_;
};

class TextureAsset : public Asset {
public:
    TextureAsset(std::string path, std::string filePath, int width, int height)
        : Asset(std::move(path), std::move(filePath)), width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The whole texture as one sprite (pivot at its centre).
    std::shared_ptr<const Sprite> AsSprite() const;

private:
    int width_, height_;
};

class AudioClip : public Asset {
public:
    AudioClip(std::string path, std::string filePath, int channels, int frequency, std::int64_t samples)
        : Asset(std::move(path), std::move(filePath)), channels_(channels), frequency_(frequency), samples_(samples) {}
    // Seconds; 0 for a clip whose header could not be read.
    float Length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0.f; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }
    std::int64_t Samples() const { return samples_; }

private:
    int channels_, frequency_;
    std::int64_t samples_;
};

class FontAsset : public Asset {
public:
    using Asset::Asset;
};

// Header facts of audio and picture files; nothing when the bytes are not such a file.
struct AudioInfo {
    int channels = 0;
    int frequency = 0;
    std::int64_t samples = 0;
};
std::optional<AudioInfo> ReadWavInfo(const std::string& bytes);
std::optional<AudioInfo> ReadOggInfo(const std::string& bytes);
std::optional<std::pair<int, int>> ReadPngSize(const std::string& bytes);

} // namespace Engine
