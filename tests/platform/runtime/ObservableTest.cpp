/*
 * Checks how values and events reach their subscribers: observable values, subjects, chained
 * operators, streams driven by the frame loop, and cancellation callbacks. Observers append what
 * they receive to a local list, and the test compares that list with the exact sequence expected.
 * Several cases subscribe or dispose from inside a running callback, since delivery has to survive
 * changes to its own list of observers. The time-based cases need a FakeTimeRuntime to move the
 * clock; the others deliver within the call that raises the event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Observable.h"

using namespace Engine;

TEST(ObservableValue, EqualSetDoesNothingAndSubscribeGetsTheCurrentValue) {
    ObservableValue<int> value(1);
    std::vector<int> seen;
    auto sub = value.Subscribe([&](const int& v) { seen.push_back(v); });
    // Of the four writes, only two notify: the change from 1 to 2 and the forced one. With the 1
    // delivered on subscribing, that gives 1, 2, 2.
    value = 1;
    value = 2;
    value = 2;
    value.SetValueAndForceNotify(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    sub.Dispose();
    value = 3;
    EXPECT_EQ(seen.size(), 3u);
}

TEST(ObservableValue, DerivedValueFollowsItsSource) {
    ObservableValue<int> money(5);
    // The derived value is itself observable with a current value, so it can be read, and replays
    // "5 coins" to a new subscriber, before the source changes.
    auto text = money.Select([](const int& v) { return std::to_string(v) + " coins"; });
    EXPECT_EQ(text.Value(), "5 coins");
    std::vector<std::string> seen;
    auto sub = text.Subscribe([&](const std::string& v) { seen.push_back(v); });
    money = 6;
    EXPECT_EQ(text.Value(), "6 coins");
    EXPECT_EQ(seen, (std::vector<std::string>{"5 coins", "6 coins"}));
}

TEST(Subject, DeliversFromASnapshot) {
    Subject<int> subject;
    std::vector<std::string> trace;
    Subscription second, late;
    auto first = subject.Subscribe([&](const int& v) {
        trace.push_back("first " + std::to_string(v));
        // second is still in the snapshot for value 1 but must be skipped once disposed. late is
        // not in that snapshot, so it first hears value 2.
        second.Dispose();
        if (late.IsDisposed()) late = subject.Subscribe([&](const int& x) { trace.push_back("late " + std::to_string(x)); });
    });
    second = subject.Subscribe([&](const int& v) { trace.push_back("second " + std::to_string(v)); });
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
}

TEST(Observable, OwnerEndDisposesBoundSubscriptions) {
    Subject<int> subject;
    int seen = 0;
    {
        Lifetime owner;
        subject.Subscribe([&](const int&) { ++seen; }).AddTo(owner);
        subject.OnNext(1);
    }
    subject.OnNext(2);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(subject.HasObservers());
}

TEST(Observable, OperatorsWhereSelectDistinctSkipTake) {
    Subject<int> subject;
    std::vector<std::string> seen;
    // Step by step, 1 1 -5 2 2 3 4 loses -5 to Where, becomes 1 2 3 4 after DistinctUntilChanged,
    // 2 3 4 after Skip and 2 3 after Take. The order of the operators matters: Skip counts
    // distinct values, not raw ones.
    auto sub = subject.AsObservable()
                   .Where([](const int& v) { return v >= 0; })
                   .DistinctUntilChanged()
                   .Skip(1)
                   .Take(2)
                   .Select([](const int& v) { return "#" + std::to_string(v); })
                   .Subscribe([&](const std::string& s) { seen.push_back(s); });
    for (int v : {1, 1, -5, 2, 2, 3, 4}) subject.OnNext(v);
    EXPECT_EQ(seen, (std::vector<std::string>{"#2", "#3"}));
}

TEST(Observable, ThrottleFirstUsesRealTime) {
    FakeTimeRuntime rt;
    Subject<Unit> clicks;
    int accepted = 0;
    // Clicks come at 0, 0, 0.2 and 0.3 s of real time. The first opens a 0.25 s window that
    // swallows the next two, and the last is accepted. The window runs from the accepted click; if
    // dropped clicks restarted it, the one at 0.3 would be lost too.
    auto sub = clicks.AsObservable().ThrottleFirst(0.25).Subscribe([&] { ++accepted; });
    clicks.OnNext({});
    clicks.OnNext({});
    rt.Loop().SetTimeScale(0); // game time stands still; real time does not
    rt.RunFor(0.2);
    clicks.OnNext({});
    rt.RunFor(0.1);
    clicks.OnNext({});
    EXPECT_EQ(accepted, 2);
}

TEST(Observable, FrameDrivenStreams) {
    FakeTimeRuntime rt;
    std::vector<std::int64_t> ticks;
    auto interval = Observables::Interval(0.5).Subscribe([&](const std::int64_t& i) { ticks.push_back(i); });
    int source = 1;
    std::vector<int> changes;
    auto watch = Observables::EveryValueChanged([&] { return source; }).Subscribe([&](const int& v) { changes.push_back(v); });
    // One second holds two periods of 0.5 s, giving ticks 0 and 1. The watcher reports the
    // starting value 1 as its first change.
    rt.RunFor(1.0);
    source = 2;
    rt.RunFrames(2);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
    interval.Dispose();
    rt.RunFor(1.0);
    EXPECT_EQ(ticks.size(), 2u);
}

TEST(Cancellation, CallbacksRunNewestFirstAndOnceOnly) {
    CancellationTokenSource cts;
    std::vector<int> order;
    auto a = cts.Token().Register([&] { order.push_back(1); });
    auto b = cts.Token().Register([&] { order.push_back(2); });
    auto c = cts.Token().Register([&] { order.push_back(3); });
    // Cancel starts here, as the newest registration. 3 is disposed before its turn and 2 was
    // disposed before the cancel, which leaves 4 and then 1.
    auto d = cts.Token().Register([&] { order.push_back(4); c.Dispose(); }); // drops c before it runs
    b.Dispose();
    cts.Cancel();
    cts.Cancel();
    EXPECT_EQ(order, (std::vector<int>{4, 1}));
    bool late = false;
    // Registering on a token that is already cancelled runs the callback at once, inside Register.
    auto e = cts.Token().Register([&] { late = true; });
    EXPECT_TRUE(late);
}

TEST(Subject, AnObserverMayEndItsOwnSubscriptionWhileItRuns) {
    Subject<int> subject;
    auto held = std::make_shared<std::vector<int>>();
    Subscription own;
    own = subject.Subscribe([held, &own](const int& v) {
        own.Dispose(); // frees the subscription's entry; this closure must outlive the call
        held->push_back(v);
    });
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(*held, std::vector<int>{1});
    // Only the test's own reference remains, so the closure and its copy of held were released
    // after the call rather than kept.
    EXPECT_EQ(held.use_count(), 1);
}
