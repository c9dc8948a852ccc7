/*
 * Turns command-line arguments into either a call of the serve function or one admin command
 * against the database. Parsing only fills variables and, for an admin command, stores a closure
 * in command; the work starts after the whole line has been read. Both ways then resolve the
 * settings from the defaults, the configuration files and the flags, in that order. The parser
 * keeps pointers to the variables it fills, so these have to stay in place until the run is over.
 */
#include "backend/Cli.h"

#include <CLI/CLI.hpp>
#include <type_traits>

#include "backend/Admin.h"
#include "backend/Schema.h"
#include "backend/Service.h"

namespace Star::Backend {
namespace {

// Flags land in a scratch configuration; those given on the command line are copied over the
// file's values afterwards, so flags override the file whatever their order.
class Flags {
public:
    // The parser holds addresses inside scratch_ and the stored closures hold this, so a Flags
    // object must not be copied or moved once Add has been called.
    explicit Flags(CLI::App& app) : app_(app) {}

    // A bool member becomes a switch ("--dev,!--no-dev"), anything else an option with a value.
    template <class T>
    void Add(const char* name, T BackendConfig::*member, const char* help) {
        CLI::Option* option = nullptr;
        if constexpr (std::is_same_v<T, bool>) option = app_.add_flag(name, scratch_.*member, help);
        else option = app_.add_option(name, scratch_.*member, help);
        // The count tells a flag that was given from one left at its default. If a file sets port
        // 9000 and --port is absent, the count is 0 and the scratch value 8686 does not replace
        // 9000.
        overrides_.push_back([option, member, this](BackendConfig& config) {
            if (option->count() > 0) config.*member = scratch_.*member;
        });
    }

