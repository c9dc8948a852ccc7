/*
 * Binds one reusable row of the training list to a level and keeps it current. BindData stores the
 * index, runs the one-time setup, looks up the level's pet, and then locks the row or fills it in.
 * Each frame, Update redraws only the countdown, income bar and red packet of an unlocked row; the
 * other values wait for the next BindData. Clicks go to the callback with the pet held at that
 * moment, so a reused row acts for the level it shows now.
 */
#include "game/roster/training/TrainItem.h"

#include <cmath>

#include "framework/core/ODebug.h"
#include "game/data/LocalStorage.h"
#include "game/roster/StarTools.h"
#include "game/roster/StreamExtension.h"
#include "game/roster/ToolsExts.h"
#include "game/roster/TrainServer.h"
#include "game/roster/training/ITrainOnceAction.h"
#include "platform/runtime/Format.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<TrainItem>("Star.TrainItem");

constexpr double kClickSeconds = 0.5;
constexpr float kWidthSlack = 2;

void SetActive(const Engine::WeakRef<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}
template <class T>
void SetActive(const Engine::WeakRef<T>& component, bool active) {
    if (component) component->GetNode().SetActive(active);
}
void SetText(const Engine::WeakRef<Engine::RichText>& label, const std::string& text) {
    if (label) label->SetText(text);
}
} // namespace

TrainItem* TrainItem::Get(Engine::Node* obj) {
    if (!obj) return nullptr;
    if (auto* item = obj->GetComponent<TrainItem>()) return item;
    return obj->AddComponent<TrainItem>();
}

void TrainItem::Deserialize(const Engine::Json&) { FindElements(); }

// Runs from Deserialize or, for a component added in code, from the first Init; found_ spares the
// second lookup.
void TrainItem::FindElements() {
    found_ = true;
    defaultIcon_tr = LayoutNode("Item_content/defaultIcon_tr");
    starIcon_img = LayoutComponent<Engine::Image>("Item_content/starIcon_img");
    sliderMakeMoney_tr = LayoutNode("Item_content/sliderMakeMoney_tr");
    makeMoneyIcon_tr = LayoutNode("Item_content/sliderMakeMoney_tr/makeMoneyIcon_tr");
    makeMoneySpeed_txtpro = LayoutComponent<Engine::RichText>("Item_content/sliderMakeMoney_tr/makeMoneySpeed_txtpro");
    sliderFans_tr = LayoutNode("Item_content/sliderFans_tr");
    Fans_txtpro = LayoutComponent<Engine::RichText>("Item_content/sliderFans_tr/Fans_txtpro");
    btnTrain_tr = LayoutNode("Item_content/btnTrain_tr");
    btnTrainLock_tr = LayoutNode("Item_content/btnTrain_tr/btnTrainLock_tr");
    trainNeedMoney_txtpro = LayoutComponent<Engine::RichText>("Item_content/btnTrain_tr/btnTrainLock_tr/trainNeedMoney_txtpro");
    BtnTrainUnlock_tr = LayoutNode("Item_content/btnTrain_tr/BtnTrainUnlock_tr");
    redPacket_tr = LayoutNode("Item_content/redPacket_tr");
    titleName_tr = LayoutNode("Item_content/titleName_tr");
    starName_txtpro = LayoutComponent<Engine::RichText>("Item_content/titleName_tr/starName_txtpro");
    titleName_txtpro = LayoutComponent<Engine::RichText>("Item_content/titleName_tr/titleName_txtpro");
    countDown_tr = LayoutNode("Item_content/countDown_tr");
    countDown_txtpro = LayoutComponent<Engine::RichText>("Item_content/countDown_tr/countDown_txtpro");
}

