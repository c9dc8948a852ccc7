/*
 * Turns coloured text spans into one texture per block and places it on the render target. Draw
 * derives a pixel size from the node's world matrix, picks a font file, gets the block from
 * BlockFor and passes its quad to DrawBlock; DrawCentred uses the same cache but works directly in
 * target pixels. An open font is shared by all sizes of its file, so it has to be fetched at the
 * wanted size right before use. EndFrame belongs after a frame's drawing, because its counter
 * decides which textures are dropped.
 */
#include "platform/sdl/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/assets/Resources.h"
#include "platform/runtime/Log.h"
#include "platform/scene/Node.h"

namespace Engine {
namespace {

SDL_Color Bytes(Color c, float alpha = 1) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

// What makes two drawings of a label look the same.
std::string CacheKey(const std::string& font, int pixelSize, float wrapWidth, int column, const std::vector<TextSpan>& spans) {
    // The column is part of the key because lines are aligned inside the texture itself. The draw
    // alpha is not, since it is applied when the texture is copied, so a fading label keeps its
    // texture.
    std::string key = font;
    key += '\x1f' + std::to_string(pixelSize) + '\x1f' + std::to_string(std::lround(wrapWidth)) + '\x1f' +
           std::to_string(column);
    for (auto& span : spans) key += '\x1f' + span.color.ToHex() + span.text;
    return key;
}

} // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::vector<std::string> fontFolders, std::vector<std::string> fontFiles)
    : renderer_(renderer), fontFolders_(std::move(fontFolders)), fontFiles_(std::move(fontFiles)) {}

// The fonts are raw handles and need closing by hand. The renderer has to outlive this object, as
// the textures belong to it.
TextRenderer::~TextRenderer() {
    cache_.clear();
    for (auto& [file, open] : fonts_) TTF_CloseFont(open.font);
}

const std::string& TextRenderer::DefaultFontFile() {
    if (defaultResolved_) return defaultFont_;
    // Set before the search, so a failed search is also final: the error is logged once and later
    // calls return the empty name.
    defaultResolved_ = true;
    std::vector<std::string> candidates;
    for (auto& folder : fontFolders_)
        for (auto& font : Resources::LoadAll<FontAsset>(folder)) candidates.push_back(font->FilePath());
    candidates.insert(candidates.end(), fontFiles_.begin(), fontFiles_.end());
    // Size 16 only probes whether the file opens; Font resizes the same handle when text is
    // rendered.
    for (auto& file : candidates)
        if (TTF_Font* font = Font(file, 16)) {
            (void)font;
            defaultFont_ = file;
            return defaultFont_;
        }
    Debug::LogError("Renderer: no font to draw labels with; labels stay empty");
    return defaultFont_;
}

std::string TextRenderer::FontFileOf(const RichText& label) {
    if (label.font.empty()) return DefaultFontFile();
    // A new entry starts as an empty file name and stays so when loading fails, which sends later
    // labels to the default font without another lookup or warning.
    auto [it, added] = labelFonts_.try_emplace(label.font);
    if (added) {
        auto asset = Resources::Load<FontAsset>(label.font);
        if (asset && Font(asset->FilePath(), 16)) it->second = asset->FilePath();
        else Debug::LogWarning("Renderer: no font \"" + label.font + "\"; labels naming it use the default font");
    }
    return it->second.empty() ? DefaultFontFile() : it->second;
}

TTF_Font* TextRenderer::Font(const std::string& file, int pixelSize) {
    if (file.empty() || unreadableFonts_.count(file)) return nullptr;
    auto it = fonts_.find(file);
    if (it == fonts_.end()) {
        TTF_Font* font = TTF_OpenFontIndex(file.c_str(), pixelSize, 0);
        if (!font) {
            Debug::LogWarning("Renderer: cannot read the font " + file + ": " + SdlError());
            unreadableFonts_[file] = true;
            return nullptr;
        }
        return fonts_.emplace(file, OpenFont{font, pixelSize}).first->second.font;
    }
    OpenFont& open = it->second;
    // A failed resize leaves the recorded size alone and does not mark the file unreadable, so
    // other sizes can still be used.
    if (open.pixelSize != pixelSize) {
        if (TTF_SetFontSize(open.font, pixelSize) != 0) {
            Debug::LogWarning("Renderer: the font " + file + " has no size " + std::to_string(pixelSize) + ": " + SdlError());
            return nullptr;
        }
        open.pixelSize = pixelSize;
    }
    return open.font;
}

TextRenderer::Block TextRenderer::Render(const std::string& file, int pixelSize, const std::vector<TextSpan>& spans,
                                         float wrapWidth, int column) {
    Block block;
    TTF_Font* font = Font(file, pixelSize);
    if (!font) return block;
    std::string text;
    // Holds the byte offset where each span ends in the joined text: "ab" and "cde" give 2 and 5.
    std::vector<size_t> spanEnds;
    for (auto& span : spans) {
        text += span.text;
        spanEnds.push_back(text.size());
    }
    std::map<char32_t, float> advances;
    auto advance = [&](char32_t c) {
        auto [it, added] = advances.try_emplace(c, 0.f);
        // Each distinct character is measured once per block; one without metrics counts as zero
        // wide.
        if (added) {
            int minx, maxx, miny, maxy, adv = 0;
            if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv) == 0) it->second = static_cast<float>(adv);
        }
        return it->second;
    };
    // Half a pixel of slack: the wrap width is a scaled rectangle, the advances whole pixels.
    auto lines = BreakLines(text, wrapWidth, 0.5f, advance);
    float widest = 0;
    for (auto& line : lines) widest = std::max(widest, line.width);
    int lineSkip = TTF_FontLineSkip(font);
    block.width = static_cast<int>(std::ceil(widest));
    block.height = lineSkip * static_cast<int>(lines.size());
    // Empty results carry no texture, which is what callers test. BlockFor caches them like any
    // other block.
    if (block.width <= 0 || block.height <= 0) return block;
    SurfacePtr surface = MakeSurface(block.width, block.height);
    if (!surface) return block;
    for (size_t k = 0; k < lines.size(); ++k) {
        auto& line = lines[k];
        // Each line is shifted within the widest one: with 100 and 60 pixels, the shorter starts
        // at 0, 20 or 40 for left, centre or right.
        float x = column == 0 ? 0 : column == 1 ? (widest - line.width) / 2 : widest - line.width;
        // Consecutive characters of one span draw as one run.
        for (size_t p = 0; p < line.pieces.size();) {
            // The first end greater than the offset names the span: with ends 2 and 5, byte 2
            // falls in span 1. Empty spans are skipped this way.
            size_t span = static_cast<size_t>(std::upper_bound(spanEnds.begin(), spanEnds.end(), line.pieces[p].first) - spanEnds.begin());
            size_t q = p;
            float runWidth = 0;
            // A run also stops where the next piece does not follow directly in the text, so bytes
            // left out of the line are not drawn. The first piece always passes, so the loop
            // advances.
            while (q < line.pieces.size() && line.pieces[q].first < spanEnds[span] &&
                   (q == p || line.pieces[q].first == line.pieces[q - 1].second)) {
                size_t i = line.pieces[q].first;
                runWidth += advance(NextUtf8Char(text, i));
                ++q;
            }
            std::string run = text.substr(line.pieces[p].first, line.pieces[q - 1].second - line.pieces[p].first);
            if (SurfacePtr glyphs{TTF_RenderUTF8_Blended(font, run.c_str(), Bytes(spans[span].color))}) {
                // Copied, not blended: blending onto the transparent block would darken the edges.
                SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_NONE);
                SDL_Rect to{static_cast<int>(std::lround(x)), lineSkip * static_cast<int>(k), glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs.get(), nullptr, surface.get(), &to);
            }
            // Moves by the summed advances rather than the surface's width, in keeping with the
            // measure given to BreakLines.
            x += runWidth;
            p = q;
        }
    }
    block.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (block.texture) SDL_SetTextureBlendMode(block.texture.get(), SDL_BLENDMODE_BLEND);
    ++rendered_;
    return block;
}

