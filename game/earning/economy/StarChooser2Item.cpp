/*
 * Fills one cell of the chooser grid with a star and reports a tap on it through the callback
 * given to Bind. Deserialize finds the widgets and must run before Bind, which may then be called
 * again and again with different stars.
 */
#include "game/earning/economy/StarChooser2Item.h"

#include "game/roster/StreamExtension.h"
#include "game/roster/ToolsExts.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<StarChooser2Item>("Star.StarChooser2Item");

constexpr double kPickThrottleSeconds = 0.5;
} // namespace

void StarChooser2Item::Deserialize(const Engine::Json& properties) {
    Component::Deserialize(properties);
    _btn = LayoutComponent<Engine::Button>("");
    _starImg = LayoutComponent<Engine::Image>("Star_img");
    _name = LayoutComponent<Engine::RichText>("name_txtpro");
    _tags = FindTagPlaces(GetNode(), "", "StarTag");
}

void StarChooser2Item::Bind(std::shared_ptr<Data::Pet> pet, const std::vector<std::string>& needTags, PickAction onPick) {
    _pet = std::move(pet);
    _onPick = std::move(onPick);
    // Subscribed on the first Bind only; repeating it would fire one pick per earlier bind. The
    // handler reads _pet and _onPick at click time, so a rebound cell reports its current star.
    if (!_isInit) {
        _isInit = true;
        StreamExtension::OnClickAsObservableDelay(_btn.Get(), kPickThrottleSeconds, true)
            .Subscribe([this](Engine::Unit) {
                if (_pet && _onPick) _onPick(_pet);
            })
            .AddTo(GetCancellationTokenOnDestroy());
    }
    if (!_pet) return;
    auto row = ToolsExts::OriginAttr(*_pet);
    if (_starImg) {
        if (row) ToolsExts::LoadStarHalfImg(_starImg.Get(), *row);
        else _starImg->SetSprite(nullptr);
    }
    if (_name) _name->SetText(row ? row->petName() : std::string());
    static const std::vector<std::string> kNone;
    const auto& flags = row ? row->flags() : kNone;
    // All five places are visited so that leftovers of the previous star get hidden. With three
    // tags, places 0 to 2 are shown and 3 and 4 hidden; without a row all five are hidden.
    for (int k = 0; k < kTagPlaceCount; ++k) {
        const bool shown = k < static_cast<int>(flags.size());
        ShowTag(_tags[k], shown ? &flags[k] : nullptr, shown && Contains(needTags, flags[k]), txtLabelsColor);
    }
}

} // namespace Star
