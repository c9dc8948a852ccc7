/*
 * Builds the service's settings from JSON files and checks the result. Each file is parsed and its
 * members are copied over the settings passed in, so files can be stacked. Loading refuses wrong
 * types and numbers that do not fit; ranges and rules between settings are left to ValidateConfig,
 * which is meant to run once all files and flags are merged. The database location is derived from
 * the merged settings.
 */
#include "backend/Config.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <type_traits>
#include <utility>

#include "backend/Protocol.h"

namespace Star::Backend {
namespace {

// Tells vectors from other types at compile time, so that Holds can check a list element by
// element.
template <class T>
struct IsList : std::false_type {};
template <class V>
struct IsList<std::vector<V>> : std::true_type {};

// Whether `value` is a T as it stands: get<int>() would cut 8686.5 down and wrap 5000000000.
template <class T>
bool Holds(const Json& value) {
    // bool is kept out because std::in_range does not accept it.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // Unsigned numbers are read as unsigned first, since a value above the signed 64-bit range
        // would wrap if read as signed.
        if (value.is_number_unsigned()) return std::in_range<T>(value.get<std::uint64_t>());
        // A number with a fraction is not an integer to the JSON library, so 8686.5 is refused
        // here.
        return value.is_number_integer() && std::in_range<T>(value.get<std::int64_t>());
    } else if constexpr (IsList<T>::value) {
        // One bad element refuses the whole list: [2000, 10.5] is no list of int.
        return value.is_array() && std::all_of(value.begin(), value.end(), Holds<typename T::value_type>);
    } else {
        return true;  // get<>() itself refuses a string or a switch of another type
    }
}

// Copies members of a parsed file into settings and names the file and member in each error. It
// keeps a reference to the root object, which must outlive it. Members that no call asks for are
// ignored.
class Reader {
public:
    Reader(const Json& root, std::string file) : root_(root), file_(std::move(file)) {}

    template <class T>
    void Read(const char* key, T& field) const {
        // At the top level the key is also the name shown in errors; nested members pass a dotted
        // one such as "add_cash.daily_cap".
        Read(root_, key, key, field);
    }

    template <class T>
    void Read(const Json& object, const char* key, const std::string& where, T& field) const {
        const auto it = object.find(key);
        // Absent and null both leave the field as it was, which is what lets one file be read over
        // another.
        if (it == object.end() || it->is_null()) return;
        if (!Holds<T>(*it)) Fail(where, "has the wrong type");
        try {
            // The conversion finishes before the assignment, so a type error leaves the field
            // unchanged.
            field = it->template get<T>();
        } catch (const Json::exception&) {
            Fail(where, "has the wrong type");
        }
    }

    // Answers null when the object is absent, and the caller then skips its members. A JSON null
    // is refused here, unlike in Read.
    const Json* Object(const char* key) const {
        const auto it = root_.find(key);
        if (it == root_.end()) return nullptr;
        if (!it->is_object()) Fail(key, "must be an object");
        return &*it;
    }

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw ConfigError(file_ + ": \"" + where + "\" " + what);
    }

private:
    const Json& root_;
    std::string file_;
};

void ReadWithdrawOptions(const Reader& reader, const Json& withdraw, BackendConfig& config) {
    const auto it = withdraw.find("options");
    if (it == withdraw.end()) return;
    if (!it->is_array()) reader.Fail("withdraw.options", "must be a list");
    // A list in the file replaces the options so far, the built-in ones included, instead of
    // adding to them; an empty list leaves none.
    config.withdrawOptions.clear();
    for (const auto& item : *it) {
        if (!item.is_object()) reader.Fail("withdraw.options", "must hold objects");
        // Each entry starts from zeros, not from an earlier option. An entry without an amount
        // therefore keeps 0, which ValidateConfig refuses.
        WithdrawOption option;
        reader.Read(item, "sku_id", "withdraw.options.sku_id", option.skuId);
        reader.Read(item, "type", "withdraw.options.type", option.type);
        reader.Read(item, "amount", "withdraw.options.amount", option.amount);
        config.withdrawOptions.push_back(option);
    }
}

} // namespace

