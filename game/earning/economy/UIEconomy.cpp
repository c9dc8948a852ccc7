/*
 * Runs the film tab from the offer list to the payout. BuildFilmList restores the recorded
 * shootings and tops the list up with random films, and the list view then builds its rows through
 * GetItem. Rows call back with an index, which is turned at once into a film or its id, since rows
 * shift while a video or the chooser is open; the index is looked up again after the wait. Stars
 * are held per film id in mBindPetList, which both the rows and the search for free stars use.
 * Every completion goes through CompleteFilm.
 */
#include "game/earning/economy/UIEconomy.h"

#include <algorithm>
#include <cmath>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/GameUtil.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecordSave.h"
#include "game/earning/AdsManager.h"
#include "game/earning/economy/UIStarChooser2.h"
#include "game/earning/popups/RewardItem.h"
#include "game/roster/StreamExtension.h"
#include "game/roster/ToolsExts.h"
#include "game/roster/UIToastPopup.h"
#include "platform/runtime/Random.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/RecyclingView.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
// Static initialisation registers the type under this name; the variable exists only to make that
// call happen.
const bool registered = Engine::ComponentRegistry::Register<UIEconomy>("Star.UIEconomy");

constexpr double kOneKeyThrottleSeconds = 0.5;
constexpr const char* kItemTemplate = "EconomyItem";

Data::EconomyData& Economy() { return Data::LocalStorage::Require().EconomyData(); }

// The tags of each star, read once per match (a star without a row has none).
std::map<const Data::Pet*, std::vector<std::string>> TagsOf(const std::vector<PetPtr>& pets) {
    std::map<const Data::Pet*, std::vector<std::string>> tags;
    for (const auto& pet : pets)
        if (pet && !tags.contains(pet.get())) {
            auto row = ToolsExts::OriginAttr(*pet);
            tags[pet.get()] = row ? row->flags() : std::vector<std::string>();
        }
    return tags;
}

// Counts star tags, not needed tags: a star that carries a needed tag twice scores 2.
int MatchCount(const std::vector<std::string>& starTags, const std::vector<std::string>& needed) {
    return static_cast<int>(std::count_if(starTags.begin(), starTags.end(), [&](const std::string& t) { return Contains(needed, t); }));
}

// Each star tag strikes out at most one entry. From needed {A, A, B}, a star with {A} leaves {A,
// B}, so a tag listed twice has to be brought twice.
void RemoveEach(std::vector<std::string>& needed, const std::vector<std::string>& starTags) {
    for (const auto& tag : starTags)
        if (auto it = std::find(needed.begin(), needed.end(), tag); it != needed.end()) needed.erase(it);
}
} // namespace

void UIEconomy::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    _listView = LayoutComponent<Engine::RecyclingListView>("listView_tr");
    _btnOneKey = LayoutComponent<Engine::Button>("BtnOneKey_tr");
}

// The order matters: the film list is drawn from the table, and the list view needs the finished
// list for its row count.
void UIEconomy::OnPageStart() {
    mEconomyCfg = OFramework::Ossel::GetCfg<Game::Cfg::EconomyCfg>();
    if (!mEconomyCfg) OFramework::ODebug::LogError("EconomyCfg cannot be loaded; the film tab stays empty");
    BuildFilmList();
    if (_listView)
        _listView->InitListView(static_cast<int>(mFilmList.size()),
                                [this](Engine::RecyclingView& view, int index) { return GetItem(view, index); });
    StreamExtension::OnClickAsObservableDelay(_btnOneKey.Get(), kOneKeyThrottleSeconds, false)
        .Subscribe([this](Engine::Unit) { OneKeyShoot().Forget(GetCancellationTokenOnDestroy()); })
        .AddTo(GetCancellationTokenOnDestroy());
}

void UIEconomy::OnPageSwitch(bool isOn) {
    GetNode().SetActive(isOn);
    if (isOn) RefreshAll(); // a film may have finished while the tab was hidden
}

void UIEconomy::BuildFilmList() {
    mFilmList.clear();
    mBindPetList.clear();
    if (const auto& shoots = Economy().ShootInfos()) {
        for (const auto& shoot : *shoots) {
            // The slots are filled even when the film lookup below fails, so the stars of such a
            // shooting still count as taken. Ids beyond the slot count are ignored.
            auto slots = GetItemPetArr(shoot.FilmId());
            const auto& ids = shoot.PetIds();
            for (size_t i = 0; i < ids.size() && i < slots->size(); ++i) (*slots)[i] = ToolsExts::FindPetFormUnlockById(ids[i]);
            // A shooting of a film the table no longer has keeps its place in the record, unseen.
            if (auto film = mEconomyCfg ? mEconomyCfg->EntryByKey(shoot.FilmId()) : nullptr) mFilmList.push_back(film);
        }
    }
    // Only tops up: recorded shootings are never dropped, even if there are more than kFilmCount
    // of them. A table with too few films ends the loop early through the null from RandomFilm.
    while (static_cast<int>(mFilmList.size()) < kFilmCount) {
        auto film = RandomFilm();
        if (!film) break;
        mFilmList.push_back(std::move(film));
    }
}

