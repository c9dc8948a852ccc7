// The film tab on its own layout, driven as a player taps it: the films on offer, the star
// chooser, starting with free and video-unlocked shootings, the ten-minute shooting on the
// game's clock across restarts, early completion through the simulator's interstitial, the
// payout, one-key shooting and the first-day counting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/earning/economy/EconomyItem.h"
#include "game/earning/economy/StarChooser2Item.h"
#include "game/earning/economy/UIEconomy.h"
#include "game/earning/economy/UIStarChooser2.h"
#include "game/roster/ToolsExts.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/RecyclingView.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "tests/game/earning/FilmCast.h"

using Engine::BigInteger;
using Star::UIEconomy;
using Star::UIStarChooser2;
using namespace StarTest;

namespace {

constexpr double kShootSeconds = 600;

class FilmTab : public testing::Test {
protected:
    FilmTab() { NewPhone(); }

    // A phone with the small cast and films; `signed` stars are signed at the first launch.
    void NewPhone(std::vector<int> stars = kCastIds) {
        rig = std::make_unique<EarningRig>(R"({"videoSeconds":1,"interstitialSeconds":1})");
        rig->SetTable("OriginalAttribute", StarTable(Cast()));
        rig->SetTable("EconomyCfg", FilmRows());
        signed_ = std::move(stars);
        first_ = true;
    }
    // Launches (the first time signing the stars) and opens the tab; films are drawn from the
    // first table row on, so a new tab offers 101 and 102.
    UIEconomy* OpenTab(std::int64_t utcMs = kMarch10Morning) {
        rig->Launch(utcMs);
        if (first_) rig->Sign(signed_);
        first_ = false;
        Engine::Random::SetSource([] { return 0.0; });
        return page = rig->Open<UIEconomy>(UIEconomy::PATH);
    }

    // Scrolls the list so that the row's top is at the list's top.
    void ScrollTo(int index) {
        auto* list = page->GetNode().Find("listView_tr")->GetComponent<Engine::RecyclingListView>();
        list->GetScrollRect()->content->SetAnchoredPosition({0, index * UIEconomy::kItemHeight});
        rig->Run(0.05);
    }
    Engine::Node* Row(int index) {
        return page->GetNode().Find("listView_tr")->GetComponent<Engine::RecyclingListView>()->GetShownItemByIndex(index);
    }
    Engine::Node* At(int row, const std::string& path) { return Row(row) ? Row(row)->Find("EconomyItemContent/" + path) : nullptr; }
    std::string Text(int row, const std::string& path) { return rig->driver->Text(*At(row, path)); }
    bool Visible(int row, const std::string& path) { return rig->driver->IsVisible(*At(row, path)); }
    std::vector<int> Films() {
        std::vector<int> ids;
        for (const auto& film : page->FilmList()) ids.push_back(film->id());
        return ids;
    }
    std::vector<int> Shooting() {
        std::vector<int> ids;
        if (const auto& shoots = rig->Economy().ShootInfos())
            for (const auto& shoot : *shoots) ids.push_back(shoot.FilmId());
        return ids;
    }
    // The stars of a film's slots (0 for an empty slot).
    std::vector<int> Slots(int filmId) { return Star::ToolsExts::Ids(*page->GetItemPetArr(filmId)); }
    // Puts stars into a film's slots as the chooser would.
    void SetSlots(int filmId, const std::vector<int>& ids) {
        auto slots = page->GetItemPetArr(filmId);
        for (size_t i = 0; i < slots->size(); ++i) (*slots)[i] = i < ids.size() ? Star::ToolsExts::FindPetFormUnlockById(ids[i]) : nullptr;
        page->OnPageSwitch(true);
    }
    int Left() { return rig->Economy().DayCountRc().Value(); }
    bool AdOnScreen(Engine::NativeAdFormat format) {
        const auto& overlay = rig->sim->Screen().Value().overlay;
        return overlay && overlay->format == format;
    }
    float Bar(int row) { return At(row, "UI2/SliderShooting_tr")->GetComponent<Engine::Slider>()->Value(); }

