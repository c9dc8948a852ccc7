#pragma once
// Base of the framework's settings assets: JSON data files shipped as built-in resources under
// "Ossel/Settings/<ClassName>". Each subclass names itself with kClassName and reads its fields
// from the asset's JSON.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace OFramework {

class SettingsBase {
public:
    static constexpr std::string_view ResourceFolder = "Ossel/Settings/";

    virtual ~SettingsBase() = default;

    virtual std::string ClassName() const = 0;
    virtual std::string SettingsName() const { return ClassName(); }
    // Orders settings in the editor only.
    virtual int PriotyInWindow() const { return 100; }
    virtual bool IsFade() const { return true; }
    int CompareTo(const SettingsBase& other) const { return PriotyInWindow() - other.PriotyInWindow(); }

    // The asset "Ossel/Settings/" + T's class name, freshly loaded; null when it is missing or
    // is not a settings object (logged).
    template <class T>
    static std::shared_ptr<T> GetSettings() {
        return LoadFromResources<T>();
    }
    template <class T>
    static std::shared_ptr<T> LoadFromResources() {
        auto settings = std::make_shared<T>();
        return Load(std::string(ResourceFolder) + std::string(T::kClassName), *settings) ? settings : nullptr;
    }

    // Fills the fields from the asset's JSON; members it lacks keep their defaults. False, with
    // the reason in `error`, when the JSON is not a settings object.
    virtual bool ReadFields(const nlohmann::ordered_json& data, std::string& error) = 0;

private:
    // Reads the built-in resource at path into settings; false when it is missing or unreadable.
    static bool Load(const std::string& path, SettingsBase& settings);
};

} // namespace OFramework
