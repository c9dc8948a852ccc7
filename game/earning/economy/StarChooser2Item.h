#pragma once
// A cell of the star chooser: the star's half-length picture, its name and up to five of its
// tags, gold where the film needs the tag. Tapping the cell picks the star.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/Pet.h"
#include "game/earning/economy/FilmTags.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Image;
class RichText;
} // namespace Engine

namespace Star {

class StarChooser2Item : public Engine::Component {
public:
    using PickAction = std::function<void(const std::shared_ptr<Data::Pet>&)>;

    void Bind(std::shared_ptr<Data::Pet> pet, const std::vector<std::string>& needTags, PickAction onPick);

    std::array<Engine::Color, 2> txtLabelsColor = kFilmTagColors;

    void Deserialize(const Engine::Json& properties) override;

private:
    std::shared_ptr<Data::Pet> _pet;
    PickAction _onPick;
    bool _isInit = false;
    Engine::WeakRef<Engine::Button> _btn;
    Engine::WeakRef<Engine::Image> _starImg;
    Engine::WeakRef<Engine::RichText> _name;
    std::array<TagPlace, kTagPlaceCount> _tags;
};

} // namespace Star
