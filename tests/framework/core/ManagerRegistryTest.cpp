#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/FrameworkScope.h"
#include "framework/core/ManagerBase.h"
#include "framework/core/Ossel.h"
#include "framework/core/PlainSingleton.h"
#include "framework/core/TypeRegistry.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

using namespace OFramework;
using Engine::LogType;

namespace {

std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

class AlphaManager : public ManagerBase<AlphaManager> {
    friend class OFramework::TypeRegistry;
    AlphaManager() { Trace().push_back("new Alpha"); }

public:
    void Initialize() override { Trace().push_back("init Alpha"); }
};

class PublicManager : public ManagerBase<PublicManager> {
public:
    PublicManager() = default;
};

class FailingManager : public ManagerBase<FailingManager> {
    friend class OFramework::TypeRegistry;
    FailingManager() { throw std::runtime_error("no disk"); }
};

struct NotAManager {};

OSSEL_REGISTER_TYPE(AlphaManager, "Tests.Registry.AlphaManager");
OSSEL_REGISTER_TYPE(PublicManager, "Tests.Registry.PublicManager");
OSSEL_REGISTER_TYPE(FailingManager, "Tests.Registry.FailingManager");
OSSEL_REGISTER_TYPE(NotAManager, "Tests.Registry.NotAManager");

class Counter : public PlainSingleton<Counter> {
public:
    int value = 0;
};

} // namespace

TEST(ManagerRegistry, CreatesARegisteredManagerThatBecomesItsInstance) {
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log(true);
    Trace().clear();
    EXPECT_EQ(AlphaManager::Instance(), nullptr);
    IManager* made = Ossel::CreateManager("Tests.Registry.AlphaManager");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, AlphaManager::Instance());
    EXPECT_EQ(Trace(), std::vector<std::string>{"new Alpha"}); // construction only
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST(ManagerRegistry, FailuresAreLoggedAndAnswerNull) {
    struct Case {
        std::string typeName;
        std::string detail;
    };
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
        EXPECT_EQ(log.Lines(LogType::Error),
                  std::vector<std::string>{"Add Manager " + c.typeName + " Failed! Detaile : " + c.detail});
    }
    EXPECT_EQ(PublicManager::Instance(), nullptr);
    EXPECT_EQ(FailingManager::Instance(), nullptr);
}

TEST(ManagerRegistry, ATypeThatIsNoManagerIsSkippedSilently) {
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log(true);
    EXPECT_EQ(Ossel::CreateManager("Tests.Registry.NotAManager"), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ManagerRegistry, ManagersAndSingletonsEndWithTheEngine) {
    {
        Engine::FakeTimeRuntime rt;
        ASSERT_NE(Ossel::CreateManager("Tests.Registry.AlphaManager"), nullptr);
        Counter::Instance()->value = 5;
        EXPECT_EQ(Counter::Instance(), Counter::Instance());
    }
    EXPECT_EQ(AlphaManager::Instance(), nullptr);
    Engine::FakeTimeRuntime next;
    FrameworkScope::Current();
    EXPECT_EQ(Counter::Instance()->value, 0);
}
