/*
 * Passes values from sources to observers by plain synchronous calls, on the thread that sets or
 * sends them, with no locking. An Observable holds just a function, so nothing happens until
 * Subscribe runs it, and each subscription gets its own counters and last values. Shared state
 * sits behind shared pointers, while streams and subscriptions point back weakly, so either side
 * may go first. Operators wrap the observer and subscribe it to a copy of their source. The
 * frame-loop streams at the end look up the current Runtime when they are subscribed to.
 */
#pragma once
// Reactive values and streams.
//
// Subject<T> delivers values to its observers in subscription order, from a snapshot: an
// observer added during a delivery gets the next value, one removed during a delivery is not
// called again. Observable<T> is a stream description (a subscribe function) with the operators
// the game uses. ObservableValue<T> holds a value: setting an equal value does nothing and a
// new subscriber gets the current value at once.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Subscription.h"

namespace Engine {

// The value of a stream that tells only that something happened. All units are equal, so
// DistinctUntilChanged lets just the first one through.
struct Unit {
    bool operator==(const Unit&) const = default;
};

template <class T>
using Observer = std::function<void(const T&)>;

template <class T>
class Observable;

template <class T>
class Subject {
    struct Entry {
        // Shared so that an observer that ends its own subscription while it runs stays alive
        // until its call returns.
        std::shared_ptr<Observer<T>> observer;
        // Set when the subscription ends. The entry itself stays listed until the end of the next
        // OnNext.
        bool removed = false;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };

public:
    Subject() : state_(std::make_shared<State>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    // A moved-from subject has no state left, so it must not be used again until another subject
    // is assigned to it.
    Subject(Subject&&) noexcept = default;
    Subject& operator=(Subject&&) noexcept = default;

    void OnNext(const T& value) const {
        auto state = state_; // an observer may destroy the subject
        // Observers may subscribe while they run, which can reallocate the live list. The loop
        // walks this copy instead.
        auto snapshot = state->entries;
        for (auto& entry : snapshot) {
            if (entry->removed) continue;
            auto observer = entry->observer;
            (*observer)(value);
        }
        // Sweeps the live list, not the snapshot. A nested OnNext may therefore sweep while an
        // outer one is still looping, and the outer loop skips the ended entries by their flag.
        std::erase_if(state->entries, [](auto& e) { return e->removed; });
    }

    Subscription Subscribe(Observer<T> observer) const { return Add(state_, std::move(observer)); }
    bool HasObservers() const {
        // Ended entries can linger until the next delivery, so an empty check on the list would
        // not do.
        for (auto& e : state_->entries)
            if (!e->removed) return true;
        return false;
    }
    Observable<T> AsObservable() const;

private:
    // Takes the state instead of the subject, so that a stream made by AsObservable can subscribe
    // through its weak pointer.
    static Subscription Add(const std::shared_ptr<State>& state, Observer<T> observer) {
        auto entry = std::make_shared<Entry>(Entry{std::make_shared<Observer<T>>(std::move(observer))});
        state->entries.push_back(entry);
        // Holding the entry weakly lets a subscription outlive the subject. Ending it then does
        // nothing.
        return Subscription([weak = std::weak_ptr<Entry>(entry)] {
            if (auto e = weak.lock()) {
                // The flag goes up before the observer is released, because OnNext tests the flag
                // and then follows the pointer without a null check. Releasing it here frees what
                // the observer captured without waiting for the next sweep.
                e->removed = true;
                e->observer.reset();
            }
        });
    }

    std::shared_ptr<State> state_;
};

// A stream: a function that subscribes an observer and answers the subscription.
template <class T>
class Observable {
public:
    using SubscribeFunction = std::function<Subscription(Observer<T>)>;