    std::unique_ptr<EarningRig> rig;
    UIEconomy* page = nullptr;
    std::vector<int> signed_;
    bool first_ = true;
};

} // namespace

TEST_F(FilmTab, OffersTwoFilmsWithTheirTagsAndTheDaysCount) {
    OpenTab();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Films(), (std::vector<int>{101, 102}));
    EXPECT_FLOAT_EQ(Row(0)->Size().y, UIEconomy::kItemHeight);
    ScrollTo(1);
    EXPECT_EQ(Text(1, "Title_txtpro"), "电影102");
    EXPECT_EQ(Text(1, "UI1/FilmContent_txtpro"), "剧情102");
    EXPECT_TRUE(Visible(1, "UI1"));
    EXPECT_FALSE(Visible(1, "UI2"));
    // Two tags shown, unmatched; the other three places hidden.
    EXPECT_EQ(Text(1, "UI1/FilmProperties_label/Properties2_img/Properties2_txtpro"), D);
    EXPECT_EQ(At(1, "UI1/FilmProperties_label/Properties2_img/Properties2_txtpro")->GetComponent<Engine::RichText>()->GetColor(),
              Star::kFilmTagColors[1]);
    EXPECT_FALSE(Visible(1, "UI1/FilmProperties_label/Properties3_img"));
    EXPECT_EQ(Text(1, "UI1/FitProgress_txtpro"), "0%");
    EXPECT_EQ(Text(1, "UI1/Image/RemainingCount_txtpro"), "10");
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(Visible(1, "UI1/Star" + std::to_string(k) + "_img"));
        EXPECT_FALSE(Visible(1, "UI1/Star" + std::to_string(k) + "_se_img"));
    }
    EXPECT_FLOAT_EQ(Row(1)->Size().y, UIEconomy::kLastItemHeight);
    // The count follows the record live.
    rig->Economy().DayCountRc() = 7;
    EXPECT_EQ(Text(1, "UI1/Image/RemainingCount_txtpro"), "7");
}

// The one-key button floats below the list, not over its rows: at rest the list shows the first
// film's whole card and nothing of the next row around the button.
TEST_F(FilmTab, TheListShowsOneWholeCardAndEndsAboveTheOneKeyButton) {
    OpenTab();
    rig->driver->ScreenCenter(page->GetNode()); // lays the page out
    const Engine::Rect list = page->GetNode().Find("listView_tr")->WorldBounds();
    const Engine::Rect button = page->GetNode().Find("BtnOneKey_tr")->WorldBounds();
    const Engine::Rect card = Row(0)->Find("EconomyItemContent")->WorldBounds();
    const Engine::Node* next = Row(1);
    auto apart = [](const Engine::Rect& a, const Engine::Rect& b) { return a.yMax() <= b.yMin() || b.yMax() <= a.yMin(); };
    EXPECT_TRUE(apart(list, button)) << "list " << list.yMin() << ".." << list.yMax() << ", button " << button.yMin() << ".." << button.yMax();
    EXPECT_GE(card.yMin(), list.yMin());
    EXPECT_LE(card.yMax(), list.yMax());
    EXPECT_TRUE(!next || apart(list, next->WorldBounds())) << "the next row starts at " << next->WorldBounds().yMax();
}

