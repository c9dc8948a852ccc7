/*
 * Keeps two process-wide tables, one from name to factory and one from C++ type to name.
 * Registration fills them, building a layout looks up the first, and naming a component for a
 * message looks up the second.
 */
#include "platform/scene/ComponentRegistry.h"

#include <map>
#include <unordered_map>

#include "platform/scene/Component.h"

namespace Engine {
namespace {
struct Registry {
    std::map<std::string, ComponentRegistry::Factory> factories;
    std::unordered_map<std::type_index, std::string> names;
};
// Built on first use, so a static registrar in another file finds the tables ready whatever the
// initialization order.
Registry& Instance() {
    static Registry registry;
    return registry;
}
} // namespace

bool ComponentRegistry::Register(const std::string& name, Factory factory, std::type_index type) {
    auto& r = Instance();
    r.factories[name] = std::move(factory);
    // A default `void` type leaves no reverse name.
    if (type != std::type_index(typeid(void))) r.names[type] = name;
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
    auto& r = Instance();
    auto it = r.factories.find(name);
    return it == r.factories.end() ? nullptr : it->second();
}

bool ComponentRegistry::IsRegistered(const std::string& name) { return Instance().factories.contains(name); }

std::string ComponentRegistry::NameOf(std::type_index type) {
    auto& r = Instance();
    auto it = r.names.find(type);
    return it == r.names.end() ? std::string() : it->second;
}

} // namespace Engine
