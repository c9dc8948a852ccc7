#pragma once
// A picture held in memory as 8-bit RGBA pixels, top row first: what NetResManager downloads.
// It decodes PNG and JPEG files and encodes itself as JPEG for the picture cache.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"

namespace OFramework::Res {

// What LoadImage decodes at most: a picture's width and height, and its encoded bytes.
struct PictureLimits {
    int maxSide = 8192;
    std::size_t maxBytes = 64 * 1024 * 1024;
};

class Texture2D : public Engine::TextureAsset {
public:

    // `path` names the picture (its URL), `filePath` is the file it was read from or saved to.
    Texture2D(std::string path, std::string filePath, int width, int height, std::vector<std::uint8_t> rgba);

    // The picture in a PNG or JPEG file's bytes; null, with the reason in `error`, for anything
    // else, and for a picture past `limits` (refused before its pixels are allocated).
    static std::shared_ptr<Texture2D> LoadImage(std::string_view bytes, std::string path, std::string filePath = {},
                                                std::string* error = nullptr, PictureLimits limits = {});

    // Width × height × 4 bytes.
    const std::vector<std::uint8_t>& GetPixels32() const { return pixels_; }
    // The picture as a baseline JPEG (alpha is dropped); nothing when it cannot be encoded.
    std::optional<std::string> EncodeToJPG(int quality = 75) const;

private:
    std::vector<std::uint8_t> pixels_;
};

} // namespace OFramework::Res