FilmEntry UIEconomy::RandomFilm() const {
    const int n = mEconomyCfg ? mEconomyCfg->GetEntryCount() : 0;
    if (n == 0) return nullptr;
    // Starts at a random row and walks the table once with wrap-around, so it ends even when every
    // film is on offer. With n = 5 and b = 3 the rows tried are 3, 4, 0, 1, 2.
    const int b = Engine::Random::Range(0, n);
    for (int i = 0; i < n; ++i) {
        const auto& row = mEconomyCfg->EntryList()[static_cast<size_t>((b + i) % n)];
        if (row && IndexOf(row->id()) < 0) return row;
    }
    return nullptr;
}

int UIEconomy::IndexOf(std::int32_t filmId) const {
    for (size_t i = 0; i < mFilmList.size(); ++i)
        if (mFilmList[i] && mFilmList[i]->id() == filmId) return static_cast<int>(i);
    return -1;
}

// Creates the entry on first use and returns the same shared array from then on, so a change made
// through any holder is seen by the others.
std::shared_ptr<PetSlots> UIEconomy::GetItemPetArr(std::int32_t filmId) {
    auto& slots = mBindPetList[filmId];
    if (!slots) slots = std::make_shared<PetSlots>();
    return slots;
}

std::vector<std::int32_t> UIEconomy::GetBindPetIds() const {
    std::vector<std::int32_t> ids;
    for (const auto& [filmId, slots] : mBindPetList)
        for (const auto& pet : *slots)
            if (pet) ids.push_back(pet->PetID());
    return ids;
}

std::vector<PetPtr> UIEconomy::GetAvailablePet() const { return UIStarChooser2::FreePets(GetBindPetIds()); }

Engine::Node* UIEconomy::GetItem(Engine::RecyclingView& view, int index) {
    Engine::Node* node = view.NewListViewItem(kItemTemplate);
    if (!node || index < 0 || index >= static_cast<int>(mFilmList.size())) return node;
    // Each shown row is named by its index ("EconomyItem_0"), so a script can tell them apart.
    node->SetName(std::string(kItemTemplate) + "_" + std::to_string(index));
    const bool last = index == static_cast<int>(mFilmList.size()) - 1;
    // Set for both cases, since a reused node may still have the taller height of a last row.
    node->SetSizeDelta({node->SizeDelta().x, last ? kLastItemHeight : kItemHeight});
    if (auto* item = node->GetComponent<EconomyItem>()) {
        const auto& film = mFilmList[static_cast<size_t>(index)];
        item->EconomyItemAction = this;
        item->Bind(film, index, GetItemPetArr(film->id()));
    }
    return node;
}

void UIEconomy::RefreshAll() {
    if (_listView) _listView->RefreshAllShownItem();
}

bool UIEconomy::CheckShootDayCount() {
    if (Economy().DayCountRc().Value() > 0) return true;
    Common::UIToastPopup::Show("今日拍摄次数已经用完");
    return false;
}

Engine::Task<bool> UIEconomy::WatchAdAndResult() {
    auto show = Ads::AdsManager::Instance()->ShowAd(Ads::AdsManager::AD_UNIFIEDRV, "");
    const bool watched = co_await show;
    if (!watched) Common::UIToastPopup::Show("广告正在准备中...");
    co_return watched;
}

void UIEconomy::StartShoot(int index) {
    if (index < 0 || index >= static_cast<int>(mFilmList.size())) return;
    StartShootAsync(mFilmList[static_cast<size_t>(index)]).Forget(GetCancellationTokenOnDestroy());
}

// Takes the film by value, so it stays valid if the list changes during the wait. With 10 to 6
// shootings left the start is free; with 5 to 1 left it needs a watched video.
Engine::Task<void> UIEconomy::StartShootAsync(FilmEntry film) {
    if (!CheckShootDayCount()) co_return;
    if (Economy().DayCountRc().Value() < kFreeShootLeft) {
        const bool watched = co_await WatchAdAndResult();
        if (!watched) co_return;
    }
    // The film may have started or left the offer while the video played.
    if (IndexOf(film->id()) < 0 || Economy().FindShootInfo(film->id())) co_return;
    CreateShoot(*film, true);
    RefreshAll();
    LogEvent();
}

