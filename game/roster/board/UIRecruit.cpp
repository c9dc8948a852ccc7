/*
 * Runs the recruit board as a view of the saved roster. The page wires its button, messages and
 * count subscriptions, then a coroutine brings the saved stars on and only afterwards starts the
 * refill timer and the guide. A click writes to the roster through RecruitUtils, and the redraw
 * compares each place with the roster to decide what to animate. Every such redraw also draws a
 * new star for the button, so the offer must be read before the roster changes. Work that outlives
 * a call is tied to the destroy token, because its lambdas hold a plain pointer to the page.
 */
#include "game/roster/board/UIRecruit.h"

#include <algorithm>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "framework/timers/TimerManager.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/roster/EventListener.h"
#include "game/roster/MsgMgr.h"
#include "game/roster/StarSpine.h"
#include "game/roster/ToolsExts.h"
#include "game/roster/TutorialManager.h"
#include "game/roster/board/BoardFx.h"
#include "game/roster/board/StarItem.h"
#include "game/roster/board/UIRecruitPopup.h"
#include "platform/anim/NodeTweens.h"
#include "platform/anim/SkeletonGraphic.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"

namespace Star {

using OFramework::Ossel;
using OFramework::ODebug;
using Step = TutorialManager::eGuideStep;

namespace {
// Runs during static initialization, so the type is known by this string before any page is built.
// The string is a key: changing it here alone cuts the link to whatever names it.
const bool registered = Engine::ComponentRegistry::Register<UIRecruit>("Star.UIRecruit");

// Shown to the player: tap the recruit button to recruit an artist.
constexpr const char* kRecruitGuide = "点击招募按钮即可招募艺人";
// Shown to the player: you now have two level-one artists, tap one of them to get an artist of a
// higher level.
constexpr const char* kCombineGuide = "现在您拥有两名一级艺人啦，点击其中一名艺人即可招募更高等级的艺人哦";

Data::PlayerInfoData& Info() { return Data::LocalStorage::Require().PlayerInfoData(); }
} // namespace

// Binds the parts by their path in the layout, so renaming a node there unbinds it here. The later
// methods test these references before they use what they point to.
void UIRecruit::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    btnRecruit_tr = LayoutNode("area_tr/btnRecruit_tr");
    labelLv_txtpro = LayoutComponent<Engine::RichText>("area_tr/btnRecruit_tr/labelLv_txtpro");
    labelSur_txtpro = LayoutComponent<Engine::RichText>("area_tr/btnRecruit_tr/labelSur_txtpro");
    Content_tr = LayoutNode("area_tr/Content_tr");
    fx_ = LayoutNode("area_tr/fx_tr");
}

void UIRecruit::OnPageAwake() {
    if (btnRecruit_tr) _nextPetImg = LayoutComponent<Engine::SkeletonGraphic>("area_tr/btnRecruit_tr/nextPet/mask/star");
    PackStruct();
}

// Builds the list in which the index is the place's position in the roster. Places are found by
// name and not by child index, because ApplyDrawingOrder rearranges the children.
void UIRecruit::PackStruct() {
    _petlst.clear();
    if (!Content_tr) return;
    const int count = Content_tr->ChildCount();
    for (int i = 0; i < count; ++i) {
        Engine::Node* child = Content_tr->Find("StarItem_" + std::to_string(i));
        if (!child) {
            ODebug::LogError("The board has no place StarItem_{0}", i);
            // An empty reference keeps the numbering: with StarItem_3 absent, StarItem_4 still
            // lands at index 4. This is why every loop over the list tests the entry first.
            _petlst.emplace_back();
            continue;
        }
        StarItem* item = StarItem::Get(child);
        item->InitData(i, this);
        _petlst.emplace_back(item);
    }
    ApplyDrawingOrder();
}

