#pragma once
// Built-in resources of the running engine's asset database, loaded synchronously by path
// without extension ("Ossel/Settings/OsselSettings").
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetDatabase.h"

namespace Engine {

class Resources {
public:
    // The asset at `path`, or null.
    static std::shared_ptr<Asset> Load(const std::string& path) { return AssetDatabase::Current().LoadResource(path); }
    // The asset of type T at `path` (another file of the same name may be of another type).
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(AssetDatabase::Current().LoadResource(
            path, [](const Asset& a) { return dynamic_cast<const T*>(&a) != nullptr; }));
    }
    // Every asset in the folder and beneath it.
    static std::vector<std::shared_ptr<Asset>> LoadAll(const std::string& folder) {
        return AssetDatabase::Current().LoadAllResources(folder);
    }
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAll(folder))
            if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }
};

} // namespace Engine