// Records the stars that are in the film's slots at this moment. The row's button passes true for
// isRefresh; the one-key run passes false and writes the day count itself after its loop.
void UIEconomy::CreateShoot(const Game::Cfg::EconomyCfgEntry& film, bool isRefresh) {
    Economy().AddShoot(Data::ShootInfo::CreateShoot(film.id(), ToolsExts::Ids(*GetItemPetArr(film.id()))), isRefresh);
}

void UIEconomy::StarPosClick(int index, int pos, bool isAdd) {
    if (index < 0 || index >= static_cast<int>(mFilmList.size()) || pos < 0 || pos >= kFilmSlotCount) return;
    const auto& film = mFilmList[static_cast<size_t>(index)];
    if (isAdd) {
        ChooseStar(film, pos).Forget(GetCancellationTokenOnDestroy());
        return;
    }
    (*GetItemPetArr(film->id()))[static_cast<size_t>(pos)] = nullptr;
    if (_listView) _listView->RefreshItemByIndex(index);
}

Engine::Task<void> UIEconomy::ChooseStar(FilmEntry film, int pos) {
    // The taken ids include this film's own slots, so the same star cannot be offered for two of
    // its places.
    auto open = OFramework::Ossel::OpenPageAsync<UIStarChooser2>(UIStarChooser2::PATH, film->flags(), GetBindPetIds());
    UIStarChooser2* chooser = co_await open;
    if (!chooser) co_return;
    auto result = chooser->WaitForResult();
    PetPtr pet = co_await result;
    // The row is looked up only now, because the film may have moved or left the offer while the
    // chooser was open. A null pet means the chooser closed without a pick and leaves the slot as
    // it was.
    const int index = IndexOf(film->id());
    if (!pet || index < 0) co_return;
    (*GetItemPetArr(film->id()))[static_cast<size_t>(pos)] = pet;
    if (_listView) _listView->RefreshItemByIndex(index);
}

void UIEconomy::CompleteClick(int index, ShootAction action) {
    if (index < 0 || index >= static_cast<int>(mFilmList.size())) return;
    if (action == ShootAction::Complete) CompleteFilm(index);
    else CompleteWithAd(mFilmList[static_cast<size_t>(index)]->id()).Forget(GetCancellationTokenOnDestroy());
}

// Takes the id rather than the row, as the index may belong to another film once the advert ends.
// The shooting must still be recorded by then, so a film already paid during the advert is not
// paid a second time.
Engine::Task<void> UIEconomy::CompleteWithAd(std::int32_t filmId) {
    auto show = Ads::AdsManager::Instance()->ShowAd(Ads::AdsManager::AD_INTERSTITIAL, "");
    const bool watched = co_await show;
    const int index = IndexOf(filmId);
    if (watched && index >= 0 && Economy().FindShootInfo(filmId)) CompleteFilm(index);
}

Engine::BigInteger UIEconomy::GetFilmReward() {
    // A rate of 1.2345 gives 11110.5, which is paid as 11110.
    return Engine::BigInteger::FromDouble(std::trunc(ToolsExts::UnlockedProfitRate() * kRewardSeconds));
}

void UIEconomy::CompleteFilm(int index) {
    if (index < 0 || index >= static_cast<int>(mFilmList.size())) return;
    const FilmEntry film = mFilmList[static_cast<size_t>(index)];
    auto slots = GetItemPetArr(film->id());
    // Empties the shared array in place, which makes the stars free for other films.
    slots->fill(nullptr);
    Economy().RemoveShoot(film->id());
    GameUtil::OpenCommonRewardPage(eRewardType::eMoney, GetFilmReward(), true);
    mFilmList.erase(mFilmList.begin() + index);
    // Drawn after the erase, so the film just paid may be drawn again; in a table of only two
    // films it always is. The new film goes to the end and later rows move up by one.
    if (auto next = RandomFilm()) mFilmList.push_back(std::move(next));
    if (_listView) _listView->SetListItemCount(static_cast<int>(mFilmList.size()), true);
    RefreshAll();
}

