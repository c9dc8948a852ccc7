#pragma once
// The recruit board as a player meets it: the game's framework started from its own settings on
// the repository's assets (layouts, tables, art), a data folder of the test's own, the board
// hosted as the main page hosts it, and the headless UI driver on the fake clock. Each launch is
// a fresh engine on the same files, so a test can end the game and start it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/data/SecurityUtils.h"
#include "framework/pages/PageManager.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecordSave.h"
#include "game/data/RecruitUtils.h"
#include "game/earning/AdsManager.h"
#include "game/roster/TutorialManager.h"
#include "game/roster/board/StarItem.h"
#include "game/roster/board/UIChooseStarPopup.h"
#include "game/roster/board/UIRecruit.h"
#include "game/roster/board/UIRecruitPopup.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/json/Json.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiDriver.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "sdk/vesko/VeskoAdsSDKBridge.h"
#include "sdk/vesko/VeskoEventSDKBridge.h"
#include "sdk/vesko/VeskoSDK.h"
#include "tests/game/data/PlayerFixture.h"
#include "tests/game/roster/board/RecruitBoardHost.h"
#include "tests/platform/native/SimulatorDriver.h"
#include "tests/support/TempDir.h"

namespace StarTest {

using Star::RecruitUtils;
using Star::StarItem;
using Star::TutorialManager;
using Star::UIChooseStarPopup;
using Star::UIRecruit;
using Star::UIRecruitPopup;
using Star::Data::ePetSex;
using Star::Data::Pet;
using Step = Star::TutorialManager::eGuideStep;

// Position -> star id, level and sex, the way the board, the records and the file are compared.
struct Standing {
    std::int32_t id = 0, level = 0;
    ePetSex sex = ePetSex::eNull;
    bool operator==(const Standing&) const = default;
};
using Roster = std::map<std::int32_t, Standing>;

inline std::ostream& operator<<(std::ostream& out, const Standing& s) {
    return out << "{id " << s.id << ", lv " << s.level << ", sex " << static_cast<int>(s.sex) << "}";
}

class BoardTest : public testing::Test {
protected:
    ~BoardTest() override { End(); }

