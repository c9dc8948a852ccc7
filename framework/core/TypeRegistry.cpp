/*
 * Keeps one process-wide, mutex-guarded map from full type name to entry, filled by static
 * registrars and read through Find.
 */
#include "framework/core/TypeRegistry.h"

#include <map>
#include <mutex>

namespace OFramework {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, TypeRegistry::Entry, std::less<>> entries;
};

// Built on first use, because registrars in other source files may run before this file's own
// statics.
Registry& Types() {
    static Registry registry;
    return registry;
}

} // namespace

bool TypeRegistry::Add(Entry entry) {
    auto& registry = Types();
    std::lock_guard lock(registry.mutex);
    auto name = entry.fullName;
    return registry.entries.emplace(std::move(name), std::move(entry)).second;
}

// The pointer outlives the lock: map nodes do not move and entries are never erased.
const TypeRegistry::Entry* TypeRegistry::Find(std::string_view fullName) {
    auto& registry = Types();
    std::lock_guard lock(registry.mutex);
    auto it = registry.entries.find(fullName);
    return it == registry.entries.end() ? nullptr : &it->second;
}

} // namespace OFramework