// Goes through the idle films in list order, matching stars and starting each film that can be
// covered. The day count is tracked in n during the run and stored once at the end.
Engine::Task<void> UIEconomy::OneKeyShoot() {
    if (!CheckShootDayCount()) co_return;
    std::int32_t n = Economy().DayCountRc().Value();
    bool started = false;
    // Stars placed by hand in idle films are released first, so that they are part of the pool the
    // matching draws from. Running films keep theirs.
    for (const auto& film : mFilmList)
        if (!Economy().FindShootInfo(film->id())) GetItemPetArr(film->id())->fill(nullptr);
    // The snapshot is the pool as of the last started film. A failed match may already have taken
    // stars out of `available`, and restoring the snapshot gives them back for the next film.
    std::vector<PetPtr> snapshot = GetAvailablePet();
    std::vector<PetPtr> available = snapshot;
    const std::vector<FilmEntry> films = mFilmList; // the list the run started with
    for (const auto& film : films) {
        if (Economy().FindShootInfo(film->id())) continue;
        if (!FoolMatchFilm(*GetItemPetArr(film->id()), available, *film)) {
            available = snapshot;
            continue;
        }
        // Can only apply to the first film started, because the check at the end of the loop stops
        // the run as soon as n falls below the free limit. One run therefore asks for one video at
        // most.
        if (n < kFreeShootLeft) {
            const bool watched = co_await WatchAdAndResult();
            if (!watched) break; // the matched stars stay in the film's slots
        }
        snapshot = available;
        started = true;
        --n;
        CreateShoot(*film, false);
        LogEvent();
        // Starting with n = 7, two films start free and n ends at 5. With n = 6 one film starts
        // and the run stops; with n = 5 one film starts after a video.
        if (n < kFreeShootLeft) break;
    }
    if (!started) Common::UIToastPopup::Show("没有匹配上合适的艺人");
    else Economy().DayCountRc() = std::max(0, n);
    RefreshAll();
}

// Example: the film needs A, B, C and the stars are s1 {A}, s2 {B, C}, s3 {D}, s4 {C}, s5 {}. s2
// wins with two matches, s1 adds A, and s3 and s4 fill up from the front, giving s2, s1, s3, s4.
bool UIEconomy::FoolMatchFilm(PetSlots& pets, std::vector<PetPtr>& availablePets, const Game::Cfg::EconomyCfgEntry& cfgEntry) {
    if (availablePets.size() <= 3) return false;
    const auto tags = TagsOf(availablePets);
    // `at` throws for a star that is not in the map, and TagsOf skips null entries, so
    // availablePets must hold no null. FreePets already filters them out.
    auto tagsOf = [&tags](const PetPtr& pet) -> const std::vector<std::string>& { return tags.at(pet.get()); };
    std::vector<std::string> needed = cfgEntry.flags();
    std::vector<PetPtr> chosen;

    auto best = availablePets.begin();
    // Starting at -1 lets the first star become the best even with no match, and the strict
    // comparison keeps the earlier star on a tie.
    int bestMatch = -1;
    for (auto it = availablePets.begin(); it != availablePets.end(); ++it)
        if (const int match = MatchCount(tagsOf(*it), needed); match > bestMatch) best = it, bestMatch = match;
    if (bestMatch <= 0) return false;
    RemoveEach(needed, tagsOf(*best));
    chosen.push_back(*best);
    availablePets.erase(best);

    for (auto it = availablePets.begin(); it != availablePets.end() && !needed.empty();) {
        // Measured against what is still uncovered, so a star whose tags were all brought by
        // earlier picks is passed over and stays available.
        if (MatchCount(tagsOf(*it), needed) > 0) {
            RemoveEach(needed, tagsOf(*it));
            chosen.push_back(*it);
            it = availablePets.erase(it);
        } else {
            ++it;
        }
    }
    if (!needed.empty()) return false;

    while (chosen.size() < pets.size() && !availablePets.empty()) {
        chosen.push_back(availablePets.front());
        availablePets.erase(availablePets.begin());
    }
    // Slots are written only here, after every failure exit, so a failed match leaves them
    // untouched.
    for (size_t i = 0; i < pets.size(); ++i) pets[i] = i < chosen.size() ? chosen[i] : nullptr;
    return true;
}

// The count is saved on every first-day start, but an event goes out only when it reaches exactly
// 1, 5 or 10. After the first day the count no longer changes.
void UIEconomy::LogEvent() {
    if (!Data::LocalStorage::IsFirstDay()) return;
    auto& info = Data::LocalStorage::Require().PlayerInfoData();
    const std::int32_t count = ++info.totalEconomyCount;
    Data::SaveRecord(info);
    const char* key = count == 1 ? "cus_fd_movie_time_1" : count == 5 ? "cus_fd_movie_time_5" : count == 10 ? "cud_fd_movie_time_10" : nullptr;
    if (key)
        OFramework::Ossel::LogEvent(key, Data::LocalStorage::UidCashStarlevelArgs(), OFramework::SdkBridge::EventPlatform::All);
}

} // namespace Star
