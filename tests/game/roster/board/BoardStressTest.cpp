// Ten thousand random taps on the board and its popups, as a restless player makes them, on the
// fake clock and a seeded source. Two stars of a level are worth one of the next, so the board's
// worth (2^(level-1) a star, a pick waiting counted as the star it will be) changes only by what
// recruits add and releases take: a star lost or duplicated anywhere shows in it. The board, the
// records and the file agree all along, and the saved roster loads back equal to the board.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/roster/EventListener.h"
#include "game/roster/UITutorial_view.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Random.h"
#include "tests/game/roster/board/BoardFixture.h"

using namespace StarTest;

namespace {

struct Tally {
    int taps = 0, hits = 0, seconds = 0, recruits = 0, merges = 0, releases = 0, signings = 0, videos = 0;
};

std::int64_t Worth(std::int32_t level) { return std::int64_t{1} << (level - 1); }

} // namespace

TEST_F(BoardTest, TenThousandRandomTapsNeverLoseOrDuplicateAStar) {
    Launch(true, 1); // a new player, with one-second videos
    std::mt19937 rng(1903);
    std::uniform_real_distribution<double> unit(0, 1);
    Engine::Random::SetSource([&] { return unit(rng); });
    OpenBoard();

    struct State {
        Roster roster;
        std::vector<Star::Data::CombineData> waiting;
        std::int64_t worth = 0;
    };
    auto state = [&] {
        State s{Held(), Recruit().PendingSigns()};
        for (const auto& [pos, star] : s.roster) s.worth += Worth(star.level);
        for (const auto& pick : s.waiting) s.worth += Worth(pick._level);
        return s;
    };
    auto waitingAt = [](const State& s, std::int32_t pos) {
        for (const auto& pick : s.waiting)
            if (pick._pos == pos) return true;
        return false;
    };
    Tally tally;
    // One action of the player: a new star on a place that was free (neither held nor kept for a
    // pick) is a recruit; a star gone from the place a release popup offered is a release;
    // everything else keeps the board's worth.
    auto act = [&](Engine::Node& target, const std::string& name, auto&& action) {
        const State before = state();
        const std::int32_t releasing = name == "btnUnlock_tr" ? Open<UIRecruitPopup>().back()->UnlockPetPos() : -1;
        action();
        const State after = state();
        std::int64_t added = 0, taken = 0;
        for (const auto& [pos, star] : after.roster)
            if (!before.roster.contains(pos) && !waitingAt(before, pos)) added += Worth(star.level), ++tally.recruits;
        if (auto it = before.roster.find(releasing); it != before.roster.end() && !after.roster.contains(releasing))
            taken = Worth(it->second.level), ++tally.releases;
        if (after.roster.size() < before.roster.size() && name.starts_with("StarItem_")) ++tally.merges;
        if (after.waiting.size() < before.waiting.size()) ++tally.signings;
        EXPECT_EQ(after.worth, before.worth + added - taken) << "tap " << tally.taps << " on " << target.Name();
        return after.worth == before.worth + added - taken;
    };

    const char* popupButtons[] = {"content/leftSignBtn", "content/rightSignBtn", "content/GainCount_tr/btnGetCount_tr",
                                  "content/UnlockPets_tr/btnKeep_tr", "content/UnlockPets_tr/btnUnlock_tr", "content/btnClose_tr"};
    const Engine::NativeShowOutcome outcomes[] = {Engine::NativeShowOutcome::Reward, Engine::NativeShowOutcome::Skip,
                                                  Engine::NativeShowOutcome::Error};
    for (; tally.taps < 10000; ++tally.taps) {
        // What the player aims at: an open popup's buttons (its mask takes most other taps), a
        // release button that has just shown, else mostly stars and often the recruit button.
        std::vector<Engine::Node*> popup, bins;
        for (const char* path : {UIChooseStarPopup::PATH, UIRecruitPopup::PATH})
            for (auto* page : OFramework::Ossel::PageMgr()->OpenPages(path))
                for (const char* button : popupButtons)
                    if (auto* node = page->GetNode().Find(button); node && node->ActiveInHierarchy()) popup.push_back(node);
        if (auto* view = TutorialManager::Instance()->View()) // buttons a guide has lifted out of their popup
            for (int i = 0; i < view->responseObjs_tr->ChildCount(); ++i) popup.push_back(view->responseObjs_tr->GetChild(i));
        for (const auto& place : Board()->Places())
            if (place && place->BtnFree()->ActiveInHierarchy()) bins.push_back(place->BtnFree());
        std::vector<Engine::Node*> targets;
        const double roll = unit(rng);
        if (!popup.empty() && roll < 0.8) targets = popup;
        else if (!bins.empty() && roll < 0.5) targets = bins;
        else if (roll < 0.65) targets.push_back(&Place(static_cast<std::int32_t>(rng() % 12))->GetNode());
        else targets.push_back(Board()->btnRecruit_tr.Get());
        Engine::Node& target = *targets[rng() % targets.size()];
        const std::string name = target.Name();
        if (name == "btnGetCount_tr") {
            sim->SetNextShowOutcome(outcomes[rng() % 3]);
            ++tally.videos;
        }
        bool hit = false;
        if (!act(target, name, [&] { hit = driver->Tap(target); })) break;
        tally.hits += hit;
        // A second finger right after, before the next frame: on the recruit button or a star.
        if (rng() % 4 == 0) {
            Engine::Node& second = rng() % 2 ? *Board()->btnRecruit_tr : Place(static_cast<std::int32_t>(rng() % 12))->GetNode();
            if (driver->IsInteractable(second)) {
                ++tally.seconds;
                Engine::PointerEventData data;
                if (!act(second, second.Name(), [&] { Star::EventListener::Get(&second)->OnPointerClick(data); })) break;
            }
        }
        if (Shown() != Held()) {
            ADD_FAILURE() << "tap " << tally.taps << " on " << name << ": the board no longer shows the records";
            break;
        }
        // The player pauses now and then: animations end, videos play, recruits come back.
        if (rng() % 40 == 0) Run(unit(rng) * 3);
        if (tally.taps % 500 == 499) {
            SCOPED_TRACE("after tap " + std::to_string(tally.taps));
            ExpectConsistent();
        }
    }
    Run(3);
    ExpectConsistent();
    EXPECT_GT(tally.recruits, 200);
    EXPECT_GT(tally.merges, 200);
    EXPECT_GT(tally.releases, 5);
    EXPECT_GT(tally.signings, 5);
    EXPECT_GT(tally.videos, 5);
    std::cout << "taps " << tally.taps << ", hits " << tally.hits << ", second fingers " << tally.seconds << ", recruits "
              << tally.recruits << ", merges " << tally.merges << ", releases " << tally.releases << ", signings "
              << tally.signings << ", video taps " << tally.videos << ", best level " << Info().GetMaxPetLevel() << "\n";

    const Roster board = Shown();
    const size_t waiting = Recruit().PendingSigns().size();
    Engine::Random::SetSource({});
    End();
    Launch();
    EXPECT_EQ(Held(), board) << "the saved roster loads back equal to the board";
    EXPECT_EQ(Saved(), board);
    EXPECT_EQ(Recruit().PendingSigns().size(), waiting) << "a pick still waiting is asked for again";
}
