#pragma once
// The service's settings: a JSON file, then command-line flags over it.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/Db.h"

namespace Star::Backend {

// A withdrawal option as the cash-out page lists it. Type 1 is the new-player option (once per
// account); type 0 the larger ones.
struct WithdrawOption {
    int skuId = 0;
    int type = 0;
    int amount = 0;  // fen
};

struct BackendConfig {
    // Network
    std::string bind = "127.0.0.1";
    int port = 8686;
    std::string stagePath = "/prod";
    std::string tlsCert;  // HTTPS when both are set
    std::string tlsKey;
    int ioThreads = 2;
    int dbWorkers = 4;
    // PostgreSQL: connections that write at once, each request in its own transaction (the
    // database merges the syncs of commits that meet).
    int writerConnections = 32;
    // Open connections beyond this are answered 503 and closed.
    int maxConnections = 1024;
    // A request's header must arrive within this; a kept-alive connection may idle this long.
    int headerTimeoutSeconds = 15;
    int idleTimeoutSeconds = 120;

    // Storage: "sqlite:PATH" or "postgresql://…"; empty is the SQLite file under dataDir.
    std::string database;
    std::string dataDir = "data";
    int busyTimeoutMs = 5000;
    // SQLite: sync the log on a thread of its own while the next batch is written (for slow
    // disks); answers still wait for their sync, but other connections may read a commit just
    // before it. Off: every commit syncs itself.
    bool logSyncThread = false;

    // Protocol secrets (never logged)
    std::string aesKey;
    std::string signKey;
    int timeWindowSeconds = 300;
    // A token stops working this long after its login (the game then logs in again).
    int tokenLifetimeSeconds = 30 * 86400;

    // Development mode: simulated rivals in the daily rank, simulator WeChat codes accepted.
    bool dev = false;
    // Development mode only: the service's clock is the Unix seconds written in this file
    // (decimal text), read at every use, so a play-testing run on a fake clock moves the
    // service's days with its own. Empty: the system clock.
    std::string clockFile;

    // Cash rules
    int addCashPerRequestCap = 500;   // fen per grant
    int addCashDailyCap = 5000;       // fen per account and day
    int addCashGrantsPerMinute = 10;  // more than this in a minute marks the account abnormal
    int fansPerPushCap = 1000;        // units of 10,000 fans per push
    // Units of 10,000 fans per account and day: every ladder of the game together holds about
    // 1,750 steps, so no day of play gains more.
    int dailyFansCap = 2000;

    // Withdrawals
    int withdrawDailyCount = 1;
    std::vector<WithdrawOption> withdrawOptions = {{1, 1, 30}, {2, 0, 10000}, {3, 0, 20000}, {4, 0, 50000}};

    // Daily rank: the prize of each place, first place first (places past the list win nothing).
    int rankListSize = 50;
    std::vector<int> rankRewards = {2000, 1000, 500, 300, 300, 200, 200, 200, 200, 200};
    int rivalsPerDay = 20;

    // Texts shown to players (withdrawal times) are in this zone.
    int displayUtcOffsetMinutes = 8 * 60;
    std::string wechatAppId = "wxdevstaragency";
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a JSON settings file over `base`; members it does not name keep their values.
// Throws ConfigError naming the file and the member for anything malformed.
BackendConfig LoadConfigFile(const std::string& path, BackendConfig base = {});

// Checks the settings as a whole (keys present and of the right length, sane numbers).
void ValidateConfig(const BackendConfig& config);

// The file holding the service's SQLite database under its data folder.
std::string DatabasePath(const BackendConfig& config);
// Where the service's data lives: `database`, or the SQLite file under the data folder.
// Throws ConfigError for a URL of neither kind.
Db::Location DatabaseLocation(const BackendConfig& config);

} // namespace Star::Backend
