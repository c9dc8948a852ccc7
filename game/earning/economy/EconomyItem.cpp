/*
 * Drives one film row that is either idle, with star slots and tag coverage, or shooting, with a
 * bar and countdown. Bind picks the state by looking up a shoot record for the film, then ShowIdle
 * or UpdateShootProgress with ShowCast fills the matching half. While a film shoots, Update
 * refreshes the progress about once a second until it is finished. Taps change nothing here: they
 * go to EconomyItemAction with the row index, and the slots they concern are shared with the page
 * through _bindPet.
 */
#include "game/earning/economy/EconomyItem.h"

#include <algorithm>

#include "framework/core/ODebug.h"
#include "game/data/GameClock.h"
#include "game/data/LocalStorage.h"
#include "game/roster/StarTools.h"
#include "game/roster/StreamExtension.h"
#include "game/roster/ToolsExts.h"
#include "game/roster/UIToastPopup.h"
#include "platform/runtime/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
// Initialised for its side effect, which registers the component under this name.
const bool registered = Engine::ComponentRegistry::Register<EconomyItem>("Star.EconomyItem");

constexpr const char* kContent = "EconomyItemContent/";
constexpr double kStartThrottleSeconds = 1;
constexpr double kSlotThrottleSeconds = 0.5;

// Slots count from 0 in code but from 1 in the layout: pos 0 with "_img" gives
// "EconomyItemContent/UI1/Star1_img".
std::string SlotPath(int pos, const char* suffix) { return std::string(kContent) + "UI1/Star" + std::to_string(pos + 1) + suffix; }

// The star's half-length picture, or none when the star table has no row for it.
void ShowHalfPicture(Engine::Image* img, const Data::Pet& pet) {
    if (!img) return;
    // Without a table row the sprite is cleared, so a row bound again does not keep the previous
    // star's picture.
    if (auto row = ToolsExts::OriginAttr(pet)) ToolsExts::LoadStarHalfImg(img, *row);
    else img->SetSprite(nullptr);
}
} // namespace

// Exactly one of the two pictures is active. Their nodes also carry the add and remove buttons, so
// this decides which tap the slot offers.
void PetPosition::SetPetVisible(bool v) const {
    if (mPetImg) mPetImg->GetNode().SetActive(v);
    if (mDefaultImg) mDefaultImg->GetNode().SetActive(!v);
}

void EconomyItem::Deserialize(const Engine::Json& properties) {
    Component::Deserialize(properties);
    const std::string c = kContent;
    _title = LayoutComponent<Engine::RichText>(c + "Title_txtpro");
    _content = LayoutComponent<Engine::RichText>(c + "UI1/FilmContent_txtpro");
    _fitProgress = LayoutComponent<Engine::RichText>(c + "UI1/FitProgress_txtpro");
    _remainingCount = LayoutComponent<Engine::RichText>(c + "UI1/Image/RemainingCount_txtpro");
    _btnStart = LayoutComponent<Engine::Button>(c + "UI1/BtnStart_tr");
    _shootTime = LayoutComponent<Engine::RichText>(c + "UI2/SliderShooting_tr/ShootTime_txtpro");
    _shootDescribe = LayoutNode(c + "UI2/ShootDescribe_txtpro");
    _btnComplete = LayoutComponent<Engine::Button>(c + "UI2/BtnComplete_tr");
    _complete = LayoutNode(c + "UI2/BtnComplete_tr/Complete_tr");
    _icon = LayoutNode(c + "UI2/BtnComplete_tr/icon_tr");
    _complete2 = LayoutNode(c + "UI2/BtnComplete_tr/Complete2_tr");
    if (Engine::Node* content = LayoutNode(c + "UI1")) _tags = FindTagPlaces(*content, "FilmProperties_label/", "Properties");
    for (int k = 0; k < kFilmSlotCount; ++k)
        _cast[k] = LayoutComponent<Engine::Image>(c + "UI2/Cast_tr/Cast" + std::to_string(k + 1) + "_img");
}

