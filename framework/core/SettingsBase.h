#pragma once
// Base of the framework's settings assets: JSON data files shipped as built-in resources under
// "Ossel/Settings/<ClassName>". Each subclass names itself with kClassName and reads its fields
// from the asset's JSON text.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/ODebug.h"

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
        std::string path = std::string(ResourceFolder) + std::string(T::kClassName);
        auto text = LoadText(path);
        if (!text) return nullptr;
        auto settings = std::make_shared<T>();
        std::string error;
        if (!settings->FromJsonText(*text, error)) {
            ODebug::LogError("Settings asset {0} is not readable: {1}", path, error);
            return nullptr;
        }
        return settings;
    }

    // Fills the fields from the asset's JSON text; members it lacks keep their defaults.
    virtual bool FromJsonText(std::string_view text, std::string& error) = 0;

private:
    // The text of the built-in resource at path, or nothing when there is none.
    static std::optional<std::string> LoadText(const std::string& path);
};

} // namespace OFramework
