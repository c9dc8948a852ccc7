// Ten thousand random taps on the board and its popups, as a restless player makes them, on the
// fake clock and a seeded source: the board, the records and the file agree all along, and the
// saved roster loads back equal to the board.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/roster/UITutorial_view.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Random.h"
#include "tests/game/roster/board/BoardFixture.h"

using namespace StarTest;

namespace {

struct Tally {
    int taps = 0, hits = 0, recruits = 0, merges = 0, releases = 0, signings = 0, videos = 0;
};

} // namespace

TEST_F(BoardTest, TenThousandRandomTapsNeverLoseOrDuplicateAStar) {
    Launch(true, 1); // a new player, with one-second videos
    std::mt19937 rng(1903);
    std::uniform_real_distribution<double> unit(0, 1);
    Engine::Random::SetSource([&] { return unit(rng); });
    OpenBoard();

    const char* popupButtons[] = {"content/leftSignBtn", "content/rightSignBtn", "content/GainCount_tr/btnGetCount_tr",
                                  "content/UnlockPets_tr/btnKeep_tr", "content/UnlockPets_tr/btnUnlock_tr", "content/btnClose_tr"};
    const Engine::NativeShowOutcome outcomes[] = {Engine::NativeShowOutcome::Reward, Engine::NativeShowOutcome::Skip,
                                                  Engine::NativeShowOutcome::Error};
    Tally tally;
    auto check = [&](int at) {
        SCOPED_TRACE("after tap " + std::to_string(at));
        ExpectConsistent();
        for (std::int32_t pos : std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
            EXPECT_FALSE(Recruit().IsWaitingForSign(pos) && Info().PetsDic().ContainsKey(pos)) << "place " << pos;
    };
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
        if (targets.empty()) continue;
        Engine::Node* target = targets[rng() % targets.size()];
        const std::string name = target->Name();
        const auto before = Info().PetsDic().Count();
        const std::int32_t recruitsBefore = Info().RecruitNum().Value();
        if (name == "btnGetCount_tr") sim->SetNextShowOutcome(outcomes[rng() % 3]);
        if (driver->Tap(*target)) {
            ++tally.hits;
            if (name == "btnRecruit_tr" && Info().RecruitNum().Value() < recruitsBefore) ++tally.recruits;
            if (name.starts_with("StarItem_") && Info().PetsDic().Count() < before) ++tally.merges;
            if (name == "btnUnlock_tr" && Info().PetsDic().Count() < before) ++tally.releases;
            if (name.ends_with("SignBtn") && Info().PetsDic().Count() > before) ++tally.signings;
            if (name == "btnGetCount_tr") ++tally.videos;
        }
        if (Shown() != Held()) {
            ADD_FAILURE() << "tap " << tally.taps << " on " << name << ": the board no longer shows the records";
            break;
        }
        // The player pauses now and then: animations end, videos play, recruits come back.
        if (rng() % 40 == 0) Run(unit(rng) * 3);
        if (tally.taps % 500 == 499) check(tally.taps);
    }
    Run(3);
    check(tally.taps);
    EXPECT_GT(tally.recruits, 200);
    EXPECT_GT(tally.merges, 200);
    EXPECT_GT(tally.releases, 5);
    EXPECT_GT(tally.signings, 5);
    EXPECT_GT(tally.videos, 5);
    std::cout << "taps " << tally.taps << ", hits " << tally.hits << ", recruits " << tally.recruits << ", merges "
              << tally.merges << ", releases " << tally.releases << ", signings " << tally.signings << ", videos "
              << tally.videos << ", best level " << Info().GetMaxPetLevel() << "\n";

    const Roster board = Shown();
    const auto waiting = Recruit().PendingSigns();
    Engine::Random::SetSource({});
    End();
    Launch();
    EXPECT_EQ(Held(), board) << "the saved roster loads back equal to the board";
    EXPECT_EQ(Saved(), board);
    EXPECT_EQ(Recruit().PendingSigns().size(), waiting.size()) << "a pick still waiting is asked for again";
}