// Place 0 is drawn last, on top of the others, and the last place first. A place that a guide
// has lifted out of the board is left where it is.
void UIRecruit::ApplyDrawingOrder() {
    // Each call moves a node to the front of the children, so walking up from 0 reverses them:
    // places 0, 1, 2 end as 2, 1, 0.
    for (auto& place : _petlst)
        if (place && place->GetNode().Parent() == Content_tr.Get()) place->GetNode().SetAsFirstSibling();
}

void UIRecruit::OnPageStart() {
    if (btnRecruit_tr) {
        auto* listener = EventListener::Get(btnRecruit_tr.Get());
        listener->onClick = [this](Engine::PointerEventData&, Engine::Node*) { OnClickRecruit(); };
        listener->onClickDown = [this](Engine::PointerEventData&, Engine::Node*) { PressRecruit(true); };
        listener->onClickUp = [this](Engine::PointerEventData&, Engine::Node*) { PressRecruit(false); };
    }
    // Both registrations hand over a plain pointer to this page, and OnPageClose takes back the
    // same two. A message added here needs its partner there.
    MsgMgr::Instance()->Regist(eMsg::eFreshPets, this);
    MsgMgr::Instance()->Regist(eMsg::eFreshTutorial, this);
    // The count follows every change, the recruits earned while away included.
    auto& info = Info();
    auto token = GetCancellationTokenOnDestroy();
    info.RecruitNum().Subscribe([this](const std::int32_t&) { FreshRecruitCount(); }).AddTo(token);
    info.RecruitMaxNum().Subscribe([this](const std::int32_t&) { FreshRecruitCount(); }).AddTo(token);
    // Started last, so a change that arrives while the board is still filling already reaches the
    // handlers above.
    InitData().Forget(token);
}

void UIRecruit::OnPageClose() {
    MsgMgr::Instance()->UnRegist(eMsg::eFreshPets, this);
    MsgMgr::Instance()->UnRegist(eMsg::eFreshTutorial, this);
}

// Only the node is switched: the registrations, subscriptions and timer of this page are not
// undone when another tab is chosen.
void UIRecruit::OnPageSwitch(bool isOn) { GetNode().SetActive(isOn); }

bool UIRecruit::HandleMsg(eMsg ms, const std::any&) {
    switch (ms) {
    case eMsg::eFreshTutorial:
        FreshGuide();
        return false;
    // Besides redrawing the places, this replaces the star on the button, since RefreshAllPets
    // ends by choosing a new one.
    case eMsg::eFreshPets:
        RefreshAllPets();
        return true;
    default:
        return true;
    }
}

// The saved stars come onto the board one a frame, each with its drop.
Engine::Task<void> UIRecruit::InitData() {
    // The positions are copied first because the roster can change while the coroutine waits,
    // which would upset an iteration over the dictionary itself.
    std::vector<std::int32_t> order;
    for (const auto& [pos, pet] : Info().PetsDic()) order.push_back(pos);
    for (std::int32_t pos : order) {
        co_await Engine::NextFrame();
        // What the roster holds now: a merge meanwhile may have changed it.
        const auto* pet = Info().PetsDic().Find(pos);
        if (!pet || pos < 0 || pos >= static_cast<std::int32_t>(_petlst.size())) continue;
        StarItem* place = _petlst[pos].Get();
        // A redraw during the wait may have shown this star already; testing for an empty place
        // avoids a second drop.
        if (place && place->IsEmpty()) {
            place->Show(*pet);
            place->PlayDrop();
        }
    }
    // From here on the board is complete. The offer, the refill timer and the guide follow in this
    // order, so the guide points at places that are already filled.
    filled_ = true;
    _nextPet = GetNextPet();
    FreshRecruitBtnInfo(_nextPet);
    InitTimer();
    FreshGuide();
}

