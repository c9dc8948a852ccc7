#pragma once
// A picture: a sprite from an atlas (or none: a plain colour), drawn whole, sliced by its
// borders, or filled part-way (a progress bar is a horizontally filled image).
#include <memory>
#include <string_view>

#include "platform/assets/Asset.h"
#include "platform/ui/Graphic.h"

namespace Engine {

class LayoutProperties;

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
public:
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 fills from the left, 1 from the right; vertical: 0 from the bottom, 1 from
    // the top.
    int fillOrigin = 0;
    bool preserveAspect = false;

    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite);
    float FillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    // Resizes the node to the sprite's own size.
    void SetNativeSize();

    float PreferredWidth() const override { return sprite_ ? sprite_->Size().x : 0; }
    float PreferredHeight() const override { return sprite_ ? sprite_->Size().y : 0; }

    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

protected:
    void PopulateMesh(VertexHelper& mesh) override;

private:
    Rect DrawingRect() const;
    void PopulateSliced(VertexHelper& mesh, Rect rect, Rect uv);
    void PopulateFilled(VertexHelper& mesh, Rect rect, Rect uv);

    std::shared_ptr<const Sprite> sprite_;
    float fillAmount_ = 1;
};

// The sprite a layout names ({"atlas": "Task/task", "name": "rwhb_an1"}, or a texture path);
// logs the layout, the node and what is missing, and answers null.
std::shared_ptr<const Sprite> ReadSprite(const Json& value, const Node& node);
// The sprite member `key` of a component on `node`: a texture path or {"atlas", "name"} sets the
// field to what it names (null when that is missing); a member of another kind is logged and
// leaves the field as it was. True when the field was set.
bool ReadSprite(const LayoutProperties& in, std::string_view key, std::shared_ptr<const Sprite>& field, const Node& node);

} // namespace Engine