// Runs once, on the first Bind; a second run would subscribe every button again and report each
// tap twice. The handlers capture this, so each subscription is tied to the token that ends with
// the component.
void EconomyItem::Init() {
    _isInit = true;
    const std::string c = kContent;
    auto token = GetCancellationTokenOnDestroy();
    for (int k = 0; k < kFilmSlotCount; ++k) {
        _positions[k].mDefaultImg = LayoutComponent<Engine::Image>(SlotPath(k, "_img"));
        _positions[k].mPetImg = LayoutComponent<Engine::Image>(SlotPath(k, "_se_img"));
        auto* add = LayoutComponent<Engine::Button>(SlotPath(k, "_img"));
        auto* remove = LayoutComponent<Engine::Button>(SlotPath(k, "_se_img"));
        StreamExtension::OnClickAsObservableDelay(add, kSlotThrottleSeconds, true)
            .Subscribe([this, k](Engine::Unit) { OnSlotClick(k, true); })
            .AddTo(token);
        StreamExtension::OnClickAsObservableDelay(remove, kSlotThrottleSeconds, true)
            .Subscribe([this, k](Engine::Unit) { OnSlotClick(k, false); })
            .AddTo(token);
    }
    _ui1 = LayoutNode(c + "UI1");
    _ui2 = LayoutNode(c + "UI2");
    _slider = LayoutComponent<Engine::Slider>(c + "UI2/SliderShooting_tr");
    // The remaining count follows its own subscription rather than Bind, so it changes without the
    // row being bound again.
    Data::LocalStorage::Require().EconomyData().DayCountRc()
        .Subscribe([this](const std::int32_t& left) {
            if (_remainingCount) _remainingCount->SetText(std::to_string(left));
        })
        .AddTo(token);
    StreamExtension::OnClickAsObservableDelay(_btnStart.Get(), kStartThrottleSeconds, true)
        .Subscribe([this](Engine::Unit) { OnStartClick(); })
        .AddTo(token);
    StreamExtension::OnClickAsObservableDelay(_btnComplete.Get(), kStartThrottleSeconds, true)
        .Subscribe([this](Engine::Unit) { OnCompleteClick(); })
        .AddTo(token);
}

void EconomyItem::Bind(FilmEntry econCfgEntry, int index, std::shared_ptr<PetSlots> bindPet) {
    if (!_isInit) Init();
    _econCfgEntry = std::move(econCfgEntry);
    _index = index;
    _bindPet = std::move(bindPet);
    // A row can be bound again to another film, so the timer, the finished flag and the shoot
    // record of the previous one are dropped before anything is looked up. With a null film the
    // method stops after this, leaving the old visuals but no state for the tap handlers to act
    // on.
    _tmpTotalTime = 0;
    isShootWaitComplete = false;
    _shootInfo.reset();
    if (!_econCfgEntry) return;
    // The record is copied, so a shoot that starts or ends in the stored data shows here only
    // after the next Bind.
    if (const auto* shoot = Data::LocalStorage::Require().EconomyData().FindShootInfo(_econCfgEntry->id()))
        _shootInfo = *shoot;
    if (_ui1) _ui1->SetActive(!_shootInfo);
    if (_ui2) _ui2->SetActive(_shootInfo.has_value());
    if (_title) _title->SetText(_econCfgEntry->filmName());
    if (_shootInfo) {
        UpdateShootProgress();
        ShowCast();
    } else {
        ShowIdle();
    }
}

// Builds the union of the stars' tags in first-seen order, so a tag two stars share appears once.
// A star without a table row is logged and adds no tags, though it still fills its slot.
std::vector<std::string> EconomyItem::CoveredTags() const {
    std::vector<std::string> covered;
    if (!_bindPet) return covered;
    for (const auto& pet : *_bindPet) {
        if (!pet) continue;
        auto row = ToolsExts::OriginAttr(*pet);
        if (!row) {
            OFramework::ODebug::LogError("获取 初始信息错误 {0}", pet->PetID());
            continue;
        }
        for (const auto& tag : row->flags())
            if (!Contains(covered, tag)) covered.push_back(tag);
    }
    return covered;
}

void EconomyItem::ShowIdle() {
    if (_content) _content->SetText(_econCfgEntry->script());
    const auto covered = CoveredTags();
    const auto& flags = _econCfgEntry->flags();
    for (int k = 0; k < kTagPlaceCount; ++k) {
        // Places beyond the film's tags get a null tag: with two tags, places 0 and 1 are filled
        // and the rest are not. Testing shown first also keeps flags[k] within range.
        const bool shown = k < static_cast<int>(flags.size());
        ShowTag(_tags[k], shown ? &flags[k] : nullptr, shown && Contains(covered, flags[k]), txtLabelsColor);
    }
    if (_fitProgress) _fitProgress->SetText(std::to_string(GetFitValue(*_econCfgEntry, covered)) + "%");
    for (int k = 0; k < kFilmSlotCount; ++k) {
        // Missing slots are treated like four empty ones.
        const PetPtr pet = _bindPet ? (*_bindPet)[k] : nullptr;
        _positions[k].SetPetVisible(pet != nullptr);
        if (pet) ShowHalfPicture(_positions[k].mPetImg.Get(), *pet);
    }
}

