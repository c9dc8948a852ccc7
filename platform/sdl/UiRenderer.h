#pragma once
// Draws the running engine's UI with an SDL renderer: canvases in sorting order, each one's
// graphics depth first in sibling order (the UI's draw list), with their rect transforms' scale
// and rotation, canvas-group alpha and rect-mask clipping. Pictures are the graphics' meshes
// (atlas sprites, tint, fills, sliced panels, preserved aspect and mesh effects) over the atlas
// textures; the grey material draws from a grey copy of the texture. Labels draw through the
// text renderer, skeletons as their posed sprites.
#include <string>
#include <vector>

#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/TextureCache.h"

namespace Engine {

struct DrawItem;
class VertexHelper;
class Graphic;
class SkeletonGraphic;

struct RendererFonts {
    // Resource folders whose first font labels use by default, then plain files.
    std::vector<std::string> folders{"Ossel/Fonts/Chinese"};
    std::vector<std::string> files{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
};

class UiRenderer {
public:
    UiRenderer(SDL_Renderer* renderer, RendererFonts fonts = {});

    // Clears the renderer's viewport and draws the UI into it. The viewport is the engine's
    // screen: (0, 0) of the engine is its lower-left corner.
    void Draw();

    TextRenderer& Text() { return text_; }
    TextureCache& Textures() { return textures_; }
    SDL_Renderer* Sdl() const { return renderer_; }

private:
    void DrawItemNow(const DrawItem& item, int height);
    void DrawMesh(Graphic& graphic, SDL_Texture* texture, bool grey, float alpha, int height);
    bool DrawAsRectangles(const VertexHelper& mesh, SDL_Texture* texture);
    void DrawSkeleton(SkeletonGraphic& skeleton, float alpha, int height);
    Color ClearColor() const;

    SDL_Renderer* renderer_;
    TextureCache textures_;
    TextRenderer text_;
    std::vector<SDL_Vertex> vertices_;
};

// A vertex colour as SDL draws it: the colour times the groups' alpha, in grey for the grey
// material.
SDL_Color VertexColor(Color color, float alpha, bool grey);

} // namespace Engine
