/*
 * Lists the free stars in a grid and hands the picked one to whoever awaits WaitForResult. The
 * arguments and the page start may arrive in either order, so each sets a flag and the later one
 * calls ShowPets. A tap only stores the star and closes the page; OnPageClose then publishes it in
 * the shared Choice, whose closed flag ends the wait.
 */
#include "game/earning/economy/UIStarChooser2.h"

#include <algorithm>

#include "game/data/LocalStorage.h"
#include "game/earning/economy/StarChooser2Item.h"
#include "game/roster/StreamExtension.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/RecyclingView.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIStarChooser2>("Star.UIStarChooser2");

constexpr double kCloseThrottleSeconds = 0.5;
constexpr const char* kCellTemplate = "StarChooser2Item";
} // namespace

void UIStarChooser2::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    _btnClose = LayoutComponent<Engine::Button>("Content/BtnClose_tr");
    _gridView = LayoutComponent<Engine::RecyclingGridView>("Content/gridview_tr");
    _empty = LayoutNode("Content/empty_txtpro");
}

void UIStarChooser2::OnPageCreate(const OFramework::Arguments& args) {
    mNeedTags = args.Get<std::vector<std::string>>(0);
    bindPetIds = args.Get<std::vector<std::int32_t>>(1);
    _hasArgs = true;
    if (_started) ShowPets();
}

void UIStarChooser2::OnPageStart() {
    _started = true;
    StreamExtension::OnClickAsObservableDelay(_btnClose.Get(), kCloseThrottleSeconds, false)
        .Subscribe([this](Engine::Unit) { Close(); })
        .AddTo(GetCancellationTokenOnDestroy());
    if (_hasArgs) ShowPets();
}

std::vector<std::shared_ptr<Data::Pet>> UIStarChooser2::FreePets(const std::vector<std::int32_t>& taken) {
    std::vector<std::shared_ptr<Data::Pet>> pets;
    // Walks the unlocked stars in the order of their dictionary and skips null entries, so callers
    // may dereference every result. An empty `taken` returns all of them.
    for (const auto& [level, pet] : Data::LocalStorage::Require().PlayerInfoData().UnlockPetsDic())
        if (pet && std::find(taken.begin(), taken.end(), pet->PetID()) == taken.end()) pets.push_back(pet);
    return pets;
}

void UIStarChooser2::ShowPets() {
    mPets = FreePets(bindPetIds);
    if (_empty) _empty->SetActive(mPets.empty());
    if (_gridView)
        _gridView->InitListView(static_cast<int>(mPets.size()),
                                [this](Engine::RecyclingView& view, int index) { return GetCell(view, index); });
}

Engine::Node* UIStarChooser2::GetCell(Engine::RecyclingView& view, int index) {
    Engine::Node* node = view.NewListViewItem(kCellTemplate);
    if (!node || index < 0 || index >= static_cast<int>(mPets.size())) return node;
    if (auto* cell = node->GetComponent<StarChooser2Item>())
        cell->Bind(mPets[static_cast<size_t>(index)], mNeedTags, [this](const std::shared_ptr<Data::Pet>& pet) { OnPick(pet); });
    return node;
}

void UIStarChooser2::OnPick(const std::shared_ptr<Data::Pet>& pet) {
    // Once closing has begun, a further tap is ignored and cannot replace the first pick.
    if (IsClosing() || IsClosed()) return;
    _selectPet = pet;
    Close();
}

void UIStarChooser2::OnPageClose() {
    // The star is written before the flag, since the flag is what lets the waiter read it. After
    // the close button _selectPet is still null, which means no choice.
    _choice->pet = _selectPet;
    _choice->closed = true;
}

// Also ends the wait when the page is destroyed without OnPageClose having run; the waiter then
// gets null.
void UIStarChooser2::OnPageDestroy() { _choice->closed = true; }

Engine::Task<std::shared_ptr<Data::Pet>> UIStarChooser2::WaitForResult() { return WaitFor(_choice); }

// Static and given its own share of the Choice, so it touches no page member and can finish after
// the page is gone. The raw pointer in the condition stays valid because the parameter lives in
// the coroutine until it returns.
Engine::Task<std::shared_ptr<Data::Pet>> UIStarChooser2::WaitFor(std::shared_ptr<Choice> choice) {
    const Choice* watched = choice.get();
    auto closed = [watched] { return watched->closed; };
    co_await Engine::WaitUntil(closed);
    co_return choice->pet;
}

} // namespace Star
