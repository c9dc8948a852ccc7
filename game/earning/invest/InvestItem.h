#pragma once
// One offer of the investment tab: its title (the level it boosts and the multiplier), its
// price, and the buy button, which is usable only while the player's money is above the price.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/cfg/InvestCfg.h"
#include "platform/bigint/BigInteger.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Image;
class RichText;
} // namespace Engine

namespace Star {

class InvestItem : public Engine::Component {
public:
    using Offer = std::shared_ptr<const Game::Cfg::InvestCfgEntry>;
    using InvestClickAction = std::function<void(const Offer&)>;

    // Shows the offer; a click of the buy button hands it to `investClickAction`.
    void Bind(Offer cfgEntry, InvestClickAction investClickAction);

    // "所有艺人x2" for every level, "<title of the level's male star>x3" for one level, empty
    // when the star table has no such star.
    static std::string TitleOf(const Game::Cfg::InvestCfgEntry& cfgEntry);
    // The offer's price; absent (logged) when the table's text is not a number.
    static std::optional<Engine::BigInteger> PriceOf(const Game::Cfg::InvestCfgEntry& cfgEntry);

    void Deserialize(const Engine::Json& properties) override;

private:
    Offer _cfgEntry;
    InvestClickAction _investClickAction;
    bool _isInit = false;
    Engine::WeakRef<Engine::Button> _btn;
    Engine::WeakRef<Engine::Image> _btnImg;
    Engine::WeakRef<Engine::RichText> _title;
    Engine::WeakRef<Engine::RichText> _subTitle;
    Engine::WeakRef<Engine::Image> _icon; // every level or one level
};

} // namespace Star
