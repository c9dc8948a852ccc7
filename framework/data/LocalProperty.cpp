/*
 * Binds each property type to a getter and setter pair of PlayerPrefs, which the base class uses
 * for the first read and for every later change. Booleans go through an integer, since they are
 * stored as 1 or 0.
 */
#include "framework/data/LocalProperty.h"

#include "platform/runtime/PlayerPrefs.h"

namespace OFramework::Data {

using Engine::PlayerPrefs;

void detail::FlushStore() { PlayerPrefs::Save(); }

bool LocalBoolProperty::GetBool(const std::string& key, bool defaultValue) {
    // The default takes the same integer form, so a missing key with default true yields 1 == 1,
    // while a stored 2 yields false.
    return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void LocalBoolProperty::SetBool(const std::string& key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }

LocalBoolProperty::LocalBoolProperty(std::string key, bool defaultValue)
    : LocalProperty(std::move(key), defaultValue, &GetBool, &SetBool) {}

LocalIntProperty::LocalIntProperty(std::string key, int defaultValue)
    : LocalProperty(std::move(key), defaultValue, &PlayerPrefs::GetInt, &PlayerPrefs::SetInt) {}

LocalFloatProperty::LocalFloatProperty(std::string key, float defaultValue)
    : LocalProperty(std::move(key), defaultValue, &PlayerPrefs::GetFloat, &PlayerPrefs::SetFloat) {}

LocalStringProperty::LocalStringProperty(std::string key, std::string defaultValue)
    : LocalProperty(std::move(key), defaultValue, &PlayerPrefs::GetString, &PlayerPrefs::SetString) {}

} // namespace OFramework::Data
