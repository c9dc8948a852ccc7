#pragma once
// Attached to a toggle: its picture shows one sprite while the toggle is on and another while it
// is off (a tab's chosen and plain background).
//   {"type": "Star.ChangeBGToggle", "OnSprite": {"atlas": "Common/common", "name": "tab_bg_on"},
//    "OffSprite": {...}, "IsNativeSize": false, "m_BgImage": "bg_img"}
// Without "m_BgImage" the toggle's own picture changes.
#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace Engine {
class Image;
class Toggle;
struct Sprite;
} // namespace Engine

namespace Star {

class ChangeBGToggle : public Engine::Component {
public:
    std::shared_ptr<const Engine::Sprite> OnSprite;
    std::shared_ptr<const Engine::Sprite> OffSprite;
    bool IsNativeSize = false;
    Engine::WeakRef<Engine::Toggle> m_Toggle;
    Engine::WeakRef<Engine::Image> m_BgImage;

    void Deserialize(const Engine::Json& properties) override;

protected:
    void Awake() override;

private:
    void Apply(bool isOn);
};

} // namespace Star
