#include "platform/sdl/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/SkeletonGraphic.h"
#include "platform/assets/Asset.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiSystem.h"

namespace Engine {
namespace {
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

// An engine rectangle (y up) as the renderer's clip rectangle (y down), grown to whole pixels.
SDL_Rect ClipRect(const Rect& clip, int height) {
    int x0 = static_cast<int>(std::floor(clip.xMin())), x1 = static_cast<int>(std::ceil(clip.xMax()));
    int y0 = static_cast<int>(std::floor(static_cast<float>(height) - clip.yMax()));
    int y1 = static_cast<int>(std::ceil(static_cast<float>(height) - clip.yMin()));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
} // namespace

SDL_Color VertexColor(Color c, float alpha, bool grey) {
    if (grey) c.r = c.g = c.b = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)};
}

UiRenderer::UiRenderer(SDL_Renderer* renderer, RendererFonts fonts)
    : renderer_(renderer), textures_(renderer), text_(renderer, std::move(fonts.folders), std::move(fonts.files)) {}

// The colour of the first camera a canvas draws with that clears to a colour; black otherwise.
Color UiRenderer::ClearColor() const {
    if (auto* ui = UiSystem::Find())
        for (Canvas* canvas : ui->Canvases())
            if (Camera* camera = canvas->worldCamera.Get();
                camera && camera->IsActiveAndEnabled() &&
                (camera->clearFlags == CameraClearFlags::SolidColor || camera->clearFlags == CameraClearFlags::Skybox))
                return camera->backgroundColor.WithAlpha(1);
    return Color::Black();
}

void UiRenderer::Draw() {
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    Color clear = ClearColor();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, Byte(clear.r), Byte(clear.g), Byte(clear.b), 255);
    SDL_RenderFillRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (auto* ui = UiSystem::Find()) ui->UpdateLayout();
    for (const DrawItem& item : CollectDrawList()) DrawItemNow(item, viewport.h);
    SDL_RenderSetClipRect(renderer_, nullptr);
    text_.EndFrame();
}

void UiRenderer::DrawItemNow(const DrawItem& item, int height) {
    if (item.alpha <= 0) return;
    if (item.clipped) {
        SDL_Rect clip = ClipRect(item.clip, height);
        if (clip.w <= 0 || clip.h <= 0) return;
        SDL_RenderSetClipRect(renderer_, &clip);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    Graphic& graphic = *item.graphic;
    bool grey = graphic.GetMaterial() == UiMaterial::Grey;
    if (auto* label = ComponentCast<RichText>(&graphic)) {
        text_.Draw(*label, item.alpha, height);
    } else if (auto* skeleton = ComponentCast<SkeletonGraphic>(&graphic)) {
        DrawSkeleton(*skeleton, item.alpha, height);
    } else {
        SDL_Texture* texture = nullptr;
        if (auto* image = ComponentCast<Image>(&graphic); image && image->GetSprite())
            texture = textures_.Get(image->GetSprite()->textureFile, grey);
        DrawMesh(graphic, texture, grey, item.alpha, height);
    }
}

void UiRenderer::DrawMesh(Graphic& graphic, SDL_Texture* texture, bool grey, float alpha, int height) {
    const VertexHelper& mesh = graphic.GetMesh();
    if (mesh.Indices().empty()) return;
    const Matrix2D& m = graphic.GetNode().LocalToWorld();
    vertices_.clear();
    for (const UIVertex& v : mesh.Vertices()) {
        Vector2 p = m.MultiplyPoint(v.position);
        // Sprite coordinates start at the texture's lower-left corner, SDL's at its upper-left.
        vertices_.push_back({{p.x, static_cast<float>(height) - p.y}, VertexColor(v.color, alpha, grey), {v.uv.x, 1 - v.uv.y}});
    }
    if (DrawAsRectangles(mesh, texture)) return;
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), mesh.Indices().data(),
                       static_cast<int>(mesh.Indices().size()));
}