void TextRenderer::Draw(const RichText& label, float alpha, int targetHeight) {
    if (label.Spans().empty()) return;
    const Node& node = label.GetNode();
    const Matrix2D& m = node.LocalToWorld();
    // The square root of the area factor gives one scale even under rotation: doubling both axes
    // gives a determinant of 4 and scale 2, so size 24 is rendered at 48 pixels. Zero must be
    // rejected, as the block size is divided by it below.
    float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    if (scale <= 0 || label.fontSize <= 0) return;
    int pixelSize = std::max(1, static_cast<int>(std::lround(label.fontSize * scale)));
    std::string file = FontFileOf(label);
    Rect r = node.GetRect();
    float wrapWidth = label.enableWordWrapping ? r.width * scale : 0;
    // Alignments count across three columns, then down the rows: 5 is column 2, row 1, meaning
    // right and middle.
    int column = static_cast<int>(label.alignment) % 3, row = static_cast<int>(label.alignment) / 3;

    const Block& block = BlockFor(file, pixelSize, label.Spans(), wrapWidth, column);
    if (!block.texture) return;

    // Back to node units, since the matrix scales the corners up again: 96 pixels at scale 2 are
    // 48 units.
    float w = static_cast<float>(block.width) / scale, h = static_cast<float>(block.height) / scale;
    float x = column == 0 ? r.xMin() : column == 1 ? r.center().x - w / 2 : r.xMax() - w;
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + h / 2 : r.yMin() + h;
    const Vector2 corners[4] = {{x, top}, {x + w, top}, {x + w, top - h}, {x, top - h}}; // from the top-left, clockwise
    Vector2 screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = m.MultiplyPoint(corners[i]);
    DrawBlock(block, screen, alpha, targetHeight, m.b == 0 && m.c == 0);
}

