/*
 * Starts the framework: a hook registered during static initialisation calls Initialize, which
 * loads the settings, constructs each named manager through TypeRegistry, hands it to the current
 * FrameworkScope and then initialises the batch. A standard exception from one manager is logged
 * with its name, and the rest go on.
 */
#include "framework/core/Ossel.h"

#include "framework/core/FrameworkScope.h"
#include "framework/core/ODebug.h"
#include "framework/core/OsselSettings.h"
#include "framework/core/TypeRegistry.h"
#include "platform/runtime/Application.h"

namespace OFramework {
namespace {

// The framework starts before the first scene loads, once per engine.
[[maybe_unused]] const bool startupRegistered =
    Engine::Application::RegisterStartupHook("Ossel.Initialize", [] { Ossel::Initialize(); });

// The steps of CreateManager that fail with an error; a type that is no manager answers null.
std::unique_ptr<IManager> Construct(const std::string& typeName) {
    if (typeName.empty()) throw std::invalid_argument("Empty typeName exception");
    const auto* type = TypeRegistry::Find(typeName);
    if (!type) throw std::invalid_argument("Manager type is null exception");
    // Tested before the constructor, so a registered type that is no manager gives null without an
    // error line.
    if (!type->isManager) return nullptr;
    if (!type->nonPublicConstructor) throw std::invalid_argument("Non-Public Constructor() not found! in " + typeName);
    return type->nonPublicConstructor();
}

} // namespace

void Ossel::Initialize() {
    auto& scope = FrameworkScope::Current();
    if (scope.isInitilized) return;
    InitializeManagers();
    // Set even when the settings were missing, so a later Initialize does not try again on this
    // engine.
    scope.isInitilized = true;
}

bool Ossel::IsInitilized() { return FrameworkScope::Current().isInitilized; }

std::shared_ptr<OsselSettings> Ossel::Settings() {
    auto& scope = FrameworkScope::Current();
    // A failed load leaves the field null, so the next call tries to load once more.
    if (!scope.settings) scope.settings = GetSettings<OsselSettings>();
    return scope.settings;
}

IManager* Ossel::CreateManager(const std::string& typeName) {
    try {
        auto manager = Construct(typeName);
        return manager ? FrameworkScope::Current().Adopt(std::move(manager)) : nullptr;
    } catch (const std::exception& e) {
        ODebug::LogError("Add Manager {0} Failed! Detaile : {1}", typeName, e.what());
        return nullptr;
    }
}

void Ossel::InitializeManagers() {
    auto settings = Settings();
    if (!settings) {
        ODebug::LogError("Ossel settings asset {0}{1} is missing: no managers were created",
                         SettingsBase::ResourceFolder, OsselSettings::kClassName);
        return;
    }
    // Every manager exists before the first Initialize, so any may reach any other's Instance.
    struct Made {
        std::string name;
        IManager* manager;
    };
    std::vector<Made> managers;
    for (const auto& name : settings->otherManagers) managers.push_back({name, CreateManager(name)});
    // Last in both passes: the other managers' Initialize calls run before the resource manager's.
    managers.push_back({settings->resManager, CreateManager(settings->resManager)});
    for (const auto& made : managers) {
        // A manager that could not be made stays in the list as null.
        if (!made.manager) continue;
        try {
            made.manager->Initialize();
        } catch (const std::exception& e) {
            ODebug::LogError("{0} Initialize error : {1}", made.name, e.what());
        }
    }
}

} // namespace OFramework