// Most pictures are quads that stay upright on screen in one colour: copied as rectangles they
// draw several times faster than as triangles (the software renderer rasterises triangles
// pixel by pixel). Answers false, drawing nothing, for any other mesh.
bool UiRenderer::DrawAsRectangles(const VertexHelper& mesh, SDL_Texture* texture) {
    const auto& indices = mesh.Indices();
    if (vertices_.size() % 4 != 0 || indices.size() != vertices_.size() / 4 * 6) return false;
    auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    for (size_t q = 0; q < vertices_.size() / 4; ++q) {
        const int s = static_cast<int>(q * 4);
        const int* i = &indices[q * 6];
        // The order AddQuad writes: lower-left, upper-left, upper-right, lower-right.
        if (i[0] != s || i[1] != s + 1 || i[2] != s + 2 || i[3] != s + 2 || i[4] != s + 3 || i[5] != s) return false;
        const SDL_Vertex* v = &vertices_[static_cast<size_t>(s)];
        if (v[0].position.x != v[1].position.x || v[2].position.x != v[3].position.x || v[1].position.y != v[2].position.y ||
            v[0].position.y != v[3].position.y || v[0].position.x >= v[2].position.x || v[0].position.y <= v[1].position.y)
            return false;
        if (!same(v[0].color, v[1].color) || !same(v[0].color, v[2].color) || !same(v[0].color, v[3].color)) return false;
        if (v[0].tex_coord.x > v[2].tex_coord.x || v[1].tex_coord.y > v[0].tex_coord.y) return false; // mirrored
    }
    int width = 0, height = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    for (size_t q = 0; q < vertices_.size() / 4; ++q) {
        const SDL_Vertex* v = &vertices_[q * 4];
        // Each edge is snapped to a whole pixel on its own, so quads that share an edge (the nine
        // slices of a panel, cells side by side) share it exactly: a renderer that rounds a
        // rectangle's position and size apart would leave a pixel of gap between them.
        float left = std::round(v[1].position.x), right = std::round(v[2].position.x);
        float top = std::round(v[1].position.y), bottom = std::round(v[0].position.y);
        // A hairline thinner than a pixel stays one pixel wide rather than vanishing.
        right = std::max(right, left + 1), bottom = std::max(bottom, top + 1);
        SDL_FRect to{left, top, right - left, bottom - top};
        SDL_Color c = v[0].color;
        if (!texture) {
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &to);
            continue;
        }
        int x0 = static_cast<int>(std::lround(v[1].tex_coord.x * static_cast<float>(width)));
        int y0 = static_cast<int>(std::lround(v[1].tex_coord.y * static_cast<float>(height)));
        int x1 = static_cast<int>(std::lround(v[2].tex_coord.x * static_cast<float>(width)));
        int y1 = static_cast<int>(std::lround(v[0].tex_coord.y * static_cast<float>(height)));
        if (x1 <= x0 || y1 <= y0) continue;
        SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopyF(renderer_, texture, &from, &to);
    }
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    return true;
}

void UiRenderer::DrawSkeleton(SkeletonGraphic& skeleton, float alpha, int height) {
    bool grey = skeleton.GetMaterial() == UiMaterial::Grey;
    for (const PosedSprite& posed : skeleton.PosedSprites()) {
        if (!posed.sprite) continue;
        SDL_Texture* texture = textures_.Get(posed.sprite->textureFile, grey);
        if (!texture) continue;
        Rect uv = posed.sprite->UV();
        Vector2 half = posed.size / 2;
        const Vector2 corners[4] = {{-half.x, -half.y}, {-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}};
        const Vector2 uvs[4] = {uv.min(), {uv.xMin(), uv.yMax()}, uv.max(), {uv.xMax(), uv.yMin()}};
        SDL_Color color = VertexColor(posed.color, alpha, grey);
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vector2 p = posed.world.MultiplyPoint(corners[i]);
            v[i] = {{p.x, static_cast<float>(height) - p.y}, color, {uvs[i].x, 1 - uvs[i].y}};
        }
        const int indices[6] = {0, 1, 2, 2, 3, 0};
        SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
    }
}

} // namespace Engine