TEST_F(FilmTab, TheChooserOffersTheFreeStarsAndFillsTheTappedSlot) {
    OpenTab();
    auto chooser = [&]() -> UIStarChooser2* {
        auto pages = rig->OpenPages(UIStarChooser2::PATH);
        return pages.empty() ? nullptr : static_cast<UIStarChooser2*>(pages.front());
    };
    auto cell = [&](int index) {
        return chooser()->GetNode().Find("Content/gridview_tr")->GetComponent<Engine::RecyclingGridView>()->GetShownItemByIndex(index);
    };
    ScrollTo(1);
    ASSERT_TRUE(rig->Tap(At(1, "UI1/Star2_img")));
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(Star::ToolsExts::Ids(chooser()->Pets()), kCastIds);
    // Star 50 brings C, which film 102 needs: gold; star 10's A and B are not needed.
    EXPECT_EQ(rig->driver->Text(*cell(4)->Find("StarTag1_img/StarTag1_txtpro")), C);
    EXPECT_EQ(cell(4)->Find("StarTag1_img/StarTag1_txtpro")->GetComponent<Engine::RichText>()->GetColor(), Star::kFilmTagColors[0]);
    EXPECT_EQ(cell(0)->Find("StarTag2_img/StarTag2_txtpro")->GetComponent<Engine::RichText>()->GetColor(), Star::kFilmTagColors[1]);
    EXPECT_FALSE(rig->driver->IsVisible(*cell(0)->Find("StarTag3_img")));
    ASSERT_TRUE(rig->Tap(cell(4)));
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(Slots(102), (std::vector<int>{0, 50, 0, 0}));
    EXPECT_TRUE(Visible(1, "UI1/Star2_se_img"));
    EXPECT_FALSE(Visible(1, "UI1/Star2_img"));
    EXPECT_EQ(Text(1, "UI1/FitProgress_txtpro"), "50%");
    EXPECT_EQ(At(1, "UI1/FilmProperties_label/Properties1_img/Properties1_txtpro")->GetComponent<Engine::RichText>()->GetColor(),
              Star::kFilmTagColors[0]);

    // A star in any film's slots is not offered again; the close button chooses nothing.
    ScrollTo(0);
    ASSERT_TRUE(rig->Tap(At(0, "UI1/Star1_img")));
    EXPECT_EQ(Star::ToolsExts::Ids(chooser()->Pets()), (std::vector<int>{10, 20, 30, 40, 60, 70, 80}));
    ASSERT_TRUE(rig->Tap(chooser()->GetNode().Find("Content/BtnClose_tr")));
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(Slots(101), (std::vector<int>{0, 0, 0, 0}));

    // Tapping a slotted star takes it out.
    ScrollTo(1);
    ASSERT_TRUE(rig->Tap(At(1, "UI1/Star2_se_img")));
    EXPECT_EQ(Slots(102), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(Visible(1, "UI1/Star2_img"));
}

TEST_F(FilmTab, AFilmStartsOnlyWithFourStarsCoveringEveryTag) {
    OpenTab();
    ScrollTo(1);
    struct Case {
        const char* name;
        std::vector<int> slots;
        bool starts;
    };
    const Case cases[] = {
        {"no tag covered", {10, 20, 30, 40}, false},
        {"one of two tags", {50, 20, 30, 40}, false},
        {"both tags, a slot empty", {50, 60, 30}, false},
        {"four stars, both tags", {50, 60, 30, 40}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSlots(102, c.slots);
        ASSERT_TRUE(rig->Tap(At(1, "UI1/BtnStart_tr")));
        EXPECT_EQ(Shooting(), c.starts ? std::vector<int>{102} : std::vector<int>{});
        if (!c.starts) {
            EXPECT_EQ(rig->Toasts().back(), "不满足拍摄条件");
        }
    }
    EXPECT_EQ(Left(), 9);
    EXPECT_TRUE(Visible(1, "UI2"));
    EXPECT_FALSE(Visible(1, "UI1"));
    // A shooting is saved with its stars in slot order.
    EXPECT_EQ(rig->Economy().FindShootInfo(102)->PetIds(), (std::vector<int>{50, 60, 30, 40}));
}

TEST_F(FilmTab, TheSixthShootingOfADayNeedsAVideoAndTheEleventhIsRefused) {
    struct Case {
        const char* name;
        int left;
        std::optional<Engine::NativeShowOutcome> video; // none: no video is shown
        bool starts;
        const char* toast;
    };
    const Case cases[] = {
        {"six left: free", 6, std::nullopt, true, nullptr},
        {"five left: after a video", 5, Engine::NativeShowOutcome::Reward, true, nullptr},
        {"five left, the video skipped", 5, Engine::NativeShowOutcome::Skip, false, "广告正在准备中..."},
        {"none left", 0, std::nullopt, false, "今日拍摄次数已经用完"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewPhone();
        OpenTab();
        rig->Economy().DayCountRc() = c.left;
        SetSlots(101, {10, 20, 30, 40});
        if (c.video) rig->sim->SetNextShowOutcome(*c.video);
        ASSERT_TRUE(rig->driver->Tap(*At(0, "UI1/BtnStart_tr")));
        EXPECT_EQ(AdOnScreen(Engine::NativeAdFormat::RewardedVideo), c.video.has_value());
        rig->Run(5);
        EXPECT_EQ(Shooting(), c.starts ? std::vector<int>{101} : std::vector<int>{});
        EXPECT_EQ(Left(), c.starts ? c.left - 1 : c.left);
        if (c.toast) {
            EXPECT_EQ(rig->Toasts(), std::vector<std::string>{c.toast});
        }
        // What the record holds after a restart.
        page = OpenTab();
        EXPECT_EQ(Shooting(), c.starts ? std::vector<int>{101} : std::vector<int>{});
        EXPECT_EQ(Left(), c.starts ? c.left - 1 : c.left);
    }
}

TEST_F(FilmTab, AShootingFollowsTheGameClockAndSurvivesRestarts) {
    OpenTab();
    SetSlots(101, {10, 20, 30, 40});
    page->StartShoot(0);
    ASSERT_EQ(Shooting(), std::vector<int>{101});
    rig->Run(1.02);
    EXPECT_EQ(Text(0, "UI2/SliderShooting_tr/ShootTime_txtpro"), "9分58秒");
    EXPECT_TRUE(Visible(0, "UI2/BtnComplete_tr/icon_tr"));
    EXPECT_TRUE(Visible(0, "UI2/BtnComplete_tr/Complete_tr"));
    EXPECT_FALSE(Visible(0, "UI2/BtnComplete_tr/Complete2_tr"));
    EXPECT_TRUE(Visible(0, "UI2/ShootDescribe_txtpro"));
    // Five minutes in: the bar is half full (the texts change once a second).
    rig->Run(299);
    EXPECT_NEAR(Bar(0), 0.5, 0.005);
    EXPECT_THAT(Text(0, "UI2/SliderShooting_tr/ShootTime_txtpro"), testing::AnyOf("5分0秒", "4分59秒"));
    // Setting the phone's clock forward finishes nothing: the film shoots on the server's time.
    rig->runtime->Fake().SetUtcNow(Engine::DateTime::UtcNow().ToUnixMilliseconds() + 3600 * 1000);
    rig->Run(1.5);
    EXPECT_TRUE(Visible(0, "UI2/BtnComplete_tr/icon_tr"));
    EXPECT_NEAR(Bar(0), 0.5, 0.005);

    // A restart two minutes later: still shooting, from the same start.
    const auto started = static_cast<std::int64_t>(rig->Economy().FindShootInfo(101)->Time());
    OpenTab(started + 7 * 60 * 1000);
    EXPECT_EQ(Films(), (std::vector<int>{101, 102}));
    EXPECT_EQ(Slots(101), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_TRUE(Visible(0, "UI2"));
    EXPECT_NEAR(Bar(0), 0.7, 0.005);
    EXPECT_THAT(Text(0, "UI2/SliderShooting_tr/ShootTime_txtpro"), testing::AnyOf("2分58秒", "2分57秒"));
    rig->Run(181);
    EXPECT_TRUE(Visible(0, "UI2/BtnComplete_tr/Complete2_tr"));
    EXPECT_FALSE(Visible(0, "UI2/BtnComplete_tr/icon_tr"));
    EXPECT_FALSE(Visible(0, "UI2/ShootDescribe_txtpro"));
    EXPECT_FLOAT_EQ(Bar(0), 1);
    EXPECT_EQ(Text(0, "UI2/SliderShooting_tr/ShootTime_txtpro"), "");

    // Finished while the game was closed: complete at once.
    OpenTab(started + 3 * 3600 * 1000);
    EXPECT_TRUE(Visible(0, "UI2/BtnComplete_tr/Complete2_tr"));
}

TEST_F(FilmTab, CompletingPaysNineThousandSecondsOfTheTableIncomeOfEveryUnlockedStar) {
    // 10 pays 2 every 10 s, 20 pays 5 every second: trunc((0.2 + 5.0) x 9000).
    NewPhone({10, 20});
    OpenTab();
    EXPECT_EQ(UIEconomy::GetFilmReward(), BigInteger(46800));
    rig->Economy().AddShoot(Star::Data::ShootInfo::CreateShoot(103, {10, 20, 0, 0}), true);
    const auto started = static_cast<std::int64_t>(rig->Economy().FindShootInfo(103)->Time());
    OpenTab(started + kShootSeconds * 1000);
    EXPECT_EQ(Films(), (std::vector<int>{103, 101}));
    rig->Info().Money() = BigInteger(1000);
    ASSERT_TRUE(rig->Tap(At(0, "UI2/BtnComplete_tr")));
    EXPECT_FALSE(AdOnScreen(Engine::NativeAdFormat::Interstitial));
    EXPECT_EQ(rig->Info().Money().Value(), BigInteger(1000 + 46800));
    // The congratulation popup shows the payout.
    auto congrats = rig->OpenPages("Popup/UICongratsPopup");
    ASSERT_EQ(congrats.size(), 1u);
    EXPECT_EQ(rig->driver->Text(*congrats.front()->GetNode().Find("content_tr/num_txtpro")), "4.68万");
    EXPECT_EQ(Shooting(), std::vector<int>{});
    EXPECT_EQ(rig->Economy().TotalCount(), 1);
    // The film leaves the offer; a random one takes the free place.
    EXPECT_EQ(Films(), (std::vector<int>{101, 102}));
    ScrollTo(1);
    EXPECT_TRUE(Visible(1, "UI1"));
    EXPECT_EQ(Slots(103), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(FilmTab, AShootingFilmCompletesEarlyOnlyAfterTheInterstitial) {
    struct Case {
        const char* name;
        Engine::NativeShowOutcome outcome;
        bool completes;
    };
    for (const Case c : {Case{"watched", Engine::NativeShowOutcome::Reward, true}, Case{"failed", Engine::NativeShowOutcome::Error, false}}) {
        SCOPED_TRACE(c.name);
        NewPhone();
        OpenTab();
        SetSlots(101, {10, 20, 30, 40});
        page->StartShoot(0);
        rig->Run(1);
        rig->sim->SetNextShowOutcome(c.outcome);
        ASSERT_TRUE(rig->driver->Tap(*At(0, "UI2/BtnComplete_tr")));
        EXPECT_TRUE(AdOnScreen(Engine::NativeAdFormat::Interstitial));
        rig->Run(3);
        EXPECT_EQ(Shooting(), c.completes ? std::vector<int>{} : std::vector<int>{101});
        EXPECT_EQ(rig->Economy().TotalCount(), c.completes ? 1 : 0);
        EXPECT_EQ(rig->Info().Money().Value(), c.completes ? UIEconomy::GetFilmReward() : BigInteger(0));
    }
}

TEST_F(FilmTab, ASavedShootingOfAFilmTheTableLostKeepsItsPlaceUnseen) {
    OpenTab();
    rig->Economy().AddShoot(Star::Data::ShootInfo::CreateShoot(999, {70, 80, 0, 0}), true);
    rig->Economy().AddShoot(Star::Data::ShootInfo::CreateShoot(103, {10, 20, 30, 77}), true);
    OpenTab();
    EXPECT_EQ(Films(), (std::vector<int>{103, 101}));
    // A star that is no longer unlocked leaves its slot empty.
    EXPECT_EQ(Slots(103), (std::vector<int>{10, 20, 30, 0}));
    page->CompleteFilm(0);
    EXPECT_EQ(Shooting(), std::vector<int>{999});
    OpenTab();
    EXPECT_EQ(Shooting(), std::vector<int>{999});
    EXPECT_EQ(Films(), (std::vector<int>{101, 102}));
}

TEST_F(FilmTab, OneKeyMatchesAndStartsEveryIdleFilmTheCountAllows) {
    struct Case {
        const char* name;
        std::vector<int> stars;
        int left;
        std::optional<Engine::NativeShowOutcome> video;
        std::vector<int> shooting;
        int leftAfter;
        std::vector<std::string> toasts;
        std::vector<int> slots101;
    };
    const Case cases[] = {
        {"ten left: both films, free", kCastIds, 10, std::nullopt, {101, 102}, 8, {}, {10, 20, 30, 40}},
        {"seven left: both, free", kCastIds, 7, std::nullopt, {101, 102}, 5, {}, {10, 20, 30, 40}},
        {"six left: one film, free", kCastIds, 6, std::nullopt, {101}, 5, {}, {10, 20, 30, 40}},
        {"five left: one film after a video", kCastIds, 5, Engine::NativeShowOutcome::Reward, {101}, 4, {}, {10, 20, 30, 40}},
        // The matched stars stay in the slots when the video fails.
        {"five left, the video skipped", kCastIds, 5, Engine::NativeShowOutcome::Skip, {}, 5,
         {"广告正在准备中...", "没有匹配上合适的艺人"}, {10, 20, 30, 40}},
        {"three stars", {10, 20, 30}, 10, std::nullopt, {}, 10, {"没有匹配上合适的艺人"}, {0, 0, 0, 0}},
        {"none left", kCastIds, 0, std::nullopt, {}, 0, {"今日拍摄次数已经用完"}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewPhone(c.stars);
        OpenTab();
        rig->Economy().DayCountRc() = c.left;
        if (c.video) rig->sim->SetNextShowOutcome(*c.video);
        ASSERT_TRUE(rig->driver->Tap(*page->GetNode().Find("BtnOneKey_tr")));
        EXPECT_EQ(AdOnScreen(Engine::NativeAdFormat::RewardedVideo), c.video.has_value());
        rig->Run(5);
        EXPECT_EQ(Shooting(), c.shooting);
        EXPECT_EQ(Left(), c.leftAfter);
        EXPECT_EQ(rig->Toasts(), c.toasts);
        EXPECT_EQ(Slots(101), c.slots101);
        if (c.shooting.size() == 2) {
            EXPECT_EQ(rig->Economy().FindShootInfo(102)->PetIds(), (std::vector<int>{50, 60, 70, 80}));
        }
        // What the row shows: the film shooting, or the stars left in its slots.
        EXPECT_EQ(c.slots101 != std::vector<int>({0, 0, 0, 0}), Visible(0, c.shooting.empty() ? "UI1/Star1_se_img" : "UI2"));
    }
}

TEST_F(FilmTab, OneKeyClearsManualPicksAndLeavesShootingStarsOut) {
    OpenTab();
    // Film 101 shoots with 50, 60, 70, 80; the idle film 102 has a manual pick.
    SetSlots(101, {50, 60, 70, 80});
    page->StartShoot(0);
    SetSlots(102, {10});
    ASSERT_TRUE(rig->Tap(page->GetNode().Find("BtnOneKey_tr")));
    // 102 needs C and D, which only the shooting stars have.
    EXPECT_EQ(Shooting(), std::vector<int>{101});
    EXPECT_EQ(Slots(102), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(rig->Toasts(), std::vector<std::string>{"没有匹配上合适的艺人"});
}

TEST_F(FilmTab, FilmsOfTheFirstDayAreCountedAtOneFiveAndTen) {
    for (bool firstDay : {true, false}) {
        SCOPED_TRACE(firstDay);
        NewPhone();
        OpenTab();
        rig->SetFirstDay(firstDay);
        for (int i = 0; i < 10; ++i) {
            SetSlots(page->FilmList()[0]->id(), {10, 20, 30, 80});
            page->StartShoot(0);
            rig->Run(2.5); // the video of the sixth shooting on
            ASSERT_EQ(Shooting().size(), 1u) << i;
            page->CompleteFilm(0);
        }
        EXPECT_EQ(Left(), 0);
        EXPECT_EQ(rig->Info().totalEconomyCount, firstDay ? 10 : 0);
        const std::vector<std::string> expected = {"cus_fd_movie_time_1", "cus_fd_movie_time_5", "cud_fd_movie_time_10"};
        EXPECT_EQ(rig->FirstDayEvents(), firstDay ? expected : std::vector<std::string>());
        // Counted on disk as it goes.
        OpenTab();
        EXPECT_EQ(rig->Info().totalEconomyCount, firstDay ? 10 : 0);
    }
}