std::shared_ptr<Data::Pet> UIRecruit::GetNextPet() {
    const int r = Engine::Random::Range(0, 10);
    // Values 0 to 4 pick the first reduction, 5 to 7 the second, and 8 and 9 the third, which
    // gives the 50, 30 and 20 percent.
    const std::int32_t drop = r < 5 ? _ReduceRate1 : (r < 8 ? _ReduceRate2 : _ReduceRate3);
    auto& info = Info();
    // With a best level of 15 the offer is level 7, 6 or 5. With 10 the results 2, 1 and 0 become
    // 2, 1 and 1, and with 9 or less it is level 1 every time.
    std::int32_t lv = info.GetMaxPetLevel() - drop;
    if (lv < 2) lv = 1;
    const Data::ePetSex sex = info.GetPetSex(lv);
    // No sex recorded for the level means no star to offer. The caller gets null, as it does when
    // the configuration has no row for the pair.
    if (sex == Data::ePetSex::eNull) return nullptr;
    const auto* row = RecruitUtils::Require().GetCfgItem(lv, sex);
    return row ? RecruitUtils::CreatePet(*row) : nullptr;
}

// ---- Recruiting ----------------------------------------------------------------------------------

void UIRecruit::OnClickRecruit() {
    // Logged before anything is checked, so the event counts clicks and not successful recruits.
    Data::LocalStorage::LogGameEvent("cus_buy_button_click");
    auto& info = Info();
    if (info.RecruitNum().Value() > 0) {
        // The denied sound covers both refusals: no star on offer, and no free place on the board.
        if (_nextPet && DoRecruit(_nextPet)) { // the redraw offers the next star
            BoardFx::PlaySound(BoardFx::kRecruitSound);
        } else {
            BoardFx::PlaySound(BoardFx::kDeniedSound);
        }
    } else {
        ODebug::Log("no recruit count");
        GainRecruits().Forget(GetCancellationTokenOnDestroy());
    }
    auto& tutorial = *TutorialManager::Instance();
    if (tutorial.GetTutorialStep() == Step::eRecruit) {
        // FreshGuide reads the stored step, so the new step has to be set before it is called;
        // otherwise the recruit guide would open again.
        tutorial.TutorialClose();
        tutorial.SetTutorialStep(Step::eFirstCombine);
        FreshGuide();
    }
}

// Waits until the popup has closed, then draws a new offer. It does not recruit by itself: the
// player has to press the button again.
Engine::Task<void> UIRecruit::GainRecruits() {
    auto open = Ossel::OpenPageAsync<UIRecruitPopup>(UIRecruitPopup::PATH, eRecruitPopType::eGainRecruitCount);
    UIRecruitPopup* popup = co_await open;
    if (popup) co_await popup->WaitForClose();
    _nextPet = GetNextPet();
    FreshRecruitBtnInfo(_nextPet);
}

// The first place that is empty on the board and in the roster and that no signing waits for.
bool UIRecruit::DoRecruit(std::shared_ptr<Data::Pet> pet) {
    auto& info = Info();
    auto& recruit = RecruitUtils::Require();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(_petlst.size()); ++i) {
        StarItem* place = _petlst[i].Get();
        // The board alone is not enough: while InitData is still filling, a saved star's place
        // looks empty although the roster already holds it. Taking the lowest match fills the
        // board from place 0 upward.
        if (!place || !place->IsEmpty() || info.PetsDic().ContainsKey(i) || recruit.IsWaitingForSign(i)) continue;
        recruit.PlaceRecruit(pet, i); // and spends the recruit
        RefreshAllPets();
        return true;
    }
    ODebug::LogError("not empty position");
    return false;
}

// A null star refreshes only the count; the picture and the level stay as they were.
void UIRecruit::FreshRecruitBtnInfo(const std::shared_ptr<Data::Pet>& pet) {
    FreshRecruitCount();
    if (!pet) return;
    FreshImgSpin(StarSpine::SpinPath(*pet));
    if (labelLv_txtpro) labelLv_txtpro->SetText("Lv:" + std::to_string(pet->Level()));
}

void UIRecruit::FreshRecruitCount() {
    auto& info = Info();
    if (labelSur_txtpro)
        labelSur_txtpro->SetText(std::to_string(info.RecruitNum().Value()) + "/" + std::to_string(info.RecruitMaxNum().Value()));
}

