#pragma once
// The types the framework creates by their full name ("OFramework.Event.EventManager",
// "Star.Data.LocalStorage"). Each class registers itself from a static registrar in its .cpp:
//     OSSEL_REGISTER_TYPE(OFramework::Event::EventManager, "OFramework.Event.EventManager");
// The first registration of a name wins, as the first module that knows a type name would.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/core/IManager.h"

namespace OFramework {

class TypeRegistry {
public:
    struct Entry {
        std::string fullName;
        bool isManager = false;
        // Calls the type's non-public parameterless constructor; empty when it has none.
        std::function<std::unique_ptr<IManager>()> nonPublicConstructor;
    };

    template <class T>
    static bool Register(std::string fullName) {
        Entry entry{std::move(fullName), std::is_base_of_v<IManager, T>, {}};
        if constexpr (std::is_base_of_v<IManager, T>) {
            // A public parameterless constructor does not count: managers are made only here.
            if constexpr (!std::is_default_constructible_v<T> && requires { new T(); })
                entry.nonPublicConstructor = [] { return std::unique_ptr<IManager>(new T()); };
        }
        return Add(std::move(entry));
    }

    static const Entry* Find(std::string_view fullName);

private:
    static bool Add(Entry entry);
};

} // namespace OFramework

#define OSSEL_REGISTER_CONCAT_(a, b) a##b
#define OSSEL_REGISTER_CONCAT(a, b) OSSEL_REGISTER_CONCAT_(a, b)
#define OSSEL_REGISTER_TYPE(Type, FullName)                                                         \
    [[maybe_unused]] static const bool OSSEL_REGISTER_CONCAT(osselTypeRegistered_, __LINE__) =      \
        ::OFramework::TypeRegistry::Register<Type>(FullName)
