/*
 * Gives loaded assets their behaviour and reads length, rate and size facts from the headers of
 * WAV, Ogg and PNG files. The header readers take a whole file as a byte string and return nothing
 * when its signature or a needed field is absent, leaving the fallback to the caller. Sprites
 * carry their own texture file and size, so texture coordinates can be worked out without the
 * atlas they came from. Layouts hand their shared JSON document to Layouts, which builds the
 * nodes.
 */
#include "platform/assets/Asset.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/scene/Layout.h"

namespace Engine {
namespace {
// Goes from the last byte to the first, so the byte at the lowest address ends up lowest: 44 AC 00
// 00 gives 0xAC44, or 44100. The cast keeps bytes above 127 from being sign-extended. Callers must
// check the length first.
std::uint32_t ReadLE(const std::string& b, size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
std::uint32_t ReadBE32(const std::string& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
// Collects the bits unsigned and converts at the end, so eight FF bytes come out as -1.
std::int64_t ReadLE64(const std::string& b, size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return static_cast<std::int64_t>(v);
}
} // namespace

Asset::Asset(std::string path, std::string filePath) : path_(std::move(path)), filePath_(std::move(filePath)) {
    // Works on path_, since the parameter has been moved from. "Task/task" gives "task"; a path
    // without a slash is its own name.
    auto slash = path_.rfind('/');
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

TextAsset::TextAsset(std::string path, std::string filePath, std::string text, std::shared_ptr<const Json> json,
                     std::string parseError)
    : Asset(std::move(path), std::move(filePath)), text_(std::move(text)), json_(std::move(json)),
      parseError_(std::move(parseError)) {}

// value() throws on JSON that is not an object, so this relies on LoadJson creating a LayoutAsset
// only when "kind" is a string in an object.
bool LayoutAsset::IsScene() const { return Data() && Data()->value("kind", "") == "scene"; }

Node* LayoutAsset::Instantiate(Node* parent) const {
    if (!Data() || IsScene()) return nullptr;
    auto root = Data()->find("root");
    if (root == Data()->end()) {
        Layouts::LogWarning(Path(), FilePath() + " has no \"root\" node");
        return nullptr;
    }
    return Layouts::Instantiate(Document(), *root, parent, Path());
}

std::string WhyNotALayout(const Asset& asset, bool scene) {
    auto* text = dynamic_cast<const TextAsset*>(&asset);
    // A file that failed to parse is a plain TextAsset, so its parse error has to be reported
    // before the layout checks.
    if (text && !text->ParseError().empty()) return asset.FilePath() + ": " + text->ParseError();
    if (auto* layout = dynamic_cast<const LayoutAsset*>(&asset)) {
        if (layout->IsScene() && !scene) return asset.FilePath() + " is a scene, not a layout";
        if (!layout->IsScene() && scene) return asset.FilePath() + " is a layout, not a scene";
    }
    return asset.FilePath() + " is not a layout object";
}

Rect Sprite::UV() const {
    if (textureSize.x <= 0 || textureSize.y <= 0) return {0, 0, 1, 1};
    // The rectangle counts down from the top and UV counts up from the bottom, so y comes from the
    // rectangle's lower edge: in a 100x200 texture, {10, 20, 30, 40} gives {0.1, 0.7, 0.3, 0.2}.
    return {rect.x / textureSize.x, 1 - (rect.y + rect.height) / textureSize.y, rect.width / textureSize.x,
            rect.height / textureSize.y};
}

SpriteAtlas::SpriteAtlas(std::string path, std::string filePath, std::string textureFile, Vector2 textureSize,
                         std::vector<std::shared_ptr<const Sprite>> sprites)
    : Asset(std::move(path), std::move(filePath)), textureFile_(std::move(textureFile)), textureSize_(textureSize),
      sprites_(std::move(sprites)) {}

// A linear, case-sensitive search; of two sprites with one name the first wins.
std::shared_ptr<const Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    for (auto& s : sprites_)
        if (s->name == name) return s;
    return nullptr;
}

// Builds a new sprite on each call. With a 0 by 0 texture size, UV() still covers the whole
// texture.
std::shared_ptr<const Sprite> TextureAsset::AsSprite() const {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = Name();
    sprite->atlasPath = Path();
    sprite->textureFile = FilePath();
    sprite->textureSize = {static_cast<float>(width_), static_cast<float>(height_)};
    sprite->rect = {0, 0, sprite->textureSize.x, sprite->textureSize.y};
    return sprite;
}

// RIFF/WAVE: the "fmt " chunk gives channels, rate and block size, the "data" chunk the bytes.
std::optional<AudioInfo> ReadWavInfo(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
    AudioInfo info;
    std::uint32_t blockAlign = 0;
    bool haveData = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::uint32_t size = ReadLE(b, at + 4, 4);
        if (b.compare(at, 4, "fmt ") == 0 && at + 8 + 16 <= b.size()) {
            // The chunk's content starts 8 bytes in, after its id and size; channels, rate and
            // block size lie 2, 4 and 12 bytes into it.
            info.channels = static_cast<int>(ReadLE(b, at + 10, 2));
            info.frequency = static_cast<int>(ReadLE(b, at + 12, 4));
            blockAlign = ReadLE(b, at + 20, 2);
        } else if (b.compare(at, 4, "data") == 0) {
            // A truncated file plays what it holds.
            std::uint64_t bytes = std::min<std::uint64_t>(size, b.size() - (at + 8));
            // A block holds one sample for every channel, so 400 bytes in 4-byte blocks are 100
            // samples. This needs the "fmt " chunk to have come earlier.
            if (blockAlign > 0) info.samples = static_cast<std::int64_t>(bytes / blockAlign);
            haveData = true;
        }
        // Chunks are padded to an even length that the size field leaves out: size 5 moves on by
        // 14 bytes.
        at += 8 + size + (size & 1);
    }
    if (!haveData || info.frequency <= 0 || blockAlign == 0) return std::nullopt;
    return info;
}

// Ogg: the first packet names the codec (Vorbis or Opus) and its rate; the granule position of
// the last page is the stream's length in samples.
std::optional<AudioInfo> ReadOggInfo(const std::string& b) {
    if (b.size() < 28 || b.compare(0, 4, "OggS") != 0) return std::nullopt;
    // The page header is 27 bytes, the last one counting the segment table entries that follow;
    // the first packet starts after that table.
    size_t segments = static_cast<unsigned char>(b[26]);
    size_t packet = 27 + segments;
    AudioInfo info;
    std::int64_t preSkip = 0;
    bool opus = false;
    if (packet + 16 <= b.size() && b[packet] == 1 && b.compare(packet + 1, 6, "vorbis") == 0) {
        info.channels = static_cast<unsigned char>(b[packet + 11]);
        info.frequency = static_cast<int>(ReadLE(b, packet + 12, 4));
    } else if (packet + 19 <= b.size() && b.compare(packet, 8, "OpusHead") == 0) {
        opus = true;
        info.channels = static_cast<unsigned char>(b[packet + 9]);
        preSkip = ReadLE(b, packet + 10, 2);
        info.frequency = 48000; // Opus granules count 48 kHz samples whatever the input rate
    } else {
        return std::nullopt;
    }
    auto last = b.rfind("OggS");
    if (last == std::string::npos || last + 14 > b.size()) return std::nullopt;
    std::int64_t granule = ReadLE64(b, last + 6);
    // Opus granules include the pre-skip samples that are dropped at the start: 48312 with a
    // pre-skip of 312 leaves 48000, one second. A granule of -1 ends up as 0.
    info.samples = std::max<std::int64_t>(0, granule - (opus ? preSkip : 0));
    if (info.frequency <= 0) return std::nullopt;
    return info;
}

std::optional<std::pair<int, int>> ReadPngSize(const std::string& b) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // Width and height are the first fields of the IHDR chunk, at bytes 16 and 20, so 24 bytes are
    // enough.
    if (b.size() < 24 || std::memcmp(b.data(), signature, 8) != 0 || b.compare(12, 4, "IHDR") != 0) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(ReadBE32(b, 16)), static_cast<int>(ReadBE32(b, 20))};
}

} // namespace Engine
