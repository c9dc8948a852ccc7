/*
 * Fills one row of the investment tab and turns its button into a purchase request. Deserialize
 * finds the widgets, then Bind can run again and again on the same row: it stores the offer and
 * the callback, subscribes to the button on the first run, and redraws title, icon, price and
 * button state. The row takes no money itself; a click goes to the callback, and UIInvest does the
 * buying. TitleOf and PriceOf are static and work from the table entry alone, so UIInvest prices
 * an offer with the same parser the row displays.
 */
#include "game/earning/invest/InvestItem.h"

#include "framework/core/ODebug.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/roster/StarTools.h"
#include "game/roster/StreamExtension.h"
#include "game/roster/ToolsExts.h"
#include "platform/runtime/Format.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
// The constant exists for its initialiser: the type is registered while the program's statics are
// set up, with no call from elsewhere.
const bool registered = Engine::ComponentRegistry::Register<InvestItem>("Star.InvestItem");

constexpr double kBuyThrottleSeconds = 0.5;
constexpr const char* kAtlas = "Invest/invest";
} // namespace

void InvestItem::Deserialize(const Engine::Json& properties) {
    Component::Deserialize(properties);
    // The button and its image sit on the same node; they are held apart because Bind switches the
    // interactable flag on one and the material on the other.
    _btn = LayoutComponent<Engine::Button>("content/btn_tr");
    _btnImg = LayoutComponent<Engine::Image>("content/btn_tr");
    _title = LayoutComponent<Engine::RichText>("content/title_txtpro");
    _subTitle = LayoutComponent<Engine::RichText>("content/Sub_title/subTitle_txtpro");
    _icon = LayoutComponent<Engine::Image>("content/icon_img");
}

std::string InvestItem::TitleOf(const Game::Cfg::InvestCfgEntry& cfgEntry) {
    // Level 0 means the offer boosts everyone, so it is answered before the star lookup, which has
    // no part in it.
    if (cfgEntry.BuffLevel() == 0) return Engine::Format("所有艺人x{0}", cfgEntry.BuffMul());
    const auto* utils = RecruitUtils::Instance();
    const auto* star = utils ? utils->GetCfgItem(cfgEntry.BuffLevel(), Data::ePetSex::eMale) : nullptr;
    return star ? Engine::Format("{0}x{1}", star->titleName(), cfgEntry.BuffMul()) : std::string();
}

std::optional<Engine::BigInteger> InvestItem::PriceOf(const Game::Cfg::InvestCfgEntry& cfgEntry) {
    Engine::BigInteger price;
    // The cost is text in the table and is parsed to a big integer, so a price may exceed 64 bits.
    if (Engine::BigInteger::TryParse(cfgEntry.Cost(), price)) return price;
    OFramework::ODebug::LogError("InvestCfg {0}: the price \"{1}\" is not a number", cfgEntry.Id(), cfgEntry.Cost());
    return std::nullopt;
}

void InvestItem::Bind(Offer cfgEntry, InvestClickAction investClickAction) {
    _cfgEntry = std::move(cfgEntry);
    _investClickAction = std::move(investClickAction);
    // Rows are recycled, so Bind may meet a row that is already subscribed; a second subscription
    // would report one click twice. The handler reads the members when clicked, and so serves the
    // offer bound last.
    if (!_isInit) {
        _isInit = true;
        StreamExtension::OnClickAsObservableDelay(_btn.Get(), kBuyThrottleSeconds, true)
            .Subscribe([this](Engine::Unit) {
                if (_cfgEntry && _investClickAction) _investClickAction(_cfgEntry);
            })
            .AddTo(GetCancellationTokenOnDestroy());
    }
    // A null offer is still stored, which makes clicks do nothing, but the widgets keep what they
    // showed before.
    if (!_cfgEntry) return;

    if (_title) _title->SetText(TitleOf(*_cfgEntry));
    if (_icon) ToolsExts::LoadSprite(_icon.Get(), kAtlas, _cfgEntry->BuffLevel() == 0 ? "icon_all" : "icon_one");
    const auto price = PriceOf(*_cfgEntry);
    if (_subTitle) _subTitle->SetText(price ? StarTools::ToMoneyShowStr(*price) : std::string("--"));
    // An unreadable price stops the test before the money is read: the row shows "--" and its
    // button stays disabled.
    const bool affordable = price && Data::LocalStorage::Require().PlayerInfoData().Money().Value() > *price;
    if (_btn) _btn->SetInteractable(affordable);
    // A button that cannot be used is drawn grey.
    if (_btnImg) _btnImg->SetMaterial(affordable ? Engine::UiMaterial::Default : Engine::UiMaterial::Grey);
}

} // namespace Star
