#pragma once
// The film tab: two films on offer, each shot by four stars whose tags together cover the tags
// the film needs. A film shoots for ten minutes of the game's clock, survives restarts, and
// then pays 9000 seconds of the table income of every unlocked level; an interstitial completes
// it early. Ten shootings a day, the first five free, each further one after a rewarded video.
// The one-key button picks the stars of every idle film and starts it.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/pages/PageBase.h"
#include "game/cfg/EconomyCfg.h"
#include "game/earning/economy/EconomyItem.h"
#include "game/earning/economy/IEconomyItemAction.h"
#include "game/roster/ISwitchable.h"
#include "platform/bigint/BigInteger.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Node;
class RecyclingListView;
class RecyclingView;
} // namespace Engine

namespace Star {

class UIEconomy : public OFramework::Page::PageBase, public IEconomyItemAction, public ISwitchable {
public:
    static constexpr const char* PATH = "Economy/UIEconomy";
    static constexpr int kFilmCount = 2;
    // Shootings are free while at least this many are left today.
    static constexpr std::int32_t kFreeShootLeft = 6;
    static constexpr double kRewardSeconds = 9000;
    static constexpr float kItemHeight = 765;
    static constexpr float kLastItemHeight = 850;

    void StartShoot(int index) override;
    void StarPosClick(int index, int pos, bool isAdd) override;
    void CompleteClick(int index, ShootAction action) override;
    void OnPageSwitch(bool isOn) override;

    // True while shootings are left today; else says so.
    bool CheckShootDayCount();
    // The one-key button.
    Engine::Task<void> OneKeyShoot();
    // Pays the film at row `index`, takes it off the offer and draws another.
    void CompleteFilm(int index);

    // Picks the stars of `cfgEntry` out of `availablePets` into `pets`: the star carrying most of
    // the needed tags first (the earliest on a tie), then, in one pass in order, every star that
    // still brings a needed tag, then stars from the front until there are four. Fails, writing
    // no slot, when three stars or fewer are available or a needed tag stays uncovered; the stars
    // it took stay taken off `availablePets` either way.
    static bool FoolMatchFilm(PetSlots& pets, std::vector<PetPtr>& availablePets,
                              const Game::Cfg::EconomyCfgEntry& cfgEntry);
    // 9000 seconds of the table income of every unlocked level, rounded down.
    static Engine::BigInteger GetFilmReward();

    // The film's slots, made empty on first use.
    std::shared_ptr<PetSlots> GetItemPetArr(std::int32_t filmId);
    // The ids of every star in any film's slots.
    std::vector<std::int32_t> GetBindPetIds() const;
    // The unlocked stars in no film's slots.
    std::vector<PetPtr> GetAvailablePet() const;
    const std::vector<FilmEntry>& FilmList() const { return mFilmList; }

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageStart() override;

private:
    void BuildFilmList();
    // A film of the table not on offer, from a random row on; null when every film is on offer.
    FilmEntry RandomFilm() const;
    Engine::Node* GetItem(Engine::RecyclingView& view, int index);
    void RefreshAll();
    // The row of the film now; -1 when it is no longer on offer.
    int IndexOf(std::int32_t filmId) const;
    Engine::Task<void> StartShootAsync(FilmEntry film);
    Engine::Task<void> ChooseStar(FilmEntry film, int pos);
    Engine::Task<void> CompleteWithAd(std::int32_t filmId);
    // A rewarded video; false (said) when none could be watched.
    Engine::Task<bool> WatchAdAndResult();
    void CreateShoot(const Game::Cfg::EconomyCfgEntry& film, bool isRefresh);
    // Counts a film started on the account's first day.
    void LogEvent();

    Engine::WeakRef<Engine::RecyclingListView> _listView;
    Engine::WeakRef<Engine::Button> _btnOneKey;
    std::shared_ptr<Game::Cfg::EconomyCfg> mEconomyCfg;
    std::vector<FilmEntry> mFilmList;
    std::map<std::int32_t, std::shared_ptr<PetSlots>> mBindPetList;
};

} // namespace Star
