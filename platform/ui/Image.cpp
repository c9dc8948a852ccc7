/*
 * Builds the mesh of a picture and reads its settings from layouts. PopulateMesh picks the
 * sprite's texture area and the rectangle to cover, then hands both to the sliced or filled
 * builder or adds one plain quad. Setters that change the geometry mark the cached mesh dirty and
 * skip values that are already set. Sprites come from the asset database, either as a whole
 * texture or by name from an atlas, and a failed lookup logs a warning and leaves the image
 * without a sprite.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneGraph.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<Image>("Image");

void WarnLayout(const Node& node, const std::string& what) { Layouts::LogWarning(what + " on " + NodePath(node)); }
} // namespace

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    // Compares the pointers, not the pictures. A new sprite may have another size, so the layout
    // is asked to run again as well.
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    SetVerticesDirty();
    SetLayoutDirty();
}

void Image::SetFillAmount(float amount) {
    // Clamped before the comparison, so setting 1.5 on a full image changes nothing and costs no
    // rebuild.
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount == fillAmount_) return;
    fillAmount_ = amount;
    SetVerticesDirty();
}

void Image::SetNativeSize() {
    if (!sprite_) return;
    Node& node = GetNode();
    // Both anchors move to the lower one: with no stretch between them the size delta is the size
    // itself, whatever the parent measures.
    node.SetAnchors(node.AnchorMin(), node.AnchorMin());
    node.SetSizeDelta(sprite_->Size());
}

// The rectangle the sprite covers: the node's, or its largest part with the sprite's aspect.
Rect Image::DrawingRect() const {
    Rect r = GetNode().GetRect();
    // Without a usable sprite size or height there is no ratio to keep, and the division below
    // would fail.
    if (!preserveAspect || !sprite_ || sprite_->Size().x <= 0 || sprite_->Size().y <= 0 || r.height <= 0) return r;
    float spriteRatio = sprite_->Size().x / sprite_->Size().y, rectRatio = r.width / r.height;
    Vector2 pivot = GetNode().Pivot();
    // The spare room is shared out by the pivot. A square sprite in a 200x100 rectangle gets a
    // width of 100, and a pivot of 0.5 puts 50 units free on each side.
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        return {r.x, r.y + (r.height - h) * pivot.y, r.width, h};
    }
    float w = r.height * spriteRatio;
    return {r.x + (r.width - w) * pivot.x, r.y, w, r.height};
}

void Image::PopulateMesh(VertexHelper& mesh) {
    // Without a sprite the whole 0 to 1 texture range is used, and a sliced image falls through to
    // the plain quad.
    Rect uv = sprite_ ? sprite_->UV() : Rect{0, 0, 1, 1};
    Rect rect = DrawingRect();
    if (type == ImageType::Sliced && sprite_) PopulateSliced(mesh, rect, uv);
    else if (type == ImageType::Filled) PopulateFilled(mesh, rect, uv);
    else mesh.AddQuad(rect, uv, GetColor());
}

// Nine quads: the corners keep their size, the edges and the centre stretch.
void Image::PopulateSliced(VertexHelper& mesh, Rect r, Rect uv) {
    const float* b = sprite_->border; // left, bottom, right, top
    Vector2 tex = sprite_->textureSize;
    // Four cut lines per axis bound three strips. With borders of 10 a rectangle 100 wide is cut
    // at 0, 10, 90 and 100; in a texture 200 wide the same border is 0.05 of the texture range.
    float xs[4] = {r.xMin(), r.xMin() + b[0], r.xMax() - b[2], r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + b[1], r.yMax() - b[3], r.yMax()};
    float us[4] = {uv.xMin(), uv.xMin() + b[0] / tex.x, uv.xMax() - b[2] / tex.x, uv.xMax()};
    float vs[4] = {uv.yMin(), uv.yMin() + b[1] / tex.y, uv.yMax() - b[3] / tex.y, uv.yMax()};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            Rect p = Rect::MinMax({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]});
            // A zero border or a rectangle with no room between its borders leaves strips without
            // area, which add no quad.
            if (p.width <= 0 || p.height <= 0) continue;
            mesh.AddQuad(p, Rect::MinMax({us[x], vs[y]}, {us[x + 1], vs[y + 1]}), GetColor());
        }
}

void Image::PopulateFilled(VertexHelper& mesh, Rect r, Rect uv) {
    if (fillAmount_ <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        bool horizontal = fillMethod == FillMethod::Horizontal;
        bool fromEnd = fillOrigin == 1;
        // Position and texture area are cut by the same share, so the picture is uncovered rather
        // than squeezed. At 0.25 a 100 wide image shows 25 units, starting at 0, or at 75 when
        // filled from the far end.
        Rect p = r, t = uv;
        if (horizontal) {
            p.width = r.width * fillAmount_;
            t.width = uv.width * fillAmount_;
            if (fromEnd) p.x = r.xMax() - p.width, t.x = uv.xMax() - t.width;
        } else {
            p.height = r.height * fillAmount_;
            t.height = uv.height * fillAmount_;
            if (fromEnd) p.y = r.yMax() - p.height, t.y = uv.yMax() - t.height;
        }
        mesh.AddQuad(p, t, GetColor());
        return;
    }
    // Radial fills: a fan from the centre, clockwise from the top, over the filled share of the
    // method's arc.
    float arc = fillMethod == FillMethod::Radial90 ? 90.f : fillMethod == FillMethod::Radial180 ? 180.f : 360.f;
    // One step for each started 10 degrees, and at least one: half of a 360 degree arc takes 18
    // steps.
    int steps = std::max(1, static_cast<int>(std::ceil(fillAmount_ * arc / 10)));
    Vector2 c = r.center();
    // Adds the rim vertex for an angle, where 0 points up and 90 right. Dividing by the larger
    // component pushes the direction onto a square, which is then stretched to the rectangle: 45
    // degrees lands exactly on the upper right corner, whatever the aspect. The texture point is
    // the same fraction of the sprite's area.
    auto at = [&](float degrees) {
        float rad = degrees * std::numbers::pi_v<float> / 180;
        Vector2 dir{std::sin(rad), std::cos(rad)};
        float scale = 1 / std::max(std::fabs(dir.x), std::fabs(dir.y)); // onto the rectangle's edge
        Vector2 p{c.x + dir.x * scale * r.width / 2, c.y + dir.y * scale * r.height / 2};
        Vector2 t{uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (p.y - r.y) / r.height * uv.height};
        mesh.AddVert(p, GetColor(), t);
    };
    // Taken before the centre is added, so it is the centre's own index; the rim vertices follow
    // directly after it.
    int centre = mesh.CurrentVertCount();
    mesh.AddVert(c, GetColor(), uv.center());
    // One more rim vertex than steps, as each triangle joins the centre with two neighbours on the
    // rim.
    for (int i = 0; i <= steps; ++i) at(arc * fillAmount_ * i / steps);
    for (int i = 1; i <= steps; ++i) mesh.AddTriangle(centre, centre + i, centre + i + 1);
}

// A string names a texture used whole, an object names an atlas and a sprite in it. Anything else
// gives null without a warning.
std::shared_ptr<const Sprite> ReadSprite(const Json& value, const Node& node) {
    auto& db = AssetDatabase::Current();
    if (value.is_string()) {
        std::string path = value.get<std::string>();
        // Limits the lookup to textures, which is what makes the static cast of the result valid.
        auto isTexture = [](const Asset& a) { return dynamic_cast<const TextureAsset*>(&a) != nullptr; };
        auto texture = std::static_pointer_cast<TextureAsset>(db.FindForLayout(path, isTexture));
        if (!texture) {
            WarnLayout(node, "no texture \"" + path + "\"");
            return nullptr;
        }
        return texture->AsSprite();
    }
    if (!value.is_object()) return nullptr;
    // A key that is absent or not a string reads as empty text, and the lookups go on with that.
    auto text = [&](const char* key) { return value.contains(key) && value[key].is_string() ? value[key].get<std::string>() : std::string(); };
    std::string atlasPath = text("atlas"), name = text("name");
    auto atlas = db.FindAtlas(atlasPath);
    if (!atlas) {
        WarnLayout(node, "no sprite atlas \"" + atlasPath + "\"");
        return nullptr;
    }
    auto sprite = atlas->GetSprite(name);
    if (!sprite) WarnLayout(node, "no sprite \"" + name + "\" in atlas \"" + atlasPath + "\"");
    return sprite;
}

// The result tells whether a usable value was given, not whether a sprite was found: a wrong path
// still returns true with a null field, and the image then drops its former sprite. An absent or
// rejected value leaves the field alone.
bool ReadSprite(const LayoutProperties& in, std::string_view key, std::shared_ptr<const Sprite>& field, const Node& node) {
    const Json* value = in.Find(key);
    if (!value) return false;
    if (!value->is_string() && !value->is_object()) {
        in.Reject(key, *value, "a texture path or {\"atlas\", \"name\"}");
        return false;
    }
    field = ReadSprite(*value, node);
    return true;
}

void Image::Deserialize(const Json& p) {
    Graphic::Deserialize(p);
    LayoutProperties in(p, *this);
    // "type" names the component itself, so the drawing mode is "imageType".
    in.ReadEnum("imageType", type, {"Simple", "Sliced", "Tiled", "Filled"});
    in.ReadEnum("fillMethod", fillMethod, {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"});
    in.Read("fillOrigin", fillOrigin);
    in.Read("preserveAspect", preserveAspect);
    float amount = fillAmount_;
    // Read into a copy and passed to the setter, so values from a layout are clamped too and the
    // mesh is marked dirty.
    if (in.Read("fillAmount", amount)) SetFillAmount(amount);
    if (std::shared_ptr<const Sprite> sprite; ReadSprite(in, "sprite", sprite, GetNode())) SetSprite(std::move(sprite));
}

std::string Image::Describe() const {
    std::string text = "Image";
    if (sprite_) text += " sprite=" + sprite_->name;
    if (type == ImageType::Filled) text += " fill=" + std::to_string(fillAmount_).substr(0, 4);
    if (GetMaterial() == UiMaterial::Grey) text += " grey";
    return text;
}

} // namespace Engine
