#pragma once
// The base of nodes and components: a name-less engine object with a lifetime token and a weak
// reference that answers "is it still alive", the way a destroyed engine object compares equal
// to null.
#include <memory>
#include <type_traits>

#include "platform/runtime/Cancellation.h"

namespace Engine {

namespace detail {
struct ObjectControl {
    bool alive = true;
};
} // namespace detail

class Object {
public:
    Object() : control_(std::make_shared<detail::ObjectControl>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Canceled when the object is destroyed: bind tasks (`Task::Forget(token)`), subscriptions
    // (`AddTo(token)`), tweens, timers and callbacks to it.
    CancellationToken GetCancellationTokenOnDestroy() const { return lifetime_.Token(); }
    // True while the object is being destroyed: from the start of its destroy (at the end of the
    // frame a Destroy was asked in, or at once with DestroyImmediate) until it is gone.
    bool IsDestroying() const { return destroying_; }
    // True from the moment a destroy was asked for; the object still exists until the end of the
    // frame, but the pointer no longer hits it.
    bool IsDestroyRequested() const { return destroying_ || destroyQueued_; }

    const std::shared_ptr<detail::ObjectControl>& Control() const { return control_; }

    // Deferred destroy: the object goes at the end of the frame. Safe to call twice.
    static void Destroy(Object* object);
    // Destroy at once. Never call it on an object whose code is running on the stack.
    static void DestroyImmediate(Object* object);

protected:
    friend class SceneGraph;
    // Destroys the object now: its callbacks, the end of its lifetime, its removal.
    virtual void DestroyNow() = 0;
    // Ends everything bound to this object. Called once, just before the object goes.
    void EndLifetime() { lifetime_.Terminate(); }
    void MarkDestroying() { destroying_ = true; }

private:
    std::shared_ptr<detail::ObjectControl> control_;
    Lifetime lifetime_;
    bool destroying_ = false;
    bool destroyQueued_ = false;
};

// A reference that does not keep its object alive and reads as null once it is gone.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* object) : object_(object), control_(object ? object->Control() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    WeakRef(const WeakRef<U>& other) : WeakRef(other.Get()) {}

    T* Get() const { return control_ && control_->alive ? object_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    bool operator==(const WeakRef& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* object_ = nullptr;
    std::shared_ptr<detail::ObjectControl> control_;
};

} // namespace Engine
