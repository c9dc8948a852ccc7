/*
 * Keeps the preferences in memory and writes them to one JSON file. The static functions at the
 * end forward to the runtime's PrefsStore, which reads the file on the first access to a key.
 * Changes only set a dirty flag, and Save writes the whole file when that flag is set. Entries
 * that fit none of the three types are held apart and written back unchanged. A file that cannot
 * be read is copied aside, or else left alone for as long as this store lives.
 */
#include "platform/runtime/PlayerPrefs.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <variant>

#include "platform/json/Json.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace Engine {
namespace {

// Stored sorted by key, as the file shows them.
using Json = nlohmann::json;
using Value = std::variant<int, float, std::string>;

// The shortest decimal that reads back as the same float, so the file shows 0.3, not
// 0.30000001192092896.
double ShortestDouble(float value) {
    char text[32];
    // No zero byte is written after the digits, so the end pointer marks where the text stops.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double result = value;
    std::from_chars(text, end, result);
    return result;
}

class PrefsStore {
public:
    PrefsStore() {
        // Bound to the store, which the runtime destroys before the notices' state.
        onPause_ = Application::OnPause([this](const bool& paused) {
            if (paused) Save();
        });
        onQuit_ = Application::OnQuit([this](const Unit&) { Save(); });
    }

    template <class T>
    T Get(const std::string& key, const T& defaultValue) {
        std::lock_guard lock(mutex_);
        Load();
        // Looks only among the typed values, so a key of another kind answers the default although
        // Has says it exists.
        auto it = values_.find(key);
        if (it == values_.end()) return defaultValue;
        const T* value = std::get_if<T>(&it->second);
        return value ? *value : defaultValue;
    }

    void Set(const std::string& key, Value value) {
        std::lock_guard lock(mutex_);
        Load();
        // A key lives in one of the two maps at a time. Without this, the old entry would stay
        // behind and come back after a delete or a save.
        foreign_.erase(key);
        auto [it, added] = values_.try_emplace(key, value);
        if (!added) {
            // The type counts as well: setting 1.0f over the int 1 is a change.
            if (it->second == value) return;
            it->second = std::move(value);
        }
        dirty_ = true;
    }

    bool Has(const std::string& key) {
        std::lock_guard lock(mutex_);
        Load();
        return values_.contains(key) || foreign_.contains(key);
    }

    void Delete(const std::string& key) {
        std::lock_guard lock(mutex_);
        Load();
        if (values_.erase(key) + foreign_.erase(key) > 0) dirty_ = true;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        Load();
        if (values_.empty() && foreign_.empty()) return;
        values_.clear();
        foreign_ = Json::object();
        dirty_ = true;
    }

    bool Save() {
        std::lock_guard lock(mutex_);
        // Only calls that have loaded the file set the flag, so past this point path_ is known. A
        // store nobody changed answers true without touching the disk.
        if (!dirty_) return true;
        if (keepFile_) {
            Debug::LogError("PlayerPrefs: not saving over " + path_ + ", which could not be read or kept aside");
            return false;
        }
        std::string error;
        if (!Files::WriteAtomic(path_, Serialize(), &error)) {
            Debug::LogError("PlayerPrefs: cannot save " + path_ + ": " + error);
            // The flag stays set, so the next Save tries again.
            return false;
        }
        dirty_ = false;
        return true;
    }

private:
    void Load() {
        if (loaded_) return;
        // Set before reading, so a failed load is reported once and not tried again on every call.
        loaded_ = true;
        path_ = Application::persistentDataPath() + "/prefs.json";
        if (!Files::Exists(path_)) return;
        auto text = Files::ReadAll(path_);
        std::string problem = "it cannot be read";
        // Stored values of other kinds are copied and written back level by level: the engine's
        // parser refuses a file nested deeper than its limit rather than overflow the stack.
        if (text) {
            if (auto parsed = ParseJson(*text, &problem)) {
                if (parsed->is_object()) return Unpack(Json(*parsed));
                problem = "it does not hold an object";
            }
        }
        std::string copy;
        // With a copy kept, later saves may replace the unreadable file.
        if (Files::CopyAside(path_, ".corrupt-", &copy)) {
            Debug::LogError("PlayerPrefs: " + path_ + " is unreadable (" + problem + "); kept it as " + copy +
                            " and started empty");
        } else {
            // The file on disk is then the only copy, so Save refuses from here on.
            keepFile_ = true;
            Debug::LogError("PlayerPrefs: " + path_ + " is unreadable (" + problem +
                            ") and could not be kept aside; started empty and will not write over it");
        }
    }

    void Unpack(const Json& root) {
        for (const auto& [key, value] : root.items()) {
            if (value.is_string()) {
                values_.emplace(key, value.get<std::string>());
            } else if (value.is_number_integer() && value >= std::numeric_limits<int>::min() &&
                       value <= std::numeric_limits<int>::max()) {
                values_.emplace(key, value.get<int>());
            } else if (value.is_number_float() && std::isfinite(value.get<double>()) &&
                       std::abs(value.get<double>()) <= std::numeric_limits<float>::max()) {
                // Numbers out of range are not squeezed in: 3000000000 is above the largest int
                // and 1e300 above the largest float, so both take the branch below.
                values_.emplace(key, static_cast<float>(value.get<double>()));
            } else {
                // Kept as it is and written back, but not readable as an int, float or text.
                foreign_[key] = value;
                Debug::LogWarning("PlayerPrefs: the stored value of \"" + key + "\" is not an int, float or text");
            }
        }
    }

    std::string Serialize() const {
        // Starts from the kept entries and adds the typed ones. The two sets share no key, so
        // neither overwrites the other.
        Json root = foreign_;
        for (const auto& [key, value] : values_) {
            std::visit(
                [&, &key = key](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // A whole number such as 2.0f is written as 2.0, so it loads as a float again
                    // and not as an int.
                    if constexpr (std::is_same_v<T, float>) root[key] = ShortestDouble(v);
                    else root[key] = v;
                },
                value);
        }
        // Texts that are not valid UTF-8 cannot be written as JSON; bad bytes become U+FFFD.
        return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    }

    // Guards the fields below it, up to the subscriptions. It is not recursive and is held while
    // Load and Save log, so a log sink must not call PlayerPrefs.
    std::mutex mutex_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool keepFile_ = false;
    std::string path_;
    std::map<std::string, Value> values_;
    Json foreign_ = Json::object();
    Subscription onPause_;
    Subscription onQuit_;
};

PrefsStore& Store() { return Runtime::Current().Service<PrefsStore>(); }

} // namespace

bool PlayerPrefs::HasKey(const std::string& key) { return Store().Has(key); }
// The default's type picks the type to look for. After SetInt stores 1, GetFloat with a default of
// 0.5 answers 0.5, as nothing is converted.
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Store().Get(key, defaultValue); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Store().Set(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Store().Get(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Store().Set(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().Get(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Store().Set(key, value); }
void PlayerPrefs::DeleteKey(const std::string& key) { Store().Delete(key); }
void PlayerPrefs::DeleteAll() { Store().Clear(); }
bool PlayerPrefs::Save() { return Store().Save(); }

} // namespace Engine