    // A stream without a subscribe function sends nothing, and Subscribe answers an empty
    // subscription.
    Observable() = default;
    explicit Observable(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

    Subscription Subscribe(Observer<T> observer) const {
        return subscribe_ ? subscribe_(std::move(observer)) : Subscription();
    }
    // Taken by callables that need no argument. One that needs the value fails the constraint and
    // goes to the overload above.
    template <class F>
        requires std::invocable<F>
    Subscription Subscribe(F onNext) const {
        return Subscribe([f = std::move(onNext)](const T&) { f(); });
    }

    Observable<T> Where(std::function<bool(const T&)> predicate) const {
        // The new stream keeps its own copy of the source description, so this object may be a
        // temporary in a chain of operators. The other operators do the same.
        auto source = *this;
        return Observable<T>([source, predicate](Observer<T> observer) {
            return source.Subscribe([predicate, observer](const T& v) {
                if (predicate(v)) observer(v);
            });
        });
    }

    // R is the decayed result, so a selector that returns a reference still gives a stream of
    // plain values.
    template <class F, class R = std::decay_t<std::invoke_result_t<F, const T&>>>
    Observable<R> Select(F selector) const {
        auto source = *this;
        return Observable<R>([source, selector](Observer<R> observer) {
            return source.Subscribe([selector, observer](const T& v) { observer(selector(v)); });
        });
    }

    Observable<Unit> AsUnitObservable() const {
        return Select([](const T&) { return Unit{}; });
    }

    Observable<T> DistinctUntilChanged() const {
        auto source = *this;
        return Observable<T>([source](Observer<T> observer) {
            // Made at subscription, so each subscriber compares with its own last value. It is
            // shared because std::function may copy the callback, and the copies must see the same
            // state. The values 1, 1, 2, 1 come out as 1, 2, 1.
            auto last = std::make_shared<std::optional<T>>();
            return source.Subscribe([last, observer](const T& v) {
                if (*last && **last == v) return;
                *last = v;
                // The last value is stored before this call, so a value sent from inside the
                // observer is compared with the new one.
                observer(v);
            });
        });
    }

    // Lets a value through, then drops values for `seconds` of real time.
    Observable<T> ThrottleFirst(double seconds) const {
        auto source = *this;
        return Observable<T>([source, seconds](Observer<T> observer) {
            auto open = std::make_shared<std::optional<double>>();
            return source.Subscribe([open, observer, seconds](const T& v) {
                double now = Runtime::Current().Clock().RealtimeSinceStartup();
                // The window runs from the last value let through, and dropped values do not
                // extend it. With 0.5 seconds, values at 1.0, 1.3, 1.5 and 1.6 let 1.0 and 1.5
                // pass.
                if (*open && now - **open < seconds) return;
                *open = now;
                observer(v);
            });
        });
    }

    Observable<T> Skip(int count) const {
        auto source = *this;
        return Observable<T>([source, count](Observer<T> observer) {
            auto seen = std::make_shared<int>(0);
            return source.Subscribe([seen, count, observer](const T& v) {
                // Compares the number seen before this value: a count of 2 drops at 0 and 1 and
                // passes from 2 on. A count of zero or less passes everything.
                if ((*seen)++ >= count) observer(v);
            });
        });
    }

    // Ends the subscription after the first `count` values.
    Observable<T> Take(int count) const {
        auto source = *this;
        return Observable<T>([source, count](Observer<T> observer) {
            auto taken = std::make_shared<int>(0);
            // Lets the callback end its own subscription. The callback holds it weakly, since a
            // strong pointer could form a ring that keeps both alive.
            auto inner = std::make_shared<Subscription>();
            *inner = source.Subscribe([taken, count, observer, weak = std::weak_ptr<Subscription>(inner)](const T& v) {
                if (*taken >= count) return;
                // Counted before the call, so values sent from inside the observer cannot exceed
                // the count.
                ++*taken;
                observer(v);
                if (*taken >= count)
                    if (auto s = weak.lock()) s->Dispose();
            });
            // A source such as ObservableValue sends its current value inside Subscribe, before
            // inner has been assigned, so Take(1) can only end the subscription here. A count of
            // zero or less also ends here, with nothing delivered.
            if (*taken >= count) inner->Dispose();
            return Subscription([inner] { inner->Dispose(); });
        });
    }

private:
    SubscribeFunction subscribe_;
};

template <class T>
Observable<T> Subject<T>::AsObservable() const {
    // The stream does not keep the subject alive. Subscribing after the subject is gone answers an
    // empty subscription.
    return Observable<T>([weak = std::weak_ptr<State>(state_)](Observer<T> observer) {
        if (auto state = weak.lock()) return Add(state, std::move(observer));
        return Subscription();
    });
}

template <class T>
class ReadOnlyObservableValue;

template <class T>
class ObservableValue {
    struct State {
        T value;
        Subject<T> changed;
    };

public:
    ObservableValue() : state_(std::make_shared<State>(State{T{}, {}})) {}
    explicit ObservableValue(T initial) : state_(std::make_shared<State>(State{std::move(initial), {}})) {}
    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;

    const T& Value() const { return state_->value; }
    operator const T&() const { return state_->value; }

    // Sets and notifies, unless the value is equal to the current one.
    void SetValue(T value) {
        if (state_->value == value) return;
        SetValueAndForceNotify(std::move(value));
    }
    ObservableValue& operator=(T value) {
        SetValue(std::move(value));
        return *this;
    }
    void SetValueAndForceNotify(T value) {
        // Keeps the value and its observers alive if an observer destroys this object.
        auto state = state_;
        state->value = std::move(value);
        // Observers get a reference to the stored value. If the first of two observers answers 2
        // by setting 3, the nested delivery gives both 3, and then the outer one gives the second
        // observer 3 again, not 2.
        state->changed.OnNext(state->value);
    }

    // Delivers the current value at once, then every change.
    Subscription Subscribe(Observer<T> observer) const { return AsObservable().Subscribe(std::move(observer)); }

