#pragma once
// The reference back end a bot run plays against: star-backend on 127.0.0.1 with the
// development configuration, its own data folder, and a clock file that the run's fake clock
// writes, so the service's days, time window and daily caps follow the game's clock. It can be
// killed (SIGKILL) and started again on the same port and data, as a fault run does.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/ChildProcess.h"

namespace Star::Bot {

struct BackEndSetup {
    std::filesystem::path program;  // star-backend
    std::filesystem::path config;   // its development configuration
    std::filesystem::path dataDir;  // the database and the clock file
    std::vector<std::string> flags; // more flags after the configuration
};

// The service's clock file, which it reads for the time (Unix seconds): replaced by a rename, so
// the service reads the old second or the new one.
class ClockFile {
public:
    explicit ClockFile(std::filesystem::path path) : path_(std::move(path)) {}
    // Cheap when the second has not changed.
    void Set(std::int64_t utcSeconds);
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::int64_t seconds_ = 0;
};

class BackEnd {
public:
    explicit BackEnd(BackEndSetup setup);
    ~BackEnd();
    BackEnd(const BackEnd&) = delete;
    BackEnd& operator=(const BackEnd&) = delete;

    // Starts the service (on a free port the first time, on the same one afterwards) with its
    // clock at `utcSeconds`; throws std::runtime_error with its output when it does not start.
    void Start(std::int64_t utcSeconds);
    // Ends it at once with SIGKILL: whatever it had not committed is gone.
    void Kill();
    bool Running() const { return process_ && process_->Running(); }

    // Sets the service's clock; cheap when the second has not changed.
    void SetClock(std::int64_t utcSeconds) { clock_.Set(utcSeconds); }
    const std::filesystem::path& ClockFilePath() const { return clock_.Path(); }

    // "http://127.0.0.1:PORT/prod"
    const std::string& BaseUrl() const { return baseUrl_; }
    // Runs "star-backend admin ARGS" on this service's database; its output (throws when the
    // command fails).
    std::string Admin(const std::vector<std::string>& args) const;
    // The cash balance the service's ledger holds for an account (fen), from "admin ledger".
    std::int64_t LedgerBalance(std::int32_t uid) const;
    // What the service printed since it was last started.
    std::string Output() const { return process_ ? process_->Output() : std::string(); }

private:
    std::vector<std::string> CommonArgs() const;

    BackEndSetup setup_;
    ClockFile clock_;
    std::unique_ptr<Engine::ChildProcess> process_;
    int port_ = 0;
    std::string baseUrl_;
};

} // namespace Star::Bot