void EconomyItem::ShowCast() {
    for (int k = 0; k < kFilmSlotCount; ++k) {
        if (!_cast[k]) continue;
        const PetPtr pet = _bindPet ? (*_bindPet)[k] : nullptr;
        _cast[k]->GetNode().SetActive(pet != nullptr);
        if (pet) ShowHalfPicture(_cast[k].Get(), *pet);
    }
}

std::int32_t EconomyItem::GetFitValue(const Game::Cfg::EconomyCfgEntry& film, const std::vector<std::string>& covered) {
    const auto& flags = film.flags();
    if (flags.empty()) return 0;
    const auto present = std::count_if(flags.begin(), flags.end(), [&](const std::string& tag) { return Contains(covered, tag); });
    // Multiplying before dividing keeps the integer share: 2 of 3 tags gives 200 / 3 = 66, while
    // dividing first would give 0. Rounding down also means 100 is reached only when every tag is
    // covered.
    return static_cast<std::int32_t>(present * 100 / static_cast<std::ptrdiff_t>(flags.size()));
}

// Reads the shared slots afresh on each call, so a star added or removed since the last Bind
// counts even if the row has not been redrawn.
bool EconomyItem::CanShoot() const {
    if (!_econCfgEntry || !_bindPet) return false;
    for (const auto& pet : *_bindPet)
        if (!pet) return false;
    return GetFitValue(*_econCfgEntry, CoveredTags()) >= 100;
}

void EconomyItem::UpdateShootProgress() {
    if (!_shootInfo) return;
    const double now = static_cast<double>(Data::GameClock::UtcNow().ToUnixMilliseconds());
    // Time() is the start in Unix milliseconds. For a film started 150000 ms ago, 450000 remain,
    // the bar stands at 0.25 and the countdown gets 450 seconds. Exactly 0 remaining already
    // counts as finished.
    const double remaining = _shootInfo->Time() + kShootMilliseconds - now;
    isShootWaitComplete = remaining <= 0;
    if (_icon) _icon->SetActive(!isShootWaitComplete);
    if (_complete) _complete->SetActive(!isShootWaitComplete);
    if (_shootDescribe) _shootDescribe->SetActive(!isShootWaitComplete);
    // The button's two looks exclude each other: _complete and _icon while shooting, _complete2
    // once finished.
    if (_complete2) _complete2->SetActive(isShootWaitComplete);
    // A start stamped later than now (a clock set back) shows an empty bar, not a negative one.
    const double progress = isShootWaitComplete ? 1 : std::clamp(1 - remaining / kShootMilliseconds, 0.0, 1.0);
    if (_slider) _slider->SetValue(static_cast<float>(progress));
    if (_shootTime)
        _shootTime->SetText(isShootWaitComplete ? std::string()
                                                : StarTools::CovertCountDown2MinSec(static_cast<std::int64_t>(remaining / 1000)));
}

void EconomyItem::Update() {
    // Idle and finished rows leave here, so only a running shoot costs more than this test per
    // frame.
    if (!_shootInfo || isShootWaitComplete) return;
    _tmpTotalTime += Engine::Time::deltaTime();
    if (_tmpTotalTime < 1) return;
    // Dropping the excess over one second does no harm, because the progress is worked out from
    // the clock and not from this sum.
    _tmpTotalTime = 0;
    UpdateShootProgress();
}

void EconomyItem::OnStartClick() {
    // A row that already holds a shoot record ignores the start tap, so no second shoot is
    // requested for it.
    if (!EconomyItemAction || !_econCfgEntry || _shootInfo) return;
    if (CanShoot()) EconomyItemAction->StartShoot(_index);
    else Common::UIToastPopup::Show("不满足拍摄条件");
}

void EconomyItem::OnCompleteClick() {
    if (!EconomyItemAction || !_shootInfo) return;
    UpdateShootProgress(); // a film that finished since the last second's refresh needs no video
    // The handler learns from the action whether the film is finished or an ad is needed; the row
    // does not change its own state here.
    EconomyItemAction->CompleteClick(_index, isShootWaitComplete ? ShootAction::Complete : ShootAction::WatchAd);
}

// Passes the row index and the slot counted from 0. The slots are not edited here, so the handler
// has to update them and have the row redrawn.
void EconomyItem::OnSlotClick(int pos, bool isAdd) {
    if (!EconomyItemAction || !_econCfgEntry) return;
    EconomyItemAction->StarPosClick(_index, pos, isAdd);
}

} // namespace Star