// The reference is short-lived: with the cache off the next call overwrites it, and with it on
// EndFrame may erase it.
const TextRenderer::Block& TextRenderer::BlockFor(const std::string& file, int pixelSize, const std::vector<TextSpan>& spans,
                                                  float wrapWidth, int column) {
    if (!cacheEnabled_) {
        uncached_ = Render(file, pixelSize, spans, wrapWidth, column);
        return uncached_;
    }
    std::string key = CacheKey(file, pixelSize, wrapWidth, column, spans);
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(std::move(key), Render(file, pixelSize, spans, wrapWidth, column)).first;
    it->second.lastFrame = frame_;
    return it->second;
}

// Draws the block's texture over the quad (engine screen space). Unrotated text snaps to whole
// pixels, so glyphs are copied one to one and stay sharp.
void TextRenderer::DrawBlock(const Block& block, const Vector2 corners[4], float alpha, int targetHeight, bool snap) {
    SDL_Color tint = Bytes(Color::White(), alpha);
    // Mirrored text fails these comparisons and takes the triangle path even when `snap` is set.
    if (snap && corners[1].y == corners[0].y && corners[1].x > corners[0].x && corners[3].y < corners[0].y) {
        // Upright text is copied, not drawn as triangles: much faster on the software renderer.
        SDL_FRect to{std::round(corners[0].x), std::round(static_cast<float>(targetHeight) - corners[0].y),
                     static_cast<float>(block.width), static_cast<float>(block.height)};
        SDL_SetTextureAlphaMod(block.texture.get(), tint.a);
        SDL_RenderCopyF(renderer_, block.texture.get(), nullptr, &to);
        return;
    }
    // SDL_RenderGeometry ignores the texture's alpha modulation, so the alpha travels in the
    // vertex colours.
    SDL_Vertex v[4];
    const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) v[i] = {{corners[i].x, static_cast<float>(targetHeight) - corners[i].y}, tint, uv[i]};
    const int indices[6] = {0, 1, 2, 2, 3, 0};
    SDL_RenderGeometry(renderer_, block.texture.get(), v, 4, indices, 6);
}

void TextRenderer::DrawCentred(std::string_view text, int pixelSize, Color color, SDL_FRect area) {
    if (text.empty()) return;
    // Column 1 with a wrap width of 0; without a usable font the block has no texture and nothing
    // is drawn.
    const Block& block = BlockFor(DefaultFontFile(), std::max(1, pixelSize), {{std::string(text), color}}, 0, 1);
    if (!block.texture) return;
    float x = area.x + (area.w - static_cast<float>(block.width)) / 2, y = area.y + (area.h - static_cast<float>(block.height)) / 2;
    SDL_FRect to{std::round(x), std::round(y), static_cast<float>(block.width), static_cast<float>(block.height)};
    SDL_SetTextureAlphaMod(block.texture.get(), 255); // a label may share the texture
    SDL_RenderCopyF(renderer_, block.texture.get(), nullptr, &to);
}

void TextRenderer::EndFrame() {
    ++frame_;
    // A block last drawn in frame 10 survives until the counter reaches 131.
    std::erase_if(cache_, [this](const auto& entry) { return frame_ - entry.second.lastFrame > kKeepFrames; });
}

} // namespace Engine
