/*
 * Checks how managers are made from registered type names and started from the settings asset, and
 * what the Ossel facade does when they are absent. CreateManager looks up a name, constructs the
 * type and makes it that type's Instance; failures are logged and answer null. Initialize reads
 * the settings, constructs all the listed managers and only then initialises them. The traced
 * managers write both steps to a shared list, so tests can compare the exact order. Instances
 * belong to the running engine, so each test makes its own runtime.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/cfg/CfgTable.h"
#include "framework/core/ManagerBase.h"
#include "framework/core/Ossel.h"
#include "framework/core/OsselSettings.h"
#include "framework/core/TypeRegistry.h"
#include "framework/pages/PageBase.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TempDir.h"

using namespace OFramework;
using Engine::LogType;

namespace {

// One list for all the traced types and all tests in the process, so a test has to clear it before
// it starts recording.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// Records construction and initialisation; B fails to initialise.
template <char Name>
class Traced : public ManagerBase<Traced<Name>> {
    // The constructor is private, as the registry demands of a manager, so the registry needs
    // friendship to call it.
    friend class OFramework::TypeRegistry;
    Traced() { Trace().push_back(std::string("new ") + Name); }

public:
    void Initialize() override {
        // Recorded before the throw below, so an initialisation that fails still appears in the
        // trace.
        Trace().push_back(std::string("init ") + Name);
        if (Name == 'B') throw std::runtime_error("B cannot start");
    }
};

// Its constructor is public, which the registry rejects: a manager must not be constructible from
// elsewhere.
class PublicManager : public ManagerBase<PublicManager> {
public:
    PublicManager() = default;
};

// Throws while being constructed, so it must never become an instance, and its text must reach the
// log.
class FailingManager : public ManagerBase<FailingManager> {
    friend class OFramework::TypeRegistry;
    FailingManager() { throw std::runtime_error("no disk"); }
};

// Registered under a name like the others but not derived from ManagerBase.
struct NotAManager {};

// Each type is tied to the text by which CreateManager and the settings asset refer to it.
OSSEL_REGISTER_TYPE(Traced<'A'>, "Tests.Registry.A");
OSSEL_REGISTER_TYPE(Traced<'B'>, "Tests.Registry.B");
OSSEL_REGISTER_TYPE(Traced<'R'>, "Tests.Registry.R");
OSSEL_REGISTER_TYPE(PublicManager, "Tests.Registry.PublicManager");
OSSEL_REGISTER_TYPE(FailingManager, "Tests.Registry.FailingManager");
OSSEL_REGISTER_TYPE(NotAManager, "Tests.Registry.NotAManager");

class StartupTest : public testing::Test {
protected:
    // The start-up hooks open the game's log file in the data folder.
    StartupTest() { Engine::Application::SetPersistentDataPath(data.Path().string()); }

    // Puts the settings where the framework looks for them and then sets the asset root, so that
    // the new file is seen even if an earlier lookup found nothing.
    void WriteSettings(const std::string& json) {
        auto folder = assets.Path() / "resources/Ossel/Settings";
        std::filesystem::create_directories(folder);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the root is set.
        std::ofstream(folder / "OsselSettings.json") << json;
        Engine::AssetDatabase::Current().SetRoot(assets.Path());
    }

    // Members are built in this order before the constructor body runs, so the data folder exists
    // when its path is handed to the application.
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log{true};
    StarTest::TempDir assets;
    StarTest::TempDir data;
};

} // namespace

TEST(ManagerRegistry, CreatesARegisteredManagerThatBecomesItsInstance) {
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log(true);
    // Other tests in the same process may have left entries here.
    Trace().clear();
    EXPECT_EQ(Traced<'A'>::Instance(), nullptr);
    IManager* made = Ossel::CreateManager("Tests.Registry.A");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, Traced<'A'>::Instance());
    EXPECT_EQ(Trace(), std::vector<std::string>{"new A"}); // construction only
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST(ManagerRegistry, FailuresAreLoggedAndAnswerNull) {
    struct Case {
        std::string typeName;
        std::string detail;
    };
    // In order: no name, a name nobody registered, a public constructor and a constructor that
    // throws.
    const Case cases[] = {
        {"", "Empty typeName exception"},
        {"Tests.Registry.Missing", "Manager type is null exception"},
        {"Tests.Registry.PublicManager", "Non-Public Constructor() not found! in Tests.Registry.PublicManager"},
        {"Tests.Registry.FailingManager", "no disk"},
    };
    Engine::FakeTimeRuntime rt;
    for (const auto& c : cases) {
        Engine::LogCapture log(true);
        EXPECT_EQ(Ossel::CreateManager(c.typeName), nullptr) << c.typeName;
        // Compares the complete list, so a second error line for the same failure would also be
        // noticed.
        EXPECT_EQ(log.Lines(LogType::Error),
                  std::vector<std::string>{"Add Manager " + c.typeName + " Failed! Detaile : " + c.detail});
    }
    // A manager that could not be made must not stay behind as a half-built instance.
    EXPECT_EQ(PublicManager::Instance(), nullptr);
    EXPECT_EQ(FailingManager::Instance(), nullptr);
}

TEST(ManagerRegistry, ATypeThatIsNoManagerIsSkippedSilently) {
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log(true);
    // The name is known but the type is no manager; the answer is null as for a failure, yet
    // nothing is logged.
    EXPECT_EQ(Ossel::CreateManager("Tests.Registry.NotAManager"), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ManagerRegistry, ManagersEndWithTheEngine) {
    {
        Engine::FakeTimeRuntime rt;
        // The manager is made inside the inner scope; when the runtime there ends, its Instance
        // must be null again.
        ASSERT_NE(Ossel::CreateManager("Tests.Registry.A"), nullptr);
    }
    EXPECT_EQ(Traced<'A'>::Instance(), nullptr);
}


TEST_F(StartupTest, ConstructsEveryManagerBeforeInitialisingThemInOrder) {
    // One name is unknown and B fails to initialise, to show that neither stops the rest.
    WriteSettings(R"({"resManager": "Tests.Registry.R",
                      "otherManagers": ["Tests.Registry.A", "Tests.Registry.Nowhere", "Tests.Registry.B"]})");
    Trace().clear();
    EXPECT_FALSE(Ossel::IsInitilized());
    rt.RunStartupHooks();

    // The resource manager R comes last although the asset names it first. All "new" entries
    // precede the first "init", so a manager can find the others while it initialises. R still
    // starts after B has failed.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"new A", "new B", "new R", "init A", "init B", "init R"}));
    EXPECT_EQ(log.Lines(LogType::Error),
              (std::vector<std::string>{
                  "Add Manager Tests.Registry.Nowhere Failed! Detaile : Manager type is null exception",
                  "Tests.Registry.B Initialize error : B cannot start"}));
    EXPECT_TRUE(Ossel::IsInitilized());
    EXPECT_NE(Traced<'R'>::Instance(), nullptr);

    Trace().clear();
    Ossel::Initialize(); // a second call does nothing
    EXPECT_TRUE(Trace().empty());
}

TEST_F(StartupTest, SettingsAreCachedAndAMissingAssetIsLogged) {
    // The folder is empty at this point, so there is no settings asset to find.
    Engine::AssetDatabase::Current().SetRoot(assets.Path());
    EXPECT_EQ(Ossel::Settings(), nullptr);
    Ossel::Initialize();
    EXPECT_TRUE(Ossel::IsInitilized()); // also when nothing could start
    // The direct Settings call and Initialize together leave just this one line.
    EXPECT_EQ(log.Lines(LogType::Error),
              std::vector<std::string>{"Ossel settings asset Ossel/Settings/OsselSettings is missing: no managers were created"});

    // The asset appears only now, and the next request finds it: a missing asset is not
    // remembered. The text given for hotFix is no bool, so that field keeps false while the rest
    // is read.
    WriteSettings(R"({"otherManagers": ["Tests.Registry.A"], "hotFix": "not a bool"})");
    auto settings = Ossel::Settings();
    ASSERT_NE(settings, nullptr);
    // The same pointer again means that the asset was not read a second time.
    EXPECT_EQ(Ossel::Settings(), settings);
    EXPECT_EQ(settings->resManager, "Ossel.Res.ResManager"); // the default of a new asset
    EXPECT_EQ(settings->otherManagers, std::vector<std::string>{"Tests.Registry.A"});
    EXPECT_FALSE(settings->hotFix);
    EXPECT_EQ(settings->SettingsName(), "主要设置");
    EXPECT_EQ(settings->PriotyInWindow(), -1);
    EXPECT_FALSE(settings->IsFade());
}

TEST_F(StartupTest, AnUnreadableSettingsAssetIsLoggedAndReadsAsMissing) {
    // Valid JSON, but a list at the top instead of an object.
    WriteSettings(R"(["not", "an", "object"])");
    EXPECT_EQ(Ossel::GetSettings<OsselSettings>(), nullptr);
    ASSERT_EQ(log.Lines(LogType::Error).size(), 1u);
    // Only the start of the line is compared, since the rest is the reader's own reason.
    EXPECT_EQ(log.Lines(LogType::Error)[0].rfind("Settings asset Ossel/Settings/OsselSettings is not readable: ", 0), 0u);
}

TEST(ShippedSettings, NameTheGameManagersInStartOrder) {
    Engine::FakeTimeRuntime rt;
    // Reads the assets in the source tree instead of a temporary folder, so a change to the
    // shipped settings must be matched here.
    Engine::AssetDatabase::Current().SetRoot(StarTest::SourceDir() / "assets");
    auto settings = Ossel::Settings();
    ASSERT_NE(settings, nullptr);
    // The order matters as well as the names, because managers are constructed and initialised in
    // this order, with resManager after them.
    EXPECT_EQ(settings->otherManagers,
              (std::vector<std::string>{"OFramework.Event.EventManager", "OFramework.Timers.TimerManager",
                                        "OFramework.Page.PageManager", "OFramework.Cfg.CfgManager",
                                        "OFramework.Audio.AudioManager", "OFramework.Res.NetResManager",
                                        "OFramework.SdkBridge.SdkBridgeManager", "Star.Data.LocalStorage",
                                        "Star.RecruitUtils"}));
    EXPECT_EQ(settings->resManager, "OFramework.Res.AAResManager");
}

namespace {

// Serves as row and as companion row at once; it exists only so that GetCfg has a table type to be
// called with.
class NoRow : public Cfg::EERowData {
public:
    void ChangeLocalProperties(const NoRow&) {}
};
class NoCfg : public Cfg::CfgTable<NoRow, Cfg::LocalTable<NoRow>> {
public:
    static constexpr std::string_view kClassName = "NoCfg";
    static constexpr std::string_view kFullName = "Tests.Registry.NoCfg";
};

} // namespace

// Every call of a family whose manager was never made fails at once, also those that answer a
// task: the caller sees the missing manager, not a task that fails later.
TEST(FacadeWithoutManagers, EachFamilyFailsAtOnce) {
    Engine::FakeTimeRuntime rt;
    // The accessors themselves answer null without throwing; only the calls that need a manager
    // throw.
    EXPECT_EQ(Ossel::PageMgr(), nullptr);
    EXPECT_EQ(Ossel::AudioMgr(), nullptr);
    EXPECT_EQ(Ossel::CfgMgr(), nullptr);
    EXPECT_EQ(Ossel::ResMgr(), nullptr);
    EXPECT_EQ(Ossel::NetResMgr(), nullptr);
    // The results of the asynchronous calls are kept but never awaited, so an exception stored in
    // a task would go unnoticed here and the check would fail. The throw has to come from the call
    // itself.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"OpenPageAsync", [] { auto open = Ossel::OpenPageAsync<Page::PageBase>("Popup/A"); }},
        {"OpenChildPageAsync", [] { auto open = Ossel::OpenChildPageAsync("Popup/A", nullptr, 1); }},
        {"OpenPageAsyncForget", [] { Ossel::OpenPageAsyncForget("Popup/A"); }},
        {"OpenPageSync", [] { Ossel::OpenPageSync("Popup/A"); }},
        {"FindPage", [] { Ossel::FindPage("Popup/A"); }},
        {"GetCanvas", [] { Ossel::GetCanvas(Page::E_PageLayer::Top); }},
        {"UICamera", [] { Ossel::UICamera(); }},
        {"PlayMusic", [] { Ossel::PlayMusic("Common/Audio/bgm"); }},
        {"PlaySound", [] { Ossel::PlaySound("Common/Audio/click"); }},
        {"GetCfg", [] { Ossel::GetCfg<NoCfg>(); }},
        {"Language", [] { Ossel::Language(); }},
        {"LoadSync", [] { Ossel::LoadSync<Engine::TextAsset>("Ossel/Settings/OsselSettings"); }},
        {"LoadAsync", [] { auto load = Ossel::LoadAsync<Engine::TextAsset>("Common/A"); }},
        {"LoadAllAsync", [] { auto load = Ossel::LoadAllAsync({"Common/A"}); }},
        {"LoadSceneAsync", [] { auto load = Ossel::LoadSceneAsync("Game/Game"); }},
        {"Release", [] { Ossel::Release("Common/A"); }},
        {"DelayTask", [] { auto wait = Ossel::DelayTask(1); }},
        {"WaitForEventPublish", [] { auto wait = Ossel::WaitForEventPublish("key"); }},
    };
    for (const auto& [name, call] : calls) EXPECT_THROW(call(), NullReferenceException) << name;
}