std::string TrainItem::Vertical(const std::string& text) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        // One UTF-8 character: its lead byte says how many bytes follow.
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // A lead byte of 0xE7 lies between 0xE0 and 0xF0 and gives 3, the length of most Chinese
        // characters. A stray continuation byte (0x80 to 0xBF) counts as one byte, so the loop
        // moves on whatever the text holds.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        out.append(text, at, length);
        out += '\n';
        at += length;
        ++characters;
    }
    // With two or more characters the result also ends in a line break: "AB" becomes A, break, B,
    // break.
    return characters == 1 ? text : out;
}

void TrainItem::BindData(std::int32_t index, ITrainOnceAction* callback) {
    _index = index;
    _callback = callback;
    Init();
    // Cleared first because a reused row still holds the pet of its previous level. Keys start at
    // 1, so row 0 looks up key 1; when nothing is found, pet stays null and the row is locked.
    pet = nullptr;
    if (auto* storage = Data::LocalStorage::Instance())
        if (auto* found = storage->PlayerInfoData().UnlockPetsDic().Find(index + 1)) pet = *found;
    // Must come after Init, which finds the trainButton_ that SetLock enables or disables.
    SetLock(pet == nullptr);
    if (pet) BindUI();
}

void TrainItem::Init() {
    // BindData runs again on every redraw; without this guard each run would add another click
    // handler, and one press would train several times.
    if (_isInit) return;
    _isInit = true;
    if (!found_) FindElements(); // added by Get, not by the row's layout
    const auto token = GetCancellationTokenOnDestroy();
    trainButton_ = btnTrain_tr ? btnTrain_tr->GetComponent<Engine::Button>() : nullptr;
    if (trainButton_)
        StreamExtension::OnClickAsObservableDelay(trainButton_.Get(), kClickSeconds)
            .Subscribe([this](Engine::Unit) {
                // The lock is read at the click, not at the subscription, because the row may have
                // been bound to another level since then.
                if (!_isLock) TrainOnce();
            })
            .AddTo(token);
    if (auto* packet = redPacket_tr ? redPacket_tr->GetComponent<Engine::Button>() : nullptr)
        StreamExtension::OnClickAsObservableDelay(packet, kClickSeconds)
            .Subscribe([this](Engine::Unit) {
                if (_callback) _callback->OnItemRedPacketClick(_index, pet);
            })
            .AddTo(token);
    makeMoneySlider_ = sliderMakeMoney_tr ? sliderMakeMoney_tr->GetComponent<Engine::Slider>() : nullptr;
    fansSlider_ = sliderFans_tr ? sliderFans_tr->GetComponent<Engine::Slider>() : nullptr;
}

// Sets both states in full, since a reused row can change from either to the other. The red packet
// and countdown are only hidden here; on an unlocked row RefreshCountDownAndRedPacket decides
// about them.
void TrainItem::SetLock(bool locked) {
    _isLock = locked;
    SetActive(defaultIcon_tr, locked);
    SetActive(BtnTrainUnlock_tr, locked);
    SetActive(starIcon_img, !locked);
    SetActive(makeMoneyIcon_tr, !locked);
    SetActive(makeMoneySpeed_txtpro, !locked);
    SetActive(sliderFans_tr, !locked);
    SetActive(btnTrainLock_tr, !locked);
    SetActive(titleName_tr, !locked);
    SetActive(sliderMakeMoney_tr, !locked);
    // Shown on a locked row too, greyed and not clickable. This also undoes the hiding that BindUI
    // may have done for the row's previous level.
    SetActive(btnTrain_tr, true);
    if (trainButton_) trainButton_->SetInteractable(!locked);
    if (btnTrain_tr)
        if (auto* image = btnTrain_tr->GetComponent<Engine::Image>())
            image->SetMaterial(locked ? Engine::UiMaterial::Grey : Engine::UiMaterial::Default);
    if (locked) {
        SetActive(redPacket_tr, false);
        SetActive(countDown_tr, false);
    }
}

