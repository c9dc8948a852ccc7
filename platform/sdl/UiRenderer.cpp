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
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), mesh.Indices().data(),
                       static_cast<int>(mesh.Indices().size()));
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