// Takes the settings by value and answers the changed copy, so when a file is refused the caller
// gets an exception and no half-read result.
BackendConfig LoadConfigFile(const std::string& path, BackendConfig config) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ConfigError(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const std::optional<Json> parsed = Engine::ParseJson(text.str(), &error);
    if (!parsed || !parsed->is_object()) throw ConfigError(path + ": is not a JSON object" + (error.empty() ? "" : " (" + error + ")"));
    const Json& root = *parsed;

    // From here each member is optional. A port of 70000 passes because it fits an int, and is
    // refused later by ValidateConfig; 5000000000 fails at once.
    const Reader reader(root, path);
    reader.Read("bind", config.bind);
    reader.Read("port", config.port);
    reader.Read("stage_path", config.stagePath);
    reader.Read("tls_cert", config.tlsCert);
    reader.Read("tls_key", config.tlsKey);
    reader.Read("io_threads", config.ioThreads);
    reader.Read("db_workers", config.dbWorkers);
    reader.Read("max_connections", config.maxConnections);
    reader.Read("writer_connections", config.writerConnections);
    reader.Read("header_timeout_seconds", config.headerTimeoutSeconds);
    reader.Read("idle_timeout_seconds", config.idleTimeoutSeconds);
    reader.Read("token_lifetime_seconds", config.tokenLifetimeSeconds);
    reader.Read("data_dir", config.dataDir);
    reader.Read("database", config.database);
    reader.Read("busy_timeout_ms", config.busyTimeoutMs);
    reader.Read("log_sync_thread", config.logSyncThread);
    reader.Read("aes_key", config.aesKey);
    reader.Read("sign_key", config.signKey);
    reader.Read("time_window_seconds", config.timeWindowSeconds);
    reader.Read("dev", config.dev);
    reader.Read("clock_file", config.clockFile);
    reader.Read("display_utc_offset_minutes", config.displayUtcOffsetMinutes);
    reader.Read("wechat_app_id", config.wechatAppId);
    // Nested in the file but flat in BackendConfig. Naming one member of the object leaves the
    // others at their earlier values.
    if (const Json* cash = reader.Object("add_cash")) {
        reader.Read(*cash, "per_request_cap", "add_cash.per_request_cap", config.addCashPerRequestCap);
        reader.Read(*cash, "daily_cap", "add_cash.daily_cap", config.addCashDailyCap);
        reader.Read(*cash, "grants_per_minute", "add_cash.grants_per_minute", config.addCashGrantsPerMinute);
    }
    reader.Read("fans_per_push_cap", config.fansPerPushCap);
    if (const Json* withdraw = reader.Object("withdraw")) {
        reader.Read(*withdraw, "daily_count", "withdraw.daily_count", config.withdrawDailyCount);
        ReadWithdrawOptions(reader, *withdraw, config);
    }
    if (const Json* rank = reader.Object("rank")) {
        reader.Read(*rank, "list_size", "rank.list_size", config.rankListSize);
        // The list is replaced as a whole: three rewards in the file mean three prized places, not
        // three changes to the default ten.
        reader.Read(*rank, "rewards", "rank.rewards", config.rankRewards);
        reader.Read(*rank, "rivals_per_day", "rank.rivals_per_day", config.rivalsPerDay);
        reader.Read(*rank, "daily_fans_cap", "rank.daily_fans_cap", config.dailyFansCap);
    }
    return config;
}

void ValidateConfig(const BackendConfig& config) {
    // Throws at the first rule that fails, so one run reports one problem.
    auto require = [](bool ok, const std::string& what) {
        if (!ok) throw ConfigError(what);
    };
    // The size counts bytes, and 32 bytes make 256 bits; a character outside ASCII takes more than
    // one.
    require(config.aesKey.size() == 32, "the AES key must be 32 characters (AES-256)");
    require(!config.signKey.empty(), "the sign key must be set");
    require(config.port >= 0 && config.port <= 65535, "the port must lie in 0..65535");
    require(config.ioThreads >= 1 && config.dbWorkers >= 1, "io_threads and db_workers must be at least 1");
    // Comparing the two emptiness tests accepts both set or neither, and refuses one alone.
    require(config.tlsCert.empty() == config.tlsKey.empty(), "HTTPS needs both a certificate and a key");
    // The emptiness test must come first, as front and back need at least one character. "/prod"
    // passes; "/" alone fails because it also ends with a slash.
    require(!config.stagePath.empty() && config.stagePath.front() == '/' && config.stagePath.back() != '/',
            "the stage path must start with \"/\" and not end with one");
    require(config.clockFile.empty() || config.dev, "a clock file is for development mode only");
    require(config.timeWindowSeconds > 0, "the time window must be positive");
    require(config.addCashPerRequestCap > 0 && config.addCashDailyCap > 0 && config.addCashGrantsPerMinute > 0,
            "the add-cash caps must be positive");
    require(config.fansPerPushCap > 0 && config.dailyFansCap > 0, "the fans caps must be positive");
    require(config.maxConnections >= 1, "max_connections must be at least 1");
    require(config.writerConnections >= 1, "writer_connections must be at least 1");
    require(config.headerTimeoutSeconds >= 1 && config.idleTimeoutSeconds >= 1, "the connection time-outs must be at least 1 s");
    require(config.tokenLifetimeSeconds >= 1, "the token lifetime must be positive");
    require(config.database.empty() || Db::ParseLocation(config.database).has_value(),
            "the database must be \"sqlite:PATH\" or \"postgresql://...\"");
    require(config.withdrawDailyCount >= 0, "the daily withdrawal limit cannot be negative");
    std::set<int> skus;
    for (const auto& option : config.withdrawOptions) {
        require(option.amount > 0, "every withdrawal option needs a positive amount");
        // insert reports false in second when the sku_id is already in the set, which is how a
        // duplicate is found.
        require(skus.insert(option.skuId).second, "withdrawal option sku_id " + std::to_string(option.skuId) + " is listed twice");
    }
    // Zero is allowed: a place may be listed without a prize.
    for (int reward : config.rankRewards) require(reward >= 0, "rank rewards cannot be negative");
    require(config.rankListSize >= 0 && config.rivalsPerDay >= 0, "rank sizes cannot be negative");
}

// With the default data folder this gives star-backend.sqlite3 inside "data", relative to the
// working directory.
std::string DatabasePath(const BackendConfig& config) {
    return (std::filesystem::path(config.dataDir) / "star-backend.sqlite3").string();
}

Db::Location DatabaseLocation(const BackendConfig& config) {
    if (config.database.empty()) return Db::Location{Db::Dialect::Sqlite, DatabasePath(config)};
    auto location = Db::ParseLocation(config.database);
    // Repeats a check of ValidateConfig because admin commands come here without it.
    if (!location) throw ConfigError("the database must be \"sqlite:PATH\" or \"postgresql://...\"");
    return *location;
}

} // namespace Star::Backend