    Observable<T> AsObservable() const {
        return Observable<T>([weak = std::weak_ptr<State>(state_)](Observer<T> observer) {
            auto state = weak.lock();
            if (!state) return Subscription();
            // Runs before the observer is registered and before it is moved from. A change it
            // makes during this first call is not sent back to it.
            observer(state->value);
            return state->changed.Subscribe(std::move(observer));
        });
    }
    // Changes only, without the current value.
    Observable<T> Changes() const {
        return Observable<T>([weak = std::weak_ptr<State>(state_)](Observer<T> observer) {
            auto state = weak.lock();
            return state ? state->changed.Subscribe(std::move(observer)) : Subscription();
        });
    }

    template <class F, class R = std::decay_t<std::invoke_result_t<F, const T&>>>
    ReadOnlyObservableValue<R> Select(F selector) const {
        // The result subscribes at once, so the selector runs on the current value straight away.
        // With a selector that halves ints, going from 4 to 5 notifies nobody, as both give 2.
        return ReadOnlyObservableValue<R>(AsObservable().Select(std::move(selector)));
    }
    ReadOnlyObservableValue<T> ToReadOnly() const { return ReadOnlyObservableValue<T>(AsObservable()); }

private:
    std::shared_ptr<State> state_;
};

// A value that follows a source stream; it keeps its last value when the source ends.
template <class T>
class ReadOnlyObservableValue {
    struct State {
        std::optional<T> value;
        Subject<T> changed;
        // Held in the state, while the source's callback holds the state weakly. A strong pointer
        // there could keep the state alive through its own subscription.
        Subscription source;
    };

public:
    explicit ReadOnlyObservableValue(const Observable<T>& source) : state_(std::make_shared<State>()) {
        std::weak_ptr<State> weak = state_;
        state_->source = source.Subscribe([weak](const T& v) {
            auto state = weak.lock();
            // Repeated values stop here, so observers hear only of changes. During construction
            // the value is still empty, and the first one is stored whatever it is.
            if (!state || (state->value && *state->value == v)) return;
            state->value = v;
            state->changed.OnNext(v);
        });
        // A plain subject sends nothing on subscription, so the value starts as T{} and Value()
        // has something to answer. With ints, a first 0 from the source then counts as no change,
        // but a 5 is announced.
        if (!state_->value) state_->value.emplace();
    }

    const T& Value() const { return *state_->value; }
    operator const T&() const { return *state_->value; }

    Subscription Subscribe(Observer<T> observer) const { return AsObservable().Subscribe(std::move(observer)); }
    Observable<T> AsObservable() const {
        return Observable<T>([weak = std::weak_ptr<State>(state_)](Observer<T> observer) {
            auto state = weak.lock();
            if (!state) return Subscription();
            observer(*state->value);
            return state->changed.Subscribe(std::move(observer));
        });
    }

private:
    // Copies of this object share the state, and so the value and the observers.
    std::shared_ptr<State> state_;
};

// Streams driven by the frame loop.
namespace Observables {

// The frame count, once per frame in `timing`.
inline Observable<std::int64_t> EveryUpdate(PlayerLoopTiming timing = PlayerLoopTiming::Update) {
    return Observable<std::int64_t>([timing](Observer<std::int64_t> observer) {
        auto& loop = Runtime::Current().Loop();
        // The loop is captured by reference, so the callback must not run after that loop is gone.
        return loop.AddCallback(timing, [observer, &loop] { observer(loop.FrameCount()); });
    });
}

// 0, 1, 2, ... every `seconds` of game time (or unscaled time), checked once per frame.
inline Observable<std::int64_t> Interval(double seconds, bool ignoreTimeScale = false) {
    return Observable<std::int64_t>([seconds, ignoreTimeScale](Observer<std::int64_t> observer) {
        auto& loop = Runtime::Current().Loop();
        auto elapsed = std::make_shared<double>(0);
        auto count = std::make_shared<std::int64_t>(0);
        return loop.AddCallback(PlayerLoopTiming::Update, [=, &loop] {
            *elapsed += ignoreTimeScale ? loop.UnscaledDeltaTime() : loop.DeltaTime();
            // A long frame sends several values: at 0.5 seconds, a frame of 1.25 sends 0 and 1 and
            // carries 0.25 over. An interval of zero or less sends nothing, where without the
            // first test the loop would not end.
            while (seconds > 0 && *elapsed >= seconds) {
                *elapsed -= seconds;
                observer((*count)++);
            }
        });
    });
}

// The value of `getter` at once, then whenever a frame sees it changed.
template <class F, class T = std::decay_t<std::invoke_result_t<F>>>
Observable<T> EveryValueChanged(F getter, PlayerLoopTiming timing = PlayerLoopTiming::Update) {
    return Observable<T>([getter, timing](Observer<T> observer) {
        auto last = std::make_shared<T>(getter());
        observer(*last);
        return Runtime::Current().Loop().AddCallback(timing, [getter, last, observer] {
            T now = getter();
            // Compares once per call, so a value that changes and returns to the old one between
            // two checks goes unnoticed.
            if (now == *last) return;
            *last = now;
            observer(now);
        });
    });
}

} // namespace Observables

} // namespace Engine
