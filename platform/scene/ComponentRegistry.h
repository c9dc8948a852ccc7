#pragma once
// Component types by name, for layouts: the engine's own ("Image", "Button", ...) and the game's
// ("Star.UIMainPage"), each registered from a static registrar in its .cpp file:
//   static const bool registered = Engine::ComponentRegistry::Register<UIMainPage>("Star.UIMainPage");
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace Engine {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    // Registers a factory under `name`; a second registration of a name replaces the first.
    static bool Register(const std::string& name, Factory factory, std::type_index type = typeid(void));
    template <class T>
    static bool Register(const std::string& name) {
        return Register(name, [] { return std::unique_ptr<Component>(new T()); }, typeid(T));
    }
    // A new component of that type, or null for a name nobody registered.
    static std::unique_ptr<Component> Create(const std::string& name);
    static bool IsRegistered(const std::string& name);
    // The name a type was registered under, or empty.
    static std::string NameOf(std::type_index type);
};

} // namespace Engine
