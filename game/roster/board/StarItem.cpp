/*
 * Keeps one board place in step with the pet handed to it and turns taps into merges or the
 * release popup. Get comes first: it binds the layout's elements and records the picture's rest
 * pose, to which the animations return. InitData then wires the taps, and Show or Hide sets
 * _curData, which the tap handlers read. The glow loads asynchronously, so LoadEffect looks at
 * _curData again once the asset has arrived. PlayDrop and PlayPop share motion_, and both end the
 * earlier motion before starting their own.
 */
#include "game/roster/board/StarItem.h"

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/roster/EventListener.h"
#include "game/roster/KeptAssets.h"
#include "game/roster/StarSpine.h"
#include "game/roster/ToolsExts.h"
#include "game/roster/TutorialManager.h"
#include "game/roster/UIToastPopup.h"
#include "game/roster/board/BoardFx.h"
#include "game/roster/board/UIRecruit.h"
#include "game/roster/board/UIRecruitPopup.h"
#include "platform/anim/NodeTweens.h"
#include "platform/anim/SkeletonGraphic.h"
#include "platform/assets/Asset.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichText.h"

namespace Star {

using OFramework::Ossel;
using OFramework::ODebug;
using Step = TutorialManager::eGuideStep;

namespace {
// How far above its place an arriving star starts its drop.
constexpr float kDropHeight = 90;
// The glow sits at the star's feet, below the middle of the place.
constexpr Engine::Vector3 kEffectPosition{0, -100, 0};
} // namespace

StarItem* StarItem::Get(Engine::Node* obj) {
    if (!obj) return nullptr;
    StarItem* item = obj->GetOrAddComponent<StarItem>();
    item->Bind();
    return item;
}

void StarItem::Bind() {
    if (bound_) return;
    // Set before the look-ups, so a place with missing elements logs its error once and is not
    // searched again on later Get calls.
    bound_ = true;
    Engine::Node& node = GetNode();
    if (Engine::Node* role = node.Find("roleImg")) {
        _roleImg = role->GetComponent<Engine::SkeletonGraphic>();
        // The rest pose is read only on this first bind, before this class has moved the picture;
        // read during a drop or pop, it would make a passing pose the permanent one.
        roleRest_ = role->AnchoredPosition();
        roleScale_ = role->LocalScale();
    }
    if (Engine::Node* text = node.Find("LvImg/LvText")) _labelLv = text->GetComponent<Engine::RichText>();
    lvImg_ = node.Find("LvImg");
    flash_ = node.Find("flash_img");
    _btnFree = node.Find("btnfree");
    if (!_roleImg || !_labelLv || !_btnFree) ODebug::LogError("Board place {0} lacks roleImg, LvImg/LvText or btnfree", node.Name());
}

// Without a board the merge still runs, only without the BeginMerge and EndMerge calls around it.
void StarItem::InitData(std::int32_t index, UIRecruit* board) {
    _index = index;
    board_ = board;
    EventListener::Get(&GetNode())->onClick = [this](Engine::PointerEventData&, Engine::Node*) { OnClickCombine(); };
    if (_btnFree) EventListener::Get(_btnFree.Get())->onClick = [this](Engine::PointerEventData&, Engine::Node*) { OnClickFree(); };
}

void StarItem::Show(std::shared_ptr<Data::Pet> pet) {
    if (!pet) {
        Hide();
        return;
    }
    // Compared before _curData changes, and the glow is asked for after, because LoadEffect drops
    // its result when _curData is null.
    const bool another = _curData != pet;
    _curData = pet;
    if (another) ShowEffect(true);
    const std::string path = StarSpine::SpinPath(*pet);
    // The picture follows the path, not the pet: another pet with the same path keeps the running
    // animation, and the same pet with a new path gets a new one. Hide leaves _curAniResName
    // alone, so a place refilled with the same kind of star only needs its picture switched on
    // again.
    if (path != _curAniResName) {
        _curAniResName = path;
        // Each star starts its idle somewhere else, so a board of them does not move in step.
        StarSpine::Show(_roleImg.Get(), path, static_cast<float>(Engine::Random::Range(1, 31)) / 30.f);
    }
    if (_labelLv) _labelLv->SetText(std::to_string(pet->Level()));
    if (_roleImg) _roleImg->GetNode().SetActive(true);
    if (lvImg_) lvImg_->SetActive(true);
    if (_btnFree) _btnFree->SetActive(false);
}

void StarItem::Hide() {
    _curData = nullptr;
    ShowEffect(false);
    StopMotion();
    if (_roleImg) _roleImg->GetNode().SetActive(false);
    if (lvImg_) lvImg_->SetActive(false);
    if (_btnFree) _btnFree->SetActive(false);
}

void StarItem::ShowEffect(bool show) {
    if (!show) {
        if (_effect) Engine::Object::Destroy(_effect.Get());
        _effect = nullptr;
        return;
    }
    // Hiding does not cancel a load under way. If a star comes, leaves and another comes before
    // the asset arrives, the second request stops here and the first load supplies the one glow.
    if (_effect || effectLoading_) return;
    effectLoading_ = true;
    LoadEffect().Forget(GetCancellationTokenOnDestroy());
}

Engine::Task<void> StarItem::LoadEffect() {
    auto load = KeptAssets::Load(_effectPath);
    auto asset = co_await load;
    // Cleared ahead of the early exits; otherwise one failed load would keep ShowEffect from ever
    // trying again.
    effectLoading_ = false;
    auto layout = std::dynamic_pointer_cast<const Engine::LayoutAsset>(asset);
    if (!layout) {
        ODebug::LogError("The board's glow {0} cannot be loaded", _effectPath);
        co_return;
    }
    if (_effect || !_curData) co_return; // emptied while it loaded
    Engine::Node* effect = layout->Instantiate(&GetNode());
    if (!effect) co_return;
    effect->SetLocalScale({1, 1, 1});
    effect->SetLocalEulerAngles({0, 0, 0});
    effect->SetLocalPosition(kEffectPosition);
    // Under the star: right above the stage it stands on.
    effect->SetSiblingIndex(1);
    _effect = effect;
}

// ---- Taps ----------------------------------------------------------------------------------------

void StarItem::OnClickCombine() {
    if (!_curData) return; // an empty place ignores taps
    auto& info = Data::LocalStorage::Require().PlayerInfoData();
    // Logged for a tap on any occupied place, before the level cap is checked and whatever the
    // merge returns.
    Data::LocalStorage::LogGameEvent("cus_star_merge");
    auto& recruit = RecruitUtils::Require();
    // Kept from before the merge, since the test for the release button below needs the level that
    // was tapped.
    const std::int32_t level = _curData->Level();
    if (level >= recruit.GetLevelCap()) {
        Common::UIToastPopup::Show("已满级");
    } else {
        if (board_) board_->BeginMerge(_index);
        const bool merged = recruit.CombinePets(_curData.get());
        if (board_) board_->EndMerge();
        // _curData is tested again because the merge may have changed what stands here. With a
        // lowest level of 3, a lone level 3 star gets the button, while a lone level 5 star shows
        // nothing.
        if (!merged && _curData && level == info.GetMinPetLevel()) {
            if (_btnFree) _btnFree->SetActive(true);
        }
    }
    auto& tutorial = *TutorialManager::Instance();
    if (tutorial.GetTutorialStep() == Step::eFirstCombine) {
        tutorial.TutorialClose();
        tutorial.SetTutorialStep(Step::eInvest);
    }
}

void StarItem::OnClickFree() {
    if (!_curData) return;
    // The place and the pet are passed as parameters, which the coroutine copies into its own
    // frame. Captures would live in the lambda object, which is gone when OnClickFree returns
    // while the popup is still open.
    auto open = [](std::int32_t pos, std::shared_ptr<Data::Pet> pet) -> Engine::Task<void> {
        auto opening = Ossel::OpenPageAsync<UIRecruitPopup>(UIRecruitPopup::PATH, eRecruitPopType::eUnlockPet, pos, pet);
        UIRecruitPopup* page = co_await opening;
        if (page) co_await page->WaitForClose();
    };
    open(_index, _curData).Forget(GetCancellationTokenOnDestroy());
}

// ---- Animations ----------------------------------------------------------------------------------

void StarItem::StopMotion() {
    // Killing the tween alone could leave the picture in mid-air or at scale zero, so the rest
    // pose is written back explicitly afterwards.
    motion_.Kill(true);
    if (!_roleImg) return;
    Engine::Node& role = _roleImg->GetNode();
    role.SetAnchoredPosition(roleRest_);
    role.SetLocalScale(roleScale_);
    if (flash_) flash_->SetActive(false);
}

void StarItem::PlayDrop() {
    StopMotion();
    if (!_roleImg) return;
    Engine::Node& role = _roleImg->GetNode();
    role.SetAnchoredPosition({roleRest_.x, roleRest_.y + kDropHeight});
    motion_ = Engine::DOAnchorPosY(role, roleRest_.y, kDropSeconds).SetEase(Engine::Ease::OutBounce);
}

void StarItem::PlayPop(float delay) {
    StopMotion();
    if (!_roleImg) return;
    Engine::Node& role = _roleImg->GetNode();
    // Scaled to nothing at once, not when the delay ends, so the merged star stays unseen while it
    // waits.
    role.SetLocalScale({0, 0, 1});
    auto sequence = Engine::Sequence::Create(GetCancellationTokenOnDestroy());
    sequence.AppendInterval(delay).Append(
        Engine::DOScale(role, roleScale_, kPopSeconds).SetEase(Engine::Ease::OutBack, 2.2f));
    if (flash_) {
        Engine::Node& flash = *flash_;
        auto* group = flash.GetComponent<Engine::CanvasGroup>();
        // The flash gets its start values when the delay is over. With a delay of 0.2 the star
        // grows from 0.2 to 0.55 s, the flash grows from 0.2 to 0.7 s and fades from 0.3 to 0.7 s,
        // so its growth and fade end together.
        sequence.InsertCallback(delay, [&flash, group] {
            flash.SetActive(true);
            flash.SetLocalScale({0.4f, 0.4f, 1});
            if (group) group->alpha = 1;
        });
        sequence.Insert(delay, Engine::DOScale(flash, Engine::Vector3{1.4f, 1.4f, 1}, 0.5f).SetEase(Engine::Ease::OutQuad));
        if (group) sequence.Insert(delay + 0.1f, Engine::DOFade(*group, 0, 0.4f));
        sequence.AppendCallback([&flash] { flash.SetActive(false); });
    }
    motion_ = sequence;
}

} // namespace Star
