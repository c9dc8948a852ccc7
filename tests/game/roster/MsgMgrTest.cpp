/*
 * Checks the message hub's handler lists: the order of delivery, who stops a message, changes made
 * while a send runs, and handlers that die while still registered. Each test registers handlers
 * with the hub from MsgMgr::Instance(), sends a message and compares a shared log of names, which
 * shows both who was called and in what order. No test empties the hub's lists at its end; the
 * handlers left in them simply go out of scope.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "game/data/Pet.h"
#include "game/roster/MsgMgr.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"

using Star::eMsg;
using Star::IMsg;
using Star::MsgMgr;

namespace {

using Log = std::vector<std::string>;

// A handler that notes what reaches it and answers `consume`; `onMsg` runs inside the send.
struct Handler : IMsg {
    Handler(std::string name, Log& log, bool consume = false) : name(std::move(name)), log(&log), consume(consume) {}
    bool HandleMsg(eMsg, const std::any&) override {
        log->push_back(name);
        // Runs after the name is logged and before the answer, so it can change the hub's lists in
        // the middle of a send. It must not destroy its own handler, because consume is read
        // afterwards.
        if (onMsg) onMsg();
        return consume;
    }
    std::string name;
    Log* log;
    bool consume;
    std::function<void()> onMsg;
};

// A page that handles messages, as the main page and the recruit tab do.
class PageHandler : public Engine::Component, public IMsg {
public:
    bool HandleMsg(eMsg, const std::any& extra) override {
        // The pointer form of any_cast gives null for an empty or different payload instead of
        // throwing, so such a message counts in received but adds nothing to picked.
        if (const auto* data = std::any_cast<Star::Data::CombineData>(&extra)) picked.push_back(data->_level);
        ++received;
        return true;
    }
    int received = 0;
    std::vector<int> picked;
};

class MsgMgrTest : public testing::Test {
protected:
    // Declared before hub, so the runtime exists when Instance() is called: members are
    // initialised in the order of their declaration.
    Engine::FakeTimeRuntime runtime;
    MsgMgr& hub = *MsgMgr::Instance();
    Log log;
};

} // namespace

TEST_F(MsgMgrTest, AMessageGoesToItsHandlersInOrderUntilOneConsumesIt) {
    Handler first("first", log), consumer("consumer", log, true), last("last", log);
    for (IMsg* h : std::vector<IMsg*>{&first, &consumer, &last, &first, nullptr}) hub.Regist(eMsg::eFreshPets, h);
    hub.Regist(eMsg::eFreshTutorial, &last);

    hub.SendMsg(eMsg::eFreshPets);
    EXPECT_EQ(log, (Log{"first", "consumer"})) << "one entry for a handler registered twice; none after the consumer";

    log.clear();
    // With the consumer out of the way the whole list is walked. A second entry for first would
    // now show up as "first", "last", "first"; in the send above the consumer would have hidden
    // it.
    hub.UnRegist(eMsg::eFreshPets, &consumer);
    hub.UnRegist(eMsg::eFreshPets, nullptr);
    hub.UnRegist(eMsg::ePopPetSelectUI, &first); // a message without a list
    hub.SendMsg(eMsg::eFreshPets);
    EXPECT_EQ(log, (Log{"first", "last"}));

    log.clear();
    hub.SendMsg(eMsg::ePopPetSelectUI, Star::Data::CombineData{3, 5}); // no handlers: dropped
    EXPECT_TRUE(log.empty());
}

TEST_F(MsgMgrTest, HandlersThatRegisterOrUnregisterDuringASendDoNotDisturbIt) {
    Handler first("first", log), second("second", log), third("third", log), late("late", log);
    first.onMsg = [&] {
        hub.UnRegist(eMsg::eFreshTutorial, &first);
        hub.Regist(eMsg::eFreshTutorial, &late);
    };
    second.onMsg = [&] { hub.UnRegist(eMsg::eFreshTutorial, &third); };
    for (IMsg* h : std::vector<IMsg*>{&first, &second, &third}) hub.Regist(eMsg::eFreshTutorial, h);

    hub.SendMsg(eMsg::eFreshTutorial);
    // By now the list itself holds second and late. third was still called although second had
    // just removed it, and late was not called although first had just added it; both changes
    // count from the next send.
    EXPECT_EQ(log, (Log{"first", "second", "third"})) << "the send walks the list as it was";

    log.clear();
    hub.SendMsg(eMsg::eFreshTutorial);
    EXPECT_EQ(log, (Log{"second", "late"}));
}

TEST_F(MsgMgrTest, HandlersThatAreGoneAreSkippedAndDropped) {
    auto gone = std::make_unique<Handler>("gone", log);
    Handler stays("stays", log);
    hub.Regist(eMsg::eFreshPets, gone.get());
    hub.Regist(eMsg::eFreshPets, &stays);
    gone.reset();
    hub.SendMsg(eMsg::eFreshPets);
    EXPECT_EQ(log, (Log{"stays"}));
    EXPECT_EQ(hub.Handlers(eMsg::eFreshPets), (std::vector<IMsg*>{&stays}));

    // A handler destroyed by an earlier handler of the same send is not called.
    log.clear();
    auto victim = std::make_unique<Handler>("victim", log);
    Handler killer("killer", log);
    // The victim is alive when the send starts and dead when its turn comes, so the hub has to
    // check each handler right before calling it, not once for the whole list.
    killer.onMsg = [&] { victim.reset(); };
    hub.Regist(eMsg::eFreshTutorial, &killer);
    hub.Regist(eMsg::eFreshTutorial, victim.get());
    hub.SendMsg(eMsg::eFreshTutorial);
    EXPECT_EQ(log, (Log{"killer"}));
}

TEST_F(MsgMgrTest, ADestroyedPageNeitherGetsNorConsumesAMessage) {
    Engine::Node* node = Engine::Node::Create("UIMain");
    auto* page = node->AddComponent<PageHandler>();
    Handler fallback("fallback", log);
    hub.Regist(eMsg::ePopPetSelectUI, page);
    hub.Regist(eMsg::ePopPetSelectUI, &fallback);
    hub.SendMsg(eMsg::ePopPetSelectUI, Star::Data::CombineData{4, 0});
    EXPECT_EQ(page->picked, (std::vector<int>{4}));
    EXPECT_TRUE(log.empty()) << "the page consumed it";

    // The frame lets the destruction go through before the next send. After it, page dangles and
    // must not be read, so the test looks only at what fallback received.
    Engine::Object::Destroy(node);
    runtime.RunFrames(1);
    hub.SendMsg(eMsg::ePopPetSelectUI, Star::Data::CombineData{5, 0});
    EXPECT_EQ(log, (Log{"fallback"}));
}

TEST_F(MsgMgrTest, ANewHandlerAtAGoneHandlersAddressRegistersAsItself) {
    alignas(Handler) unsigned char storage[sizeof(Handler)];
    auto* old = new (storage) Handler("old", log);
    hub.Regist(eMsg::eFreshPets, old);
    // Destroyed without unregistering, so the hub still has an entry with this address when next
    // is built in the same storage. Comparing addresses alone would mistake next for a duplicate
    // of old.
    old->~Handler();
    auto* next = new (storage) Handler("next", log);
    hub.Regist(eMsg::eFreshPets, next);
    hub.SendMsg(eMsg::eFreshPets);
    EXPECT_EQ(log, (Log{"next"}));
    next->~Handler();
}