    // Starts the game on this device. With `ads`, the desktop simulator is the native SDK and
    // the start-up's advertisement set-up runs (videos of `videoSeconds`).
    void Launch(bool ads = false, double videoSeconds = 2) {
        End();
        rt.emplace();
        driver.emplace(*rt);
        Engine::Application::SetPersistentDataPath(DataPath().string());
        Engine::AssetDatabase::Current().SetRoot(SourceDir() / "assets");
        if (ads) {
            Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Simulator);
            std::filesystem::create_directories(DataPath());
            Engine::Files::WriteAtomic((DataPath() / "native-sdk.json").string(),
                                       R"({"videoSeconds":)" + std::to_string(videoSeconds) + R"(,"rewardGapSeconds":0.2})");
        } else {
            Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::None);
        }
        OFramework::Ossel::Initialize();
        events = std::make_shared<EventRecorder>();
        if (ads) {
            sim = Engine::NativePlatform::Current().Simulator();
            sdk = std::make_unique<Vesko::VeskoSDK>();
            OFramework::Ossel::SdkMgr()->SetAdsBridge(std::make_shared<SDKBridge::VeskoAdsSDKBridge>());
            Star::Ads::AdsManager::Instance()->LoadAds();
            Run(2.1); // a second before loading, a second of loading
        }
        OFramework::Ossel::SdkMgr()->SetEventBridge(events);
    }
    // The game ends (the quit notice saves what it keeps) and its engine goes.
    void End() {
        if (!rt) return;
        Engine::Application::NotifyQuit();
        sdk.reset();
        sim = nullptr;
        driver.reset();
        rt.reset();
    }
    // Frames of 1/60 s; with the simulator each is followed by its delivery.
    void Run(double seconds) {
        if (sim) RunFlushing(*rt, *sim, seconds);
        else rt->RunFor(seconds);
    }

    // A popup's panel grows in before its buttons stand where a tap finds them.
    void LetPopupGrowIn() { Run(0.6); }

    // The tutorial is over, for the tests that are not about it.
    void SkipTutorial() { TutorialManager::Instance()->SetTutorialStep(Step::eNextGuide); }
    void SetStep(Step step) { TutorialManager::Instance()->SetTutorialStep(step); }
    Step CurrentStep() { return TutorialManager::Instance()->GetTutorialStep(); }

    Star::Data::PlayerInfoData& Info() { return Star::Data::LocalStorage::Require().PlayerInfoData(); }
    RecruitUtils& Recruit() { return RecruitUtils::Require(); }
    std::int32_t IdOf(std::int32_t level, ePetSex sex) { return Recruit().GetCfgItem(level, sex)->id(); }

    // A star of the game's table at `pos` (saved), before or while the board is open.
    std::shared_ptr<Pet> Put(std::int32_t level, ePetSex sex, std::int32_t pos) {
        auto pet = RecruitUtils::CreatePet(*Recruit().GetCfgItem(level, sex));
        pet->SetPetPos(pos);
        Info().AddPet(pet);
        return pet;
    }
    // The level reached before (signed with `sex`), with no star of it on the board.
    void Reached(std::int32_t level, ePetSex sex = ePetSex::eMale) {
        auto pet = Put(level, sex, 11);
        Info().RemovePet(*pet);
        Star::Data::SaveRecord(Info());
    }

    // The board, hosted as the main page hosts it; runs until every saved star stands on it.
    void OpenBoard() {
        Engine::Node::Create("host")->AddComponent<RecruitBoardHost>();
        ASSERT_TRUE(rt->RunUntil([&] { return Board() && Board()->IsFilled(); }, 5)) << "the board did not open";
    }
    UIRecruit* Board() { return dynamic_cast<UIRecruit*>(OFramework::Ossel::FindPage(UIRecruit::PATH)); }
    StarItem* Place(std::int32_t i) { return Board()->Places().at(i).Get(); }
    bool TapPlace(std::int32_t i) { return driver->Tap(Place(i)->GetNode()); }
    bool TapRecruit() { return driver->Tap(*Board()->btnRecruit_tr); }

    template <class T>
    std::vector<T*> Open() {
        std::vector<T*> pages;
        for (auto* page : OFramework::Ossel::PageMgr()->OpenPages(T::PATH))
            if (auto* typed = dynamic_cast<T*>(page); typed && !typed->IsClosed()) pages.push_back(typed);
        return pages;
    }
    // The newest pick-a-star popup, once it has opened (null after a second without one).
    UIChooseStarPopup* ChoosePopup() {
        rt->RunUntil([&] { return !Open<UIChooseStarPopup>().empty(); }, 1);
        auto popups = Open<UIChooseStarPopup>();
        return popups.empty() ? nullptr : popups.back();
    }
    UIRecruitPopup* RecruitPopup() {
        rt->RunUntil([&] { return !Open<UIRecruitPopup>().empty(); }, 1);
        auto popups = Open<UIRecruitPopup>();
        return popups.empty() ? nullptr : popups.back();
    }

    std::string Text(const Engine::WeakRef<Engine::RichText>& label) { return label ? driver->Text(label->GetNode()) : "(no label)"; }

    static Standing Of(const Pet& pet) { return {pet.PetID(), pet.Level(), pet.Sex()}; }
    // What the board shows, what the records hold and what the file holds.
    Roster Shown() {
        Roster shown;
        for (const auto& place : Board()->Places())
            if (place && place->CurData()) shown[place->Index()] = Of(*place->CurData());
        return shown;
    }
    Roster Held() {
        Roster held;
        for (const auto& [pos, pet] : Info().PetsDic()) held[pos] = Of(*pet);
        return held;
    }
    // The saved roster; a position twice in the file fails the test.
    Roster Saved() {
        Roster saved;
        const Engine::Json record = StoredRecord("PlayerInfo");
        if (record.is_null()) return saved;
        for (const auto& pet : record["_petsList"]) {
            const std::int32_t pos = pet["_petPos"].get<std::int32_t>();
            EXPECT_FALSE(saved.contains(pos)) << "two stars saved at place " << pos;
            saved[pos] = {pet["_petID"].get<std::int32_t>(), pet["_level"].get<std::int32_t>(),
                          static_cast<ePetSex>(pet["_sex"].get<std::int32_t>())};
        }
        return saved;
    }
    // A record's file, decrypted with the game's own settings; null when it cannot be read.
    Engine::Json StoredRecord(const std::string& dataPath) {
        auto settings = Engine::ParseJson(ReadText(SourceDir() / "assets/resources/Ossel/Settings/DataSettings.json"));
        const std::string folder = (*settings)["dataRootPath"].get<std::string>();
        const std::string text = ReadText(DataPath() / folder / dataPath);
        if (text.empty()) return nullptr;
        auto json = Engine::ParseJson(OFramework::Data::SecurityUtils::AesDecrypt(text, (*settings)["aesCryptKey"].get<std::string>()));
        return json.value_or(nullptr);
    }
    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The board shows the records, and the file holds them too.
    void ExpectConsistent() {
        const Roster held = Held();
        EXPECT_EQ(Shown(), held) << "the board and the records differ";
        EXPECT_EQ(Saved(), held) << "the file and the records differ";
    }

    // A fresh device (an empty data folder) for the next launch: table cases start from nothing.
    void NewDevice() {
        End();
        devices.emplace_back(std::make_unique<TempDir>());
    }
    std::filesystem::path DataPath() const { return devices.back()->Path(); }

    std::vector<std::unique_ptr<TempDir>> devices = [] {
        std::vector<std::unique_ptr<TempDir>> one;
        one.push_back(std::make_unique<TempDir>());
        return one;
    }();
    Engine::LogCapture log{true};
    std::optional<Engine::FakeTimeRuntime> rt;
    std::optional<Engine::UiDriver> driver;
    std::shared_ptr<EventRecorder> events;
    Engine::NativeSdkSimulator* sim = nullptr;
    std::unique_ptr<Vesko::VeskoSDK> sdk;
};

} // namespace StarTest