    // Each file is read over the ones before it (a profile over the development configuration).
    BackendConfig Resolve(const std::vector<std::string>& configFiles) const {
        BackendConfig config;
        // The result of one file is the base of the next, so a later file changes just the members
        // it names.
        for (const auto& file : configFiles) config = LoadConfigFile(file, std::move(config));
        for (const auto& apply : overrides_) apply(config);
        return config;
    }

private:
    CLI::App& app_;
    BackendConfig scratch_;
    std::vector<std::function<void(BackendConfig&)>> overrides_;
};

// One set of variables serves all the admin commands, which works because a run carries out a
// single one of them. A uid of 0 stands for no account given, and an empty day for the command's
// own default.
struct AdminArgs {
    std::int64_t uid = 0;
    std::int64_t ranking = 0;
    std::int64_t reward = 0;
    std::string day;
    bool allAccounts = false;
};

// Registers the admin commands. The options write into a, and the chosen command leaves its work
// in command for the caller to run, so out, a and command must outlive both the parsing and that
// run.
void AddAdminCommands(CLI::App& app, const std::function<BackendConfig()>& resolve, std::ostream& out, AdminArgs& a,
                      std::function<int()>& command) {
    CLI::App* admin = app.add_subcommand("admin", "Inspect and adjust the service's database");
    // Plain "admin" without a command after it is a parse error.
    admin->require_subcommand(1);
    // Lets options of the main program follow the command's name, as in "admin ledger 5 --database
    // sqlite:PATH"; each command below needs the same setting to pass them upwards.
    admin->fallthrough();

    // A command opens the database directly (it works while the service runs, thanks to WAL)
    // and runs its body with it and the clock's reading once parsing has finished.
    using Body = std::function<int(Db::Connection&, std::int64_t now)>;
    // Captures resolve by copy, because the caller's function may be a temporary that is gone by
    // the time the command runs. Answers the new subcommand so that its options can be attached.
    auto add = [admin, resolve, &command](const char* name, const char* help, Body body) {
        CLI::App* sub = admin->add_subcommand(name, help);
        sub->fallthrough();
        sub->callback([resolve, &command, body] {
            command = [resolve, body] {
                const BackendConfig config = resolve();
                // Admin commands do not pass through ValidateConfig, so they need no AES or sign
                // key; a malformed database setting is still caught by DatabaseLocation.
                const auto db = OpenMigrated(DatabaseLocation(config), config.busyTimeoutMs);
                return body(*db, ClockFor(config)());
            };
        });
        return sub;
    };
    // Shared answer for an unknown uid: a line on out and exit status 1.
    auto noAccount = [&out, &a] {
        out << "no account " << a.uid << '\n';
        return 1;
    };
    // Days are "YYYY-MM-DD" (UTC), "today" or "yesterday".
    auto day = [&out, &a](std::int64_t now, const char* fallback) -> std::optional<std::int64_t> {
        // The fallback differs by command: set-rank works on yesterday, reset-day on today.
        const std::string text = a.day.empty() ? fallback : a.day;
        const auto number = Admin::ParseDay(text, now);
        if (!number) out << "not a day: " << text << '\n';
        return number;
    };

    add("list-accounts", "List every account", [&out](Db::Connection& db, std::int64_t) {
        Admin::ListAccounts(db, out);
        return 0;
    });

    add("ledger", "Show an account's cash ledger", [&out, &a, noAccount](Db::Connection& db, std::int64_t) {
        return Admin::ShowLedger(db, a.uid, out) ? 0 : noAccount();
    })->add_option("uid", a.uid, "Account id")->required();

    CLI::App* setRank = add("set-rank", "Set an account's place and prize in a day's rank (default yesterday)",
                            [&out, &a, noAccount, day](Db::Connection& db, std::int64_t now) {
                                // The day is parsed before the database is changed, so a mistyped
                                // date ends the command with status 1 and nothing written.
                                const auto rankDay = day(now, "yesterday");
                                if (!rankDay) return 1;
                                if (!Admin::SetRank(db, a.uid, *rankDay, a.ranking, a.reward)) return noAccount();
                                out << "account " << a.uid << ": place " << a.ranking << ", prize " << a.reward << " fen\n";
                                return 0;
                            });
    setRank->add_option("uid", a.uid, "Account id")->required();
    // Place and prize are checked while parsing, so a negative number never reaches SetRank.
    setRank->add_option("ranking", a.ranking, "Place (1 = first; 0 = none)")->required()->check(CLI::NonNegativeNumber);
    setRank->add_option("reward_cash", a.reward, "Prize in fen")->required()->check(CLI::NonNegativeNumber);
    setRank->add_option("--day", a.day, "The rank's day");

    CLI::App* resetDay = add("reset-day", "Clear a day's cash granted, withdrawals and fans",
                             [&out, &a, day](Db::Connection& db, std::int64_t now) {
                                 const auto resetDay = day(now, "today");
                                 if (!resetDay) return 1;
                                 // The uid is optional for this command, so leaving out both it
                                 // and --all must be refused here, before anything is cleared.
                                 if (!a.allAccounts && a.uid == 0) {
                                     out << "name an account or pass --all\n";
                                     return 1;
                                 }
                                 // No uid means every account to ResetDay; --all wins when a uid
                                 // is given as well.
                                 const auto uid = a.allAccounts ? std::nullopt : std::optional(a.uid);
                                 out << "reset day " << *resetDay << " for " << Admin::ResetDay(db, *resetDay, uid) << " account(s)\n";
                                 return 0;
                             });
    resetDay->add_option("uid", a.uid, "Account id (omit with --all)");
    resetDay->add_flag("--all", a.allAccounts, "Every account");
    resetDay->add_option("--day", a.day, "The day (default today)");

    add("unflag", "Lift an account's abnormal-behaviour mark", [&out, &a, noAccount](Db::Connection& db, std::int64_t) {
        if (!Admin::Unflag(db, a.uid)) return noAccount();
        out << "account " << a.uid << " is no longer marked abnormal\n";
        return 0;
    })->add_option("uid", a.uid, "Account id")->required();
}

} // namespace

// Exit status: 0 or 1 from an admin command, the result of serve when serving, the parser's own
// code for a command-line error, and 2 for any other exception derived from std::exception.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<int(const BackendConfig&)>& serve) {
    CLI::App app("star-backend: the game's reference back end", "star-backend");
    std::vector<std::string> configFiles;
    app.add_option("--config", configFiles, "JSON configuration file; several are read in order, each over the last")
        ->check(CLI::ExistingFile)
        ->take_all();
    Flags flags(app);
    // Not every setting has a flag: the stage path, the time window and the withdrawal options,
    // for example, come from the configuration files alone.
    flags.Add("--bind", &BackendConfig::bind, "Address to listen on");
    flags.Add("--port", &BackendConfig::port, "Port (0 picks a free one)");
    flags.Add("--data-dir", &BackendConfig::dataDir, "Folder of the SQLite database (without --database)");
    flags.Add("--database", &BackendConfig::database, "sqlite:PATH or postgresql://... (default: the SQLite file in the data folder)");
    flags.Add("--aes-key", &BackendConfig::aesKey, "AES-256 key (32 characters)");
    flags.Add("--sign-key", &BackendConfig::signKey, "Signature key");
    // The "!" form makes --no-dev store false on the same option, so it counts as given and can
    // switch off a dev setting that a file turned on.
    flags.Add("--dev,!--no-dev", &BackendConfig::dev, "Development mode: simulated rivals, simulator WeChat codes");
    flags.Add("--clock-file", &BackendConfig::clockFile, "Development mode: read the clock (Unix seconds) from this file");
    flags.Add("--tls-cert", &BackendConfig::tlsCert, "Certificate chain (PEM): serve HTTPS");
    flags.Add("--tls-key", &BackendConfig::tlsKey, "Private key (PEM)");
    flags.Add("--io-threads", &BackendConfig::ioThreads, "Network threads");
    flags.Add("--db-workers", &BackendConfig::dbWorkers, "Database worker threads");
    flags.Add("--writer-connections", &BackendConfig::writerConnections, "PostgreSQL: connections that write at once");
    flags.Add("--add-cash-cap", &BackendConfig::addCashPerRequestCap, "Most fen one add-cash grant may carry");
    flags.Add("--add-cash-daily-cap", &BackendConfig::addCashDailyCap, "Most fen granted per account and day");
    flags.Add("--add-cash-per-minute", &BackendConfig::addCashGrantsPerMinute, "Most grants per account and minute");
    flags.Add("--fans-cap", &BackendConfig::fansPerPushCap, "Most fans (x10,000) per push");
    flags.Add("--daily-fans-cap", &BackendConfig::dailyFansCap, "Most fans (x10,000) per account and day");
    flags.Add("--max-connections", &BackendConfig::maxConnections, "Open connections before new ones are refused (503)");
    flags.Add("--withdraw-daily-limit", &BackendConfig::withdrawDailyCount, "Withdrawals per account and day");

    // Holds references to values that are complete only after parsing, so it must not be called
    // earlier.
    const auto resolve = [&flags, &configFiles] { return flags.Resolve(configFiles); };
    std::function<int()> command;
    AdminArgs adminArgs;
    AddAdminCommands(app, resolve, out, adminArgs, command);

    // This overload of CLI11's parse takes its arguments last first, because it consumes them from
    // the back of the vector.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
        // Still empty when no admin command was named, and then the program serves.
        if (command) return command();
        const BackendConfig config = resolve();
        // Checked after the flags are applied, so a file may leave out the keys when flags supply
        // them.
        ValidateConfig(config);
        return serve(config);
    } catch (const CLI::ParseError& error) {
        // Requests for help arrive here too: CLI11 throws them as parse errors, and exit prints
        // the text and answers 0.
        return app.exit(error, out, err);
    } catch (const std::exception& error) {
        err << "star-backend: " << error.what() << '\n';
        return 2;
    }
}

} // namespace Star::Backend
