// How one-key shooting picks four stars for a film out of the free ones (UIEconomy::FoolMatchFilm)
// and how a film row measures the tags its slots cover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/earning/economy/EconomyItem.h"
#include "game/earning/economy/UIEconomy.h"
#include "tests/game/earning/FilmCast.h"

using Star::PetPtr;
using Star::PetSlots;
using Star::UIEconomy;
using namespace StarTest;

namespace {

// Stars 1 to 9 carry the tags given; star 999 has no table row.
class FilmMatch : public testing::Test {
protected:
    void SetUp() override {
        rig.SetTable("OriginalAttribute", StarTable({{1, 1, {A, B}}, {2, 1, {C}}, {3, 1, {A}}, {4, 1, {D}}, {5, 1, {E}},
                                                     {6, 1, {F}}, {7, 1, {G}}, {8, 1, {H}}, {9, 1, {A, A}}}));
        rig.Launch();
    }
    static std::vector<PetPtr> Pets(const std::vector<int>& ids) {
        std::vector<PetPtr> pets;
        for (int id : ids) {
            auto pet = std::make_shared<Star::Data::Pet>();
            pet->SetPetID(id);
            pets.push_back(pet);
        }
        return pets;
    }
    static std::vector<int> Ids(const std::vector<PetPtr>& pets) {
        std::vector<int> ids;
        for (const auto& p : pets) ids.push_back(p ? p->PetID() : 0);
        return ids;
    }
    static Game::Cfg::EconomyCfgEntry Film(const std::vector<std::string>& flags) {
        Game::Cfg::EconomyCfgEntry film;
        Game::Cfg::EconomyCfgEntry::ReadFields(Engine::Json{{"_id", 101}, {"_flags", flags}}, film, nullptr);
        return film;
    }

    EarningRig rig;
};

} // namespace

TEST_F(FilmMatch, PicksTheBestStarThenOnePassThenFillsFromTheFront) {
    struct Case {
        const char* name;
        std::vector<std::string> needed;
        std::vector<int> free;
        bool matched;
        std::vector<int> slots; // 0 = empty
        std::vector<int> left;  // the free list afterwards
    };
    const Case cases[] = {
        // One star brings A and B, another C: they come first, then two from the front.
        {"best first, then the pass", {A, B, C}, {4, 5, 6, 1, 7, 2, 8, 3}, true, {1, 2, 4, 5}, {6, 7, 8, 3}},
        // 2 (C) and 3 (A) both match once: the earlier in the list is taken, the other in the pass.
        {"a tie goes to the earlier star", {A, C}, {4, 2, 3, 5}, true, {2, 3, 4, 5}, {}},
        // A film asking for A twice needs two stars carrying A.
        {"a tag asked for twice needs two stars", {A, A}, {3, 4, 1, 5}, true, {3, 1, 4, 5}, {}},
        {"a tag asked for twice with one star of it", {A, A}, {3, 4, 5, 6}, false, {0, 0, 0, 0}, {4, 5, 6}},
        // A star carrying A twice covers both.
        {"a star with a tag twice", {A, A}, {4, 9, 5, 6}, true, {9, 4, 5, 6}, {}},
        {"three stars are too few", {A}, {1, 2, 3}, false, {0, 0, 0, 0}, {1, 2, 3}},
        {"no star brings a needed tag", {"战争"}, {1, 2, 3, 4, 5}, false, {0, 0, 0, 0}, {1, 2, 3, 4, 5}},
        // A star without a row brings no tag but can fill a slot.
        {"a star without a row", {A}, {999, 3, 4, 5, 6}, true, {3, 999, 4, 5}, {6}},
        // Five stars are needed for five tags: the first four shoot, the fifth is used up.
        {"five tags", {A, C, D, E, F}, {3, 2, 4, 5, 6, 7}, true, {3, 2, 4, 5}, {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PetSlots slots;
        auto free = Pets(c.free);
        EXPECT_EQ(UIEconomy::FoolMatchFilm(slots, free, Film(c.needed)), c.matched);
        EXPECT_EQ(Ids({slots.begin(), slots.end()}), c.slots);
        EXPECT_EQ(Ids(free), c.left);
    }
}

TEST_F(FilmMatch, TheFitValueCountsTheFilmsTagsAgainstTheCoveredSet) {
    struct Case {
        std::vector<std::string> film;
        std::vector<std::string> covered;
        int fit;
    };
    const Case cases[] = {
        {{A, B, C}, {A, C, D}, 66}, {{A, A}, {A}, 100}, {{A}, {}, 0}, {{}, {A}, 0}, {{A, B, C}, {C, B, A}, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(Star::EconomyItem::GetFitValue(Film(c.film), c.covered), c.fit);
}