void UIRecruit::FreshImgSpin(const std::string& path) {
    if (!_nextPetImg) return;
    _nextPetImg->GetNode().SetActive(true);
    // Redraws are frequent and often offer the same picture. Returning here leaves its animation
    // running instead of setting it up again.
    if (path == _curBtnSpinName) return;
    _curBtnSpinName = path;
    StarSpine::Show(_nextPetImg.Get(), path);
}

void UIRecruit::PressRecruit(bool down) {
    auto* image = btnRecruit_tr ? btnRecruit_tr->GetComponent<Engine::Image>() : nullptr;
    if (!image || !image->GetSprite()) return;
    // The pressed and normal pictures come from the atlas of the current sprite. If the atlas or
    // the name is not found, the button keeps the picture it has.
    auto atlas = Engine::AssetDatabase::Current().FindAtlas(image->GetSprite()->atlasPath);
    if (auto sprite = atlas ? atlas->GetSprite(down ? "btn_recruit_pressed" : "btn_recruit") : nullptr) image->SetSprite(sprite);
}

// Whole minutes of the "default" timer: a long frame (or a pause) credits every minute it covered.
void UIRecruit::InitTimer() {
    auto entry = Ossel::Interval(kRecruitSeconds, [this](int n) {
        auto& info = Info();
        const std::int32_t num = info.RecruitNum().Value(), max = info.RecruitMaxNum().Value();
        // A count already at or above the maximum is left alone, so the clamp below can never
        // lower it.
        if (num >= max) return;
        // The sum is made in 64 bits so that a large n cannot overflow before the clamp. With 15
        // of 20 and n = 8, the sum 23 becomes 20.
        info.RecruitNum() = static_cast<std::int32_t>(std::min<std::int64_t>(max, static_cast<std::int64_t>(num) + n));
        FreshRecruitCount();
    });
    if (entry) entry->AddTo(GetCancellationTokenOnDestroy());
}

// ---- Redrawing -----------------------------------------------------------------------------------