void TrainItem::BindUI() {
    RefreshCountDownAndRedPacket();
    auto& server = *TrainServer::Instance();
    if (auto row = ToolsExts::OriginAttr(*pet)) {
        SetText(starName_txtpro, Vertical(row->petName()));
        SetText(titleName_txtpro, Vertical(row->titleName()));
        ToolsExts::LoadStarHalfImg(starIcon_img.Get(), *row);
    }
    SetText(Fans_txtpro, Engine::Format("粉丝{0}万", pet->FansNum()));
    std::string income = StarTools::ToMoneyShowStr(pet->ProfitNum() * server.GetBufferMul(pet->Level()));
    // The per-second suffix fits only a payout interval of at most 1; slower levels get the
    // countdown instead.
    if (pet->ProfitSpeed() <= 1) income += "/秒";
    SetText(makeMoneySpeed_txtpro, income);
    _cfgInfoEntry = server.FindTrainCfgEntryByFans(pet->PetID(), pet->FansNum());
    if (_cfgInfoEntry) {
        SetText(trainNeedMoney_txtpro, StarTools::ToMoneyShowStr(Engine::BigInteger(_cfgInfoEntry->Cost())));
        // The button goes away once the fans reach the step's Fansmax, the same limit at which
        // TrainOnce and UITrain::TrainPet stop.
        SetActive(btnTrain_tr, pet->FansNum() < _cfgInfoEntry->Fansmax());
    } else {
        OFramework::ODebug::LogError("培养配置出错 petID not find entry null -- {0}", pet->PetID());
        SetActive(btnTrain_tr, false);
    }
    // The bar shows progress within the current hundred: 250 fans give 0.5, and 300 start again at
    // 0.
    if (fansSlider_) fansSlider_->SetValue(static_cast<float>(pet->FansNum() % 100) / 100.f);
}

void TrainItem::TrainOnce() {
    if (!pet) return;
    // Looked up afresh instead of using _cfgInfoEntry, because the fans may have changed since the
    // row was bound.
    auto row = TrainServer::Instance()->FindTrainCfgEntryByFans(pet->PetID(), pet->FansNum());
    if (!row) return;
    if (pet->FansNum() >= row->Fansmax()) {
        OFramework::ODebug::Log("达到最大粉丝数了");
        return;
    }
    if (_callback) _callback->Train(pet, row, _index);
}

void TrainItem::Update() {
    if (pet && !_isLock) RefreshCountDownAndRedPacket();
}

// Uses pet without a check, so callers must make sure it is set: Update tests it, and BindUI runs
// only with a pet.
void TrainItem::RefreshCountDownAndRedPacket() {
    const bool slow = pet->ProfitSpeed() > 1;
    float width = kIncomeWidthAlone;
    float income = 1;
    if (slow) {
        const std::int32_t ms = TrainServer::Instance()->GetCountDownMilliseconds(*pet);
        // Whole seconds, rounded down but not below 1: 3500 ms show 3, and 400 ms show 1.
        SetText(countDown_txtpro, Engine::Format("{0}秒", std::max(ms / 1000, 1)));
        // The bar fills as the payout nears and reaches 1 with one second to go. With an interval
        // of 5, 5000 ms left give 1 - 4000/5000 = 0.2, and 1000 ms left give 1.
        income = 1.f - static_cast<float>(ms - 1000) / static_cast<float>(pet->ProfitSpeed() * 1000);
        width = kIncomeWidthWithCountDown;
    }
    SetActive(countDown_tr, slow);
    if (makeMoneySlider_) makeMoneySlider_->SetValue(income);
    // This runs every frame, so the size is written only when it is off by more than the slack.
    // Changing between 310 and 255 is a difference of 55 and passes the test.
    if (sliderMakeMoney_tr && std::abs(sliderMakeMoney_tr->SizeDelta().x - width) > kWidthSlack)
        sliderMakeMoney_tr->SetSizeDelta({width, sliderMakeMoney_tr->SizeDelta().y});
    SetActive(redPacket_tr, pet->HasReward());
}

} // namespace Star
