#pragma once
// Labels drawn with real glyphs (SDL_ttf): the label's colour spans, size, alignment, wrapping
// and line breaks, laid out at the pixel size the label has on screen so text stays sharp at any
// window size. A label's text is rendered once into a texture and kept while it is drawn
// unchanged (the text cache); a texture not drawn for a while is dropped.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL_ttf.h>

#include "platform/scene/Math.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/ui/RichText.h"

namespace Engine {

class TextRenderer {
public:
    // `fontFolders` are resource folders whose first font is the default one (label fonts are
    // asset paths); `fontFiles` are files tried after them.
    TextRenderer(SDL_Renderer* renderer, std::vector<std::string> fontFolders, std::vector<std::string> fontFiles);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Draws a label in its node's rectangle (engine screen space, y up, mapped to the render
    // target of height `targetHeight`), its colours times `alpha`.
    void Draw(const RichText& label, float alpha, int targetHeight);
    // One line of text centred in a rectangle of the render target (pixels, y down), for the
    // shell's own overlays; kept in the text cache as labels are.
    void DrawCentred(std::string_view text, int pixelSize, Color color, SDL_FRect area);

    // Off: every label is rendered again each time it is drawn (for measurements).
    void SetCacheEnabled(bool enabled) { cacheEnabled_ = enabled; }
    bool CacheEnabled() const { return cacheEnabled_; }
    // Ends a frame: forgets label textures not drawn in the last `kKeepFrames` frames.
    void EndFrame();
    // How many label textures were made so far, and how many are kept now.
    std::int64_t RenderedCount() const { return rendered_; }
    int CachedCount() const { return static_cast<int>(cache_.size()); }

    // The font file labels use when they name none; empty when no font can be found.
    const std::string& DefaultFontFile();

    static constexpr int kKeepFrames = 120;

private:
    struct Block {
        TexturePtr texture;
        int width = 0, height = 0;
        std::int64_t lastFrame = 0;
    };

    struct OpenFont {
        TTF_Font* font;
        int pixelSize;
    };

    // The file's font set to that size, or null (logged). Each file is opened once and sized as
    // it is used, so the answer holds until the next call.
    TTF_Font* Font(const std::string& file, int pixelSize);
    std::string FontFileOf(const RichText& label);
    // The spans in the font `file` at `pixelSize`; no texture when there is no such font.
    Block Render(const std::string& file, int pixelSize, const std::vector<TextSpan>& spans, float wrapWidth, int column);
    // The spans' texture from the text cache, kept there for this frame (rendered now when the
    // cache is off).
    const Block& BlockFor(const std::string& file, int pixelSize, const std::vector<TextSpan>& spans, float wrapWidth,
                          int column);
    void DrawBlock(const Block& block, const Vector2 corners[4], float alpha, int targetHeight, bool snap);

    SDL_Renderer* renderer_;
    std::vector<std::string> fontFolders_, fontFiles_;
    bool defaultResolved_ = false;
    std::string defaultFont_;
    std::map<std::string, OpenFont> fonts_;
    std::map<std::string, bool> unreadableFonts_;
    std::map<std::string, std::string> labelFonts_; // a label's font path to its file (empty: none)
    std::unordered_map<std::string, Block> cache_;
    Block uncached_; // the last block drawn with the cache off
    bool cacheEnabled_ = true;
    std::int64_t frame_ = 0;
    std::int64_t rendered_ = 0;
};

} // namespace Engine
