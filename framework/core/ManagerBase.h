#pragma once
// Base of every manager. Constructing the manager makes it the class's Instance; there is no
// lazy creation, so Instance stays null until the registry has constructed the manager.
//
// Managers keep their constructor non-public and befriend the registry:
//     class EventManager : public ManagerBase<EventManager> {
//         friend class OFramework::TypeRegistry;
//         EventManager() = default;
//     };
#include <stdexcept>
#include <string>

#include "framework/core/IManager.h"

namespace OFramework {

// A call through a manager (or another object) that does not exist.
class NullReferenceException : public std::runtime_error {
public:
    explicit NullReferenceException(const std::string& what) : std::runtime_error(what) {}
};

template <class T>
class ManagerBase : public IManager {
public:
    static T* Instance() { return instance_ ? static_cast<T*>(instance_) : nullptr; }

    // The instance, for calls that must fail at once when the manager was never created.
    static T& Require() {
        if (!instance_) throw NullReferenceException("Object reference not set to an instance of an object (manager not created)");
        return *Instance();
    }

    void Initialize() override {}

protected:
    // Kept as the base until asked for: the T part is not built yet while this runs.
    ManagerBase() { instance_ = this; }
    ~ManagerBase() override {
        if (instance_ == this) instance_ = nullptr;
    }
    ManagerBase(const ManagerBase&) = delete;
    ManagerBase& operator=(const ManagerBase&) = delete;

private:
    static inline ManagerBase* instance_ = nullptr;
};

} // namespace OFramework
