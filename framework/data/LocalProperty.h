#pragma once
// Observable values bound to one key of the engine's key-value settings store: read once when
// made, written (and the store flushed) on every change. Made without a key, they bind to none.
#include <string>
#include <type_traits>

#include "platform/runtime/Observable.h"
#include "platform/runtime/Subscription.h"

namespace OFramework::Data {

namespace detail {
// Writes the settings store to disk.
void FlushStore();
} // namespace detail

template <class T>
class LocalProperty : public Engine::ObservableValue<T> {
public:
    using Param = std::conditional_t<std::is_arithmetic_v<T>, T, const T&>;
    using Read = T (*)(const std::string& key, Param defaultValue);
    using Write = void (*)(const std::string& key, Param value);

    LocalProperty() = default;
    const std::string& Key() const { return _key; }

protected:
    LocalProperty(std::string key, Param defaultValue, Read read, Write write)
        : Engine::ObservableValue<T>(read(key, defaultValue)), _key(std::move(key)) {
        // The first subscriber: the value is stored before anyone else hears of the change.
        _binding = this->Changes().Subscribe([key = _key, write](const T& value) {
            write(key, value);
            detail::FlushStore();
        });
    }

private:
    std::string _key;
    Engine::Subscription _binding;
};

// Stored as 1 or 0; any other stored integer reads as false.
class LocalBoolProperty : public LocalProperty<bool> {
public:
    LocalBoolProperty() = default;
    LocalBoolProperty(std::string key, bool defaultValue);
    static bool GetBool(const std::string& key, bool defaultValue);
    // Writes without flushing the store.
    static void SetBool(const std::string& key, bool value);
};

class LocalIntProperty : public LocalProperty<int> {
public:
    LocalIntProperty() = default;
    LocalIntProperty(std::string key, int defaultValue);
};

class LocalFloatProperty : public LocalProperty<float> {
public:
    LocalFloatProperty() = default;
    LocalFloatProperty(std::string key, float defaultValue);
};

class LocalStringProperty : public LocalProperty<std::string> {
public:
    LocalStringProperty() = default;
    LocalStringProperty(std::string key, std::string defaultValue);
};

} // namespace OFramework::Data