void UIRecruit::RefreshAllPets() {
    // Works in two passes: the first copies pictures that are about to leave, the second makes the
    // places match the roster. If places 2 and 5 merge at 2, the star of 5 flies to 2, the old
    // star of 2 stays until it arrives, and the new one pops up after the flight.
    ApplyDrawingOrder();
    const auto& roster = Info().PetsDic();
    const std::int32_t count = static_cast<std::int32_t>(_petlst.size());
    // Null outside a merge, which turns every departure below into a release.
    StarItem* target = mergeTarget_ >= 0 && mergeTarget_ < count ? _petlst[mergeTarget_].Get() : nullptr;
    bool merged = false, newLevel = false;
    // Ghosts of the pictures that leave, taken before the places change them.
    for (std::int32_t i = 0; i < count; ++i) {
        StarItem* place = _petlst[i].Get();
        if (!place || place->IsEmpty()) continue;
        const auto* now = roster.Find(i);
        if (now && *now == place->CurData()) continue;
        if (place == target) {
            PlayGhost(*place, nullptr, false); // the tapped star waits for its partner
            // The target can be empty in the roster right after a merge. It is then hidden below,
            // and only the flash marks the spot.
            newLevel = !now;
        } else if (!now) {
            PlayGhost(*place, target, !target); // a partner flies in; a released star shrinks away
            merged = merged || target;
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        StarItem* place = _petlst[i].Get();
        if (!place) continue;
        const auto* now = roster.Find(i);
        if (!now) {
            place->Hide();
            continue;
        }
        // Copied before Show replaces it, since the choice between a drop, a pop and no animation
        // depends on what stood here.
        const auto before = place->CurData();
        place->Show(*now);
        if (!before) place->PlayDrop();
        else if (before != *now && place == target) place->PlayPop(kFlySeconds);
    }
    if (target && newLevel) target->PlayPop(kFlySeconds); // the flash where the new level will stand
    // The sound waits for the flight, so it falls together with the pop. One sound is played
    // however many partners flew in.
    if (merged) {
        auto sound = Engine::Sequence::Create(GetCancellationTokenOnDestroy());
        sound.AppendInterval(kFlySeconds).AppendCallback([] { BoardFx::PlaySound(BoardFx::kMergeSound); });
    }
    _nextPet = GetNextPet();
    FreshRecruitBtnInfo(_nextPet);
}

// Plays the departure on a separate copy under the effects node, so the place itself can be hidden
// or given another star at once.
void UIRecruit::PlayGhost(const StarItem& from, const StarItem* to, bool shrink) {
    Engine::SkeletonGraphic* role = from.RoleImg();
    if (!role || !role->Data() || !fx_) return;
    Engine::Node& source = role->GetNode();
    Engine::Node* ghost = Engine::Node::Create("ghost", fx_.Get());
    ghost->SetPivot(source.Pivot());
    ghost->SetSizeDelta(source.SizeDelta());
    ghost->SetLocalScale(source.LocalScale());
    auto* picture = ghost->AddComponent<Engine::SkeletonGraphic>();
    // The copy must not catch taps meant for the board below it; the canvas group further down
    // does the same for the whole node.
    picture->raycastTarget = false;
    picture->SetData(role->Data());
    // Starting at the time the original has reached keeps the pose, so the swap from star to copy
    // does not show as a jump.
    if (auto* track = picture->SetAnimation(0, StarSpine::kIdle, true))
        if (auto* playing = role->GetTrack(0)) track->trackTime = playing->trackTime;
    auto* group = ghost->AddComponent<Engine::CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;

    // Bound to the ghost's own lifetime: if the ghost goes first, the sequence ends with it and
    // the final callback does not touch a dead node.
    auto sequence = Engine::Sequence::Create(ghost->GetCancellationTokenOnDestroy());
    Engine::SkeletonGraphic* goal = to ? to->RoleImg() : nullptr;
    if (goal) {
        // The move needs a target in local coordinates. The ghost is put on the goal for a moment
        // to read them, then set back to its start.
        ghost->SetPosition(goal->GetNode().Position());
        const Engine::Vector3 end = ghost->LocalPosition();
        ghost->SetPosition(source.Position());
        sequence.Append(Engine::DOLocalMove(*ghost, end, kFlySeconds).SetEase(Engine::Ease::InQuad));
        sequence.Append(Engine::DOFade(*group, 0, 0.1f));
    } else {
        ghost->SetPosition(source.Position());
        if (shrink) {
            sequence.Append(Engine::DOScale(*ghost, Engine::Vector3{0, 0, 1}, 0.3f).SetEase(Engine::Ease::InBack));
            sequence.Join(Engine::DOFade(*group, 0, 0.3f));
        } else {
            // Waits exactly as long as a partner flies, so the tapped star and its partner fade
            // together, from 0.22 to 0.32 seconds.
            sequence.AppendInterval(kFlySeconds);
            sequence.Append(Engine::DOFade(*group, 0, 0.1f));
        }
    }
    sequence.AppendCallback([ghost] { Engine::Object::Destroy(ghost); });
}

// Opens the guide that belongs to the stored step and does nothing for other steps, so it can be
// called after any change of step.
void UIRecruit::FreshGuide() {
    auto& tutorial = *TutorialManager::Instance();
    switch (tutorial.GetTutorialStep()) {
    case Step::eFirstCombine: {
        std::vector<Engine::Node*> places;
        // Places 0 and 1 are where DoRecruit puts the first two stars of an empty board, so these
        // are the ones to light up.
        for (int i = 0; i < 2 && i < static_cast<int>(_petlst.size()); ++i)
            if (_petlst[i]) places.push_back(&_petlst[i]->GetNode());
        tutorial.TutorialOpen(places, kCombineGuide);
        break;
    }
    case Step::eRecruit:
        if (btnRecruit_tr) tutorial.TutorialOpen({btnRecruit_tr.Get()}, kRecruitGuide);
        break;
    default:
        break;
    }
}

} // namespace Star
