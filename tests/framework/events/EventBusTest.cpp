/*
 * Drives the event bus through the Ossel facade and records in a shared list which handlers ran
 * and in what order. The tests cover synchronous and asynchronous publication, separate
 * dispatchers, removal by delegate or by owner, handlers that throw, and waits for a single event.
 * Several look into the live handler lists as well, because a dropped handler must be gone from
 * the list and not merely silent. The fixture creates the event manager first, since facade calls
 * throw without it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/events/EventManager.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

using namespace OFramework;
using namespace OFramework::Event;
using Engine::LogType;

namespace {

class EventBusTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(Ossel::CreateManager("OFramework.Event.EventManager"), nullptr); }

    // Dereferences the manager without a check, which holds because the assertion in SetUp stops
    // the test when creation fails.
    EventManager& Events() { return *Ossel::EventMgr(); }

    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log{true};
    std::vector<std::string> calls;
};

// A receiver whose method is registered by value and unregistered by an equal delegate.
struct Receiver {
    // Borrowed from the test, so the list must outlive the receiver.
    std::vector<std::string>* calls;
    void OnEvent(const EventArguments& e) { calls->push_back("receiver:" + e.eventKey); }
};

} // namespace

TEST_F(EventBusTest, CallsHandlersInOrderEachWithItsOwnArguments) {
    std::vector<const EventArguments*> seen;
    std::vector<EventArguments> copies;
    for (const char* name : {"A", "B", "C"}) {
        Ossel::RegisterEvent("hit", [this, name, &seen, &copies](const EventArguments& e) {
            calls.push_back(name);
            seen.push_back(&e);
            // Copied so that the arguments can still be examined after the publication has ended.
            copies.push_back(e);
        });
    }
    Ossel::PublishEvent("hit", 7, "seven");

    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(copies.size(), 3u);
    for (const auto& e : copies) {
        EXPECT_EQ(e.dispatcherName, "Default");
        EXPECT_EQ(e.eventKey, "hit");
        EXPECT_EQ(e.Get<int>(0), 7);
        EXPECT_EQ(e.Get<std::string>(1), "seven");
        // The argument objects are separate, but the published values behind them are shared
        // rather than duplicated for each handler.
        EXPECT_TRUE(e.SharesValuesWith(copies[0]));
    }
}

TEST_F(EventBusTest, ChangesDuringAPublicationApplyFromTheNextOne) {
    // Both delegates are kept in variables because unregistering needs one equal to the delegate
    // that was registered.
    EventHandler later = [this](const EventArguments&) { calls.push_back("later"); };
    EventHandler added = [this](const EventArguments&) { calls.push_back("added"); };
    bool first = true;
    Ossel::RegisterEvent("k", [&](const EventArguments&) {
        calls.push_back("first");
        // Without this guard the second publication would register another copy of the added
        // handler.
        if (!first) return;
        first = false;
        Ossel::RegisterEvent("k", added);
        Ossel::UnregisterEvent("k", later);
    });
    Ossel::RegisterEvent("k", later);

    Ossel::PublishEvent("k");
    // The publication works from the handlers present when it began: the one just removed still
    // runs, and the one just added waits.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "later"}));
    calls.clear();
    Ossel::PublishEvent("k");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST_F(EventBusTest, AThrowingHandlerIsLoggedAndDroppedForGood) {
    Ossel::RegisterEvent("k", [this](const EventArguments&) { calls.push_back("A"); });
    Ossel::RegisterEvent("k", [](const EventArguments&) { throw std::runtime_error("B failed"); });
    Ossel::RegisterEvent("k", [this](const EventArguments&) { calls.push_back("C"); });

    Ossel::PublishEvent("k");
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string>{"B failed"});
    calls.clear();
    Ossel::PublishEvent("k");
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "C"}));
    // Three were registered and the throwing one was removed, so two remain.
    EXPECT_EQ(Events().Default().Handlers("k")->list.size(), 2u);
}

TEST_F(EventBusTest, AThrowingHandlerIsDroppedEvenWhenTheListMovedUnderIt) {
    // A unregisters itself, so B's index in the live list changes before B throws; C must stay.
    EventHandler a = [this](const EventArguments&) { calls.push_back("A"); };
    // The live list starts with four entries and B at index 2. Removing a moves B to index 1 and C
    // to index 2, so dropping the failed handler by its old index would take C instead.
    Ossel::RegisterEvent("k", [&](const EventArguments&) { Ossel::UnregisterEvent("k", a); });
    Ossel::RegisterEvent("k", a);
    Ossel::RegisterEvent("k", [](const EventArguments&) { throw std::runtime_error("B"); });
    Ossel::RegisterEvent("k", [this](const EventArguments&) { calls.push_back("C"); });
    Ossel::PublishEvent("k");
    // Discards the first round, as the second one shows who is still registered.
    calls.clear();
    Ossel::PublishEvent("k");
    EXPECT_EQ(calls, std::vector<std::string>{"C"});
}

TEST_F(EventBusTest, DuplicatesRunTwiceAndUnregisterRemovesOne) {
    Receiver receiver{&calls};
    Ossel::RegisterEvent("k", EventHandler(&receiver, &Receiver::OnEvent));
    Ossel::RegisterEvent("k", EventHandler(&receiver, &Receiver::OnEvent));
    Ossel::PublishEvent("k");
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    // A freshly built delegate matches because it has the same object and method. Of the two equal
    // entries one is removed, so the next publication calls the receiver once.
    Ossel::UnregisterEvent("k", EventHandler(&receiver, &Receiver::OnEvent));
    Ossel::UnregisterEvent("k", EventHandler(&receiver, &Receiver::OnEvent), "Other"); // other dispatcher
    Ossel::UnregisterEvent("unknown", EventHandler(&receiver, &Receiver::OnEvent));
    Ossel::PublishEvent("k");
    EXPECT_EQ(calls, std::vector<std::string>{"receiver:k"});

    Receiver other{&calls};
    Ossel::UnregisterEvent("k", EventHandler(&other, &Receiver::OnEvent)); // another receiver: nothing
    // The list was not cleared, so the expected two are one call from the previous publication and
    // one from this.
    Ossel::PublishEvent("k");
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EventBusTest, DispatchersAreSeparateChannels) {
    Ossel::RegisterEvent("k", [this](const EventArguments& e) { calls.push_back("default:" + e.dispatcherName); });
    Ossel::RegisterEvent("k", [this](const EventArguments& e) { calls.push_back("ui:" + e.dispatcherName); }, nullptr, "UI");

    Ossel::PublishEvent("k");
    Ossel::PublishEventOn("Default", "k");
    Ossel::PublishEventOn("UI", "k");
    Ossel::PublishEventOn("Elsewhere", "k");
    Ossel::PublishEvent("nobody");
    EXPECT_EQ(calls, (std::vector<std::string>{"default:Default", "default:Default", "ui:UI"}));
    // Default, UI and Elsewhere: publishing on a name nobody has used creates its dispatcher, even
    // with no handler there.
    EXPECT_EQ(Events().GetDispatchers().size(), 3u);

    // Destroying a dispatcher drops its handlers, so publishing under the same name afterwards
    // reaches none of them. An unknown name is ignored.
    Events().DestroyDispacther("UI");
    Events().DestroyDispacther("never made");
    calls.clear();
    Ossel::PublishEventOn("UI", "k");
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventBusTest, RemovalByOwnerCoversEveryKeyAndDispatcher) {
    // The addresses alone serve as owners; the values are not used.
    int owner = 0, other = 0;
    auto record = [this](std::string name) {
        return EventHandler([this, name](const EventArguments&) { calls.push_back(name); });
    };
    Ossel::RegisterEvent(std::vector<std::string>{"a", "b"}, record("owned"), &owner);
    Ossel::RegisterEvent("a", record("owned-ui"), &owner, "UI");
    Ossel::RegisterEvent("a", record("other"), &other);
    Ossel::RegisterEvent("a", record("nobody's"));
    Ossel::RegisterAsyncEvent("a", [this](EventArguments) -> Engine::Task<void> {
        calls.push_back("async");
        return Engine::CompletedTask();
    }, &owner);

    // Removes the owner's synchronous handlers on both keys and both dispatchers but leaves its
    // asynchronous one, which therefore still shows up in the expected calls.
    Ossel::UnregisterAllEvents(&owner);
    // A null owner matches nothing, so handlers registered without an owner stay.
    Ossel::UnregisterAllEvents(nullptr);
    for (const char* key : {"a", "b"}) Ossel::PublishEvent(key);
    Ossel::PublishEventOn("UI", "a");
    auto pending = Ossel::PublishAsyncEvent("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"other", "nobody's", "async"}));

    calls.clear();
    // Unlike UnregisterAllEvents, this takes the asynchronous handlers too.
    Ossel::UnregisterAll(&owner);
    auto none = Ossel::PublishAsyncEvent("a");
    EXPECT_TRUE(none.IsCompleted());
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventBusTest, AnOwnerRemovedDuringAPublicationIsNotCalledAgain) {
    // The owner ends during the publication (as a destroyed page does); its later handler must
    // not run against it.
    auto owner = std::make_unique<int>(0);
    Ossel::RegisterEvent("k", [&](const EventArguments&) {
        // Removal by owner takes effect within the running publication, whereas a handler
        // unregistered by delegate still gets its call. The order matters: the owner is
        // unregistered while its address is still valid, then destroyed.
        Ossel::UnregisterAll(owner.get());
        owner.reset();
    });
    Ossel::RegisterEvent("k", [this](const EventArguments&) { calls.push_back("owned"); }, owner.get());
    Ossel::PublishEvent("k");
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventBusTest, AsyncPublicationStartsAllHandlersAndEndsWhenAllHave) {
    Engine::TaskCompletionSource<void> slow;
    // The arguments come by value and so live in the coroutine's own frame, where they stay valid
    // across the suspension.
    Ossel::RegisterAsyncEvent("load", [this](EventArguments e) -> Engine::Task<void> {
        calls.push_back("first:" + e.Get<std::string>(0));
        co_await Engine::NextFrame();
        calls.push_back("first done");
    });
    Ossel::RegisterAsyncEvent("load", [](EventArguments) -> Engine::Task<void> {
        // With no co_await in the body this is an ordinary function, so the exception leaves the
        // call itself and no task is ever returned. It is logged and the handler dropped, as in a
        // synchronous publication.
        throw std::runtime_error("second broke while called");
    });
    Ossel::RegisterAsyncEvent("load", [&slow](EventArguments) { return slow.GetTask(); });

    auto all = Ossel::PublishAsyncEvent("load", "page");
    EXPECT_EQ(calls, std::vector<std::string>{"first:page"});
    EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string>{"second broke while called"});
    // Enough frames for the first handler to finish, which leaves the slow one alone holding up
    // the combined task.
    rt.RunFrames(2);
    EXPECT_FALSE(all.IsCompleted());
    slow.TrySetResult();
    // The combined task completes as soon as its last part does, without another frame.
    EXPECT_TRUE(all.IsCompleted());
    EXPECT_FALSE(all.IsFaulted());
    EXPECT_EQ(Events().Default().AsyncHandlers("load")->list.size(), 2u);
}

TEST_F(EventBusTest, AFailureInsideAnAsyncHandlerReachesTheAwaiter) {
    Ossel::RegisterAsyncEvent("k", [](EventArguments) -> Engine::Task<void> {
        // Suspending first makes the failure arrive through the returned task, after the
        // publishing call is over. It then faults the combined task instead of being logged and
        // swallowed.
        co_await Engine::NextFrame();
        throw std::runtime_error("late failure");
    });
    auto all = Ossel::PublishAsyncEvent("k");
    rt.RunFrames(1);
    ASSERT_TRUE(all.IsFaulted());
    EXPECT_THROW(all.Result(), std::runtime_error);
    EXPECT_TRUE(Ossel::PublishAsyncEvent("nobody").IsCompleted());
}

TEST_F(EventBusTest, WaitForEventPublishTakesTheFirstPublicationOnly) {
    auto wait = Ossel::WaitForEventPublish("ready");
    // Same key on another dispatcher, so it must not satisfy the wait.
    Ossel::PublishEventOn("Other", "ready", 0);
    Ossel::PublishEvent("ready", 1);
    EXPECT_EQ(Events().Default().Handlers("ready")->list.size(), 0u); // gone before the second
    Ossel::PublishEvent("ready", 2);
    EXPECT_FALSE(wait.IsCompleted()); // polled at the next frame
    rt.RunFrames(1);
    ASSERT_TRUE(wait.IsCompleted());
    auto args = wait.Result();
    // The result is the first publication's 1, although a second one with 2 went out before the
    // frame that completed the wait.
    EXPECT_EQ(args.Get<int>(0), 1);
    EXPECT_EQ(args.eventKey, "ready");

    auto asyncWait = Ossel::WaitForAsyncEventPublish("loaded", Engine::PlayerLoopTiming::LateUpdate, "UI");
    auto publication = Ossel::PublishAsyncEventOn("UI", "loaded", "x");
    // The waiting handler finishes at once, so the publisher is not held until the frame in which
    // the waiter resumes.
    EXPECT_TRUE(publication.IsCompleted());
    rt.RunFrames(1);
    ASSERT_TRUE(asyncWait.IsCompleted());
    EXPECT_EQ(asyncWait.Result().Get<std::string>(0), "x");
}

TEST_F(EventBusTest, AWithdrawnWaitLeavesNothingRegistered) {
    {
        auto wait = Ossel::WaitForEventPublish("never");
        EXPECT_EQ(Events().Default().Handlers("never")->list.size(), 1u);
    }
    // Destroying the unfinished task withdrew its handler, while the now empty entry for the key
    // remains. The publication that follows must find nothing to call.
    EXPECT_EQ(Events().Default().Handlers("never")->list.size(), 0u);
    Ossel::PublishEvent("never");
}

// Uses no fixture, so a runtime exists but no event manager. Publishing and registering then throw
// instead of silently losing the event.
TEST(EventBusWithoutManager, FacadeCallsFailAtOnce) {
    Engine::FakeTimeRuntime rt;
    EXPECT_EQ(Ossel::EventMgr(), nullptr);
    EXPECT_THROW(Ossel::PublishEvent("key", 1), NullReferenceException);
    EXPECT_THROW(Ossel::RegisterEvent("key", [](const EventArguments&) {}), NullReferenceException);
}
