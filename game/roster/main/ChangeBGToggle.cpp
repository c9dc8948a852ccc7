/*
 * Swaps a picture's sprite whenever its toggle changes; the layout supplies the sprites and Awake
 * connects them to the toggle.
 */
#include "game/roster/main/ChangeBGToggle.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<ChangeBGToggle>("Star.ChangeBGToggle");
} // namespace

void ChangeBGToggle::Deserialize(const Engine::Json& properties) {
    Engine::LayoutProperties in(properties, *this);
    Engine::ReadSprite(in, "OnSprite", OnSprite, GetNode());
    Engine::ReadSprite(in, "OffSprite", OffSprite, GetNode());
    in.Read("IsNativeSize", IsNativeSize);
    std::string image;
    // Stored only when the layout names a picture; otherwise Awake falls back to the one on this
    // node.
    if (in.Read("m_BgImage", image)) m_BgImage = LayoutComponent<Engine::Image>(image);
}

void ChangeBGToggle::Awake() {
    m_Toggle = GetComponent<Engine::Toggle>();
    if (!m_BgImage) m_BgImage = GetComponent<Engine::Image>();
    // Without a toggle there is nothing to follow, and the picture keeps its sprite.
    if (!m_Toggle) return;
    m_Toggle->OnValueChangedAsObservable()
        .Subscribe([this](bool isOn) { Apply(isOn); })
        .AddTo(GetCancellationTokenOnDestroy());
}

void ChangeBGToggle::Apply(bool isOn) {
    Engine::Image* image = m_BgImage.Get();
    if (!image) return;
    image->SetSprite(isOn ? OnSprite : OffSprite);
    // Must follow the sprite change, since the native size is that of the sprite now set.
    if (IsNativeSize) image->SetNativeSize();
}

} // namespace Star
