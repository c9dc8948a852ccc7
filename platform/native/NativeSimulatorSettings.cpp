/*
 * Turns JSON text into simulator settings, member by member, and answers which failure and which
 * fill rate hold for a placement. Load starts from the built-in defaults and runs Apply on the
 * settings file and then on the environment variable, so the later text wins wherever both name a
 * member. Apply hands each known member to a Reader, which checks its kind before it writes, so
 * one bad member costs only itself. The lookups at the end of the chain read the stored fields and
 * change nothing.
 */
#include "platform/native/NativeSimulatorSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

#include "platform/json/Json.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"

namespace Engine {
namespace {

using json = Json;

// Holds references only, so the parsed object and the origin text must outlive it; Apply keeps
// both for the length of its call.
struct Reader {
    const json& object;
    std::string_view origin;

    // Reads `name` through `read` when present; a member of the wrong kind is logged and skipped.
    void Field(const char* name, const std::function<bool(const json&)>& read) const {
        // An absent member is skipped silently, while one that is present with a JSON null goes to
        // `read`, is refused there and gets logged.
        auto it = object.find(name);
        if (it == object.end()) return;
        if (!read(*it)) Debug::LogError(Format("Native SDK simulator settings ({0}): bad value for \"{1}\"", origin, name));
    }
    void Bool(const char* name, bool& out) const {
        // The comma expression makes the result true whatever was assigned; without it, a valid
        // `false` would be reported as a bad value.
        Field(name, [&](const json& v) { return v.is_boolean() && (out = v.get<bool>(), true); });
    }
    void Seconds(const char* name, double& out) const {
        // Zero is allowed and a negative number is refused, which leaves `out` as it was.
        Field(name, [&](const json& v) { return v.is_number() && v.get<double>() >= 0 && (out = v.get<double>(), true); });
    }
    void Int(const char* name, std::int32_t& out) const {
        Field(name, [&](const json& v) { return v.is_number_integer() && (out = v.get<std::int32_t>(), true); });
    }
    void Text(const char* name, std::string& out) const {
        Field(name, [&](const json& v) { return v.is_string() && (out = v.get<std::string>(), true); });
    }
    void TextMap(const char* name, std::map<std::string, std::string>& out) const {
        Field(name, [&](const json& v) {
            if (!v.is_object()) return false;
            // Entries gather in a separate map, so a non-string value halfway through leaves `out`
            // untouched. On success the new map replaces the old one whole: keys from an earlier
            // text do not survive.
            std::map<std::string, std::string> read;
            for (auto& [key, value] : v.items()) {
                if (!value.is_string()) return false;
                read[key] = value.get<std::string>();
            }
            out = std::move(read);
            return true;
        });
    }
    template <class T>
    void List(const char* name, std::vector<T>& out, bool (json::*kind)() const noexcept) const {
        Field(name, [&](const json& v) {
            // Every element is checked before the conversion, so one wrong element refuses the
            // whole list. An empty array passes and empties `out`, which for `failurePlacements`
            // widens the failure to every placement.
            if (!v.is_array() || !std::all_of(v.begin(), v.end(), [&](const json& e) { return (e.*kind)(); })) return false;
            out = v.get<std::vector<T>>();
            return true;
        });
    }
    template <class E>
    void Choice(const char* name, E& out, std::initializer_list<std::pair<const char*, E>> choices) const {
        Field(name, [&](const json& v) {
            if (!v.is_string()) return false;
            // The match is exact and case-sensitive; an unknown word falls through to false and
            // keeps the current choice.
            for (auto& [text, value] : choices)
                if (v.get<std::string>() == text) return out = value, true;
            return false;
        });
    }
};

// What the reference back end accepts after "devwx-": 1 to 64 of A-Z a-z 0-9 _ -.
bool IsOpenId(const std::string& text) {
    return !text.empty() && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

bool IsShare(const json& v) { return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1; }

// A share for every placement, or an object of placement -> share where "*" stands for the
// placements it does not name. All or nothing: one bad share keeps every rate as it was.
bool ReadFillRates(const json& v, double& all, std::map<std::string, double>& perPlacement) {
    // A bare number drops the per-placement rates too, so 0.3 then holds for placements that had a
    // rate of their own.
    if (IsShare(v)) {
        all = v.get<double>();
        perPlacement.clear();
        return true;
    }
    if (!v.is_object()) return false;
    // Without a "*" member the general rate stays as it was. With it, {"*": 0.2, "home": 0.5}
    // gives "home" 0.5 and every other placement 0.2.
    double others = all;
    std::map<std::string, double> read;
    for (auto& [placement, share] : v.items()) {
        if (!IsShare(share)) return false;
        if (placement == "*") others = share.get<double>();
        else read[placement] = share.get<double>();
    }
    // Written only once every share has passed, so {"home": 0.5, "shop": 2} changes neither the
    // general rate nor the map.
    all = others;
    perPlacement = std::move(read);
    return true;
}

} // namespace

bool NativeSimulatorSettings::FailsFor(std::string_view placement) const {
    if (failure == NativeAdFailure::None) return false;
    return failurePlacements.empty() ||
           std::find(failurePlacements.begin(), failurePlacements.end(), placement) != failurePlacements.end();
}

NativeAdFailure NativeSimulatorSettings::FailureFor(std::string_view placement) const {
    return FailsFor(placement) ? failure : NativeAdFailure::None;
}

double NativeSimulatorSettings::FillRateFor(std::string_view placement) const {
    // The map compares std::string keys only, hence the copy of the view.
    auto it = fillRates.find(std::string(placement));
    return it == fillRates.end() ? fillRate : it->second;
}

bool NativeSimulatorSettings::Apply(std::string_view jsonText, std::string_view origin) {
    // Text that does not parse becomes a JSON null, so it takes the same refusal as an array or a
    // number, before any field has been touched.
    json object = ParseJson(jsonText).value_or(json());
    if (!object.is_object()) {
        Debug::LogError(Format("Native SDK simulator settings ({0}) are not a JSON object; using the defaults", origin));
        return false;
    }
    Reader r{object, origin};
    r.Bool("initSuccessful", initSuccessful);
    r.Seconds("loadDelaySeconds", loadDelaySeconds);
    r.Seconds("videoSeconds", videoSeconds);
    r.Seconds("interstitialSeconds", interstitialSeconds);
    r.Choice("rewardOrder", rewardOrder,
             {{"rewardFirst", NativeRewardOrder::RewardFirst}, {"closeFirst", NativeRewardOrder::CloseFirst}});
    r.Seconds("rewardGapSeconds", rewardGapSeconds);
    r.Choice("failure", failure,
             {{"none", NativeAdFailure::None},
              {"noFill", NativeAdFailure::NoFill},
              {"neverAnswer", NativeAdFailure::NeverAnswer},
              {"errorDuringShow", NativeAdFailure::ErrorDuringShow},
              {"silentShow", NativeAdFailure::SilentShow}});
    r.List("failurePlacements", failurePlacements, &json::is_string);
    r.Int("noFillCode", noFillCode);
    r.Text("noFillMessage", noFillMessage);
    r.Field("fillRate", [&](const json& v) { return ReadFillRates(v, fillRate, fillRates); });
    // Only an unsigned integer is taken: -1 or 1.5 is logged and the seed stays.
    r.Field("fillSeed", [&](const json& v) { return v.is_number_unsigned() && (fillSeed = v.get<std::uint64_t>(), true); });
    r.Seconds("interruptSeconds", interruptSeconds);
    r.Seconds("authDelaySeconds", authDelaySeconds);
    r.Field("wechatOpenId", [&](const json& v) { return v.is_string() && IsOpenId(v.get<std::string>()) && (wechatOpenId = v.get<std::string>(), true); });
    r.Bool("authFails", authFails);
    r.Text("channel", channel);
    r.Text("userGroup", userGroup);
    r.Int("payPlatform", payPlatform);
    r.List("installedApps", installedApps, &json::is_number_integer);
    r.TextMap("environment", environment);
    // Kept as text again after the check, so the field holds a JSON object whenever it was set
    // from here.
    r.Field("remoteConfig", [&](const json& v) { return v.is_object() && (remoteConfig = ToJsonText(v), true); });
    r.TextMap("variables", variables);
    r.TextMap("sharedParameters", sharedParameters);
    return true;
}

NativeSimulatorSettings NativeSimulatorSettings::Load(const std::filesystem::path& dataFolder) {
    NativeSimulatorSettings settings;
    auto file = (dataFolder / kNativeSimulatorSettingsFile).string();
    // For example, a file with {"videoSeconds": 8, "failure": "noFill"} and a variable with
    // {"videoSeconds": 2} end as 2 seconds with the no-fill failure still on.
    if (auto text = Files::ReadAll(file)) settings.Apply(*text, file);
    if (const char* variable = std::getenv(kNativeSimulatorSettingsVariable); variable && *variable)
        settings.Apply(variable, kNativeSimulatorSettingsVariable);
    return settings;
}

} // namespace Engine
