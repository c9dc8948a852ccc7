#pragma once
// The engine's persistent preferences: small ints, floats and texts by key, kept in
// "prefs.json" in the data folder. Loaded on first use; written by Save() and whenever the
// application is paused or quits. A key holds one type at a time: reading it as another type
// answers the default.
#include <string>

namespace Engine {

class PlayerPrefs {
public:
    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes unsaved changes; false (with a log line) when the file cannot be written.
    static bool Save();
};

} // namespace Engine
