#include "backend/Cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>

#include "backend/Admin.h"
#include "backend/Schema.h"
#include "backend/Service.h"

namespace Star::Backend {
namespace {

// Flags land in a scratch configuration; those given on the command line are copied over the
// file's values afterwards, so flags override the file whatever their order.
class Flags {
public:
    explicit Flags(CLI::App& app) : app_(app) {}

    template <class T>
    void Add(const char* name, T BackendConfig::*member, const char* help) {
        CLI::Option* option = app_.add_option(name, scratch_.*member, help);
        overrides_.push_back([option, member, this](BackendConfig& config) {
            if (option->count() > 0) config.*member = scratch_.*member;
        });
    }

    void AddSwitch(const char* name, bool BackendConfig::*member, const char* help) {
        CLI::Option* option = app_.add_flag(name, scratch_.*member, help);
        overrides_.push_back([option, member, this](BackendConfig& config) {
            if (option->count() > 0) config.*member = scratch_.*member;
        });
    }

    BackendConfig Resolve(const std::string& configFile) const {
        BackendConfig config = configFile.empty() ? BackendConfig{} : LoadConfigFile(configFile);
        for (const auto& apply : overrides_) apply(config);
        return config;
    }

private:
    CLI::App& app_;
    BackendConfig scratch_;
    std::vector<std::function<void(BackendConfig&)>> overrides_;
};

struct AdminArgs {
    std::int64_t uid = 0;
    std::int64_t ranking = 0;
    std::int64_t reward = 0;
    std::string day;
    bool allAccounts = false;
};

void AddAdminCommands(CLI::App& app, const std::function<BackendConfig()>& resolve, std::ostream& out, AdminArgs& a,
                      std::function<int()>& command) {
    CLI::App* admin = app.add_subcommand("admin", "Inspect and adjust the service's database");
    admin->require_subcommand(1);
    admin->fallthrough();

    // Admin commands open the database directly; they work while the service runs (WAL).
    auto withDb = [resolve](const std::function<int(Sqlite::Connection&, std::int64_t)>& body) {
        return [resolve, body] {
            const BackendConfig config = resolve();
            std::filesystem::create_directories(config.dataDir);
            Sqlite::Connection db(DatabasePath(config), config.busyTimeoutMs);
            MigrateSchema(db);
            return body(db, SystemClock()());
        };
    };
    auto noAccount = [&out](std::int64_t uid) {
        out << "no account " << uid << '\n';
        return 1;
    };

    CLI::App* list = admin->add_subcommand("list-accounts", "List every account");
    list->fallthrough();
    list->callback([&, withDb] {
        command = withDb([&out](Sqlite::Connection& db, std::int64_t) {
            Admin::ListAccounts(db, out);
            return 0;
        });
    });

    CLI::App* ledger = admin->add_subcommand("ledger", "Show an account's cash ledger");
    ledger->fallthrough();
    ledger->add_option("uid", a.uid, "Account id")->required();
    ledger->callback([&, withDb, noAccount] {
        command = withDb([&out, &a, noAccount](Sqlite::Connection& db, std::int64_t) {
            return Admin::ShowLedger(db, a.uid, out) ? 0 : noAccount(a.uid);
        });
    });

    // Both day commands name their day as "YYYY-MM-DD" (UTC), "today" or "yesterday".
    auto parseDay = [&out, &a](std::int64_t now, const char* fallback) -> std::optional<std::int64_t> {
        const std::string text = a.day.empty() ? fallback : a.day;
        const auto day = Admin::ParseDay(text, now);
        if (!day) out << "not a day: " << text << '\n';
        return day;
    };

    CLI::App* setRank = admin->add_subcommand("set-rank", "Set an account's place and prize in a day's rank (default yesterday)");
    setRank->fallthrough();
    setRank->add_option("uid", a.uid, "Account id")->required();
    setRank->add_option("ranking", a.ranking, "Place (1 = first; 0 = none)")->required()->check(CLI::NonNegativeNumber);
    setRank->add_option("reward_cash", a.reward, "Prize in fen")->required()->check(CLI::NonNegativeNumber);
    setRank->add_option("--day", a.day, "The rank's day: YYYY-MM-DD (UTC), today or yesterday");
    setRank->callback([&, withDb, noAccount, parseDay] {
        command = withDb([&out, &a, noAccount, parseDay](Sqlite::Connection& db, std::int64_t now) {
            const auto day = parseDay(now, "yesterday");
            if (!day) return 1;
            if (!Admin::SetRank(db, a.uid, *day, a.ranking, a.reward)) return noAccount(a.uid);
            out << "account " << a.uid << ": place " << a.ranking << ", prize " << a.reward << " fen\n";
            return 0;
        });
    });

    CLI::App* resetDay = admin->add_subcommand("reset-day", "Clear a day's cash granted, withdrawals and fans");
    resetDay->fallthrough();
    resetDay->add_option("uid", a.uid, "Account id (omit with --all)");
    resetDay->add_flag("--all", a.allAccounts, "Every account");
    resetDay->add_option("--day", a.day, "YYYY-MM-DD (UTC), today or yesterday");
    resetDay->callback([&, withDb, parseDay] {
        command = withDb([&out, &a, parseDay](Sqlite::Connection& db, std::int64_t now) {
            const auto dayNumber = parseDay(now, "today");
            if (!dayNumber) return 1;
            if (!a.allAccounts && a.uid == 0) {
                out << "name an account or pass --all\n";
                return 1;
            }
            const int touched = Admin::ResetDay(db, *dayNumber, a.allAccounts ? std::nullopt : std::optional(a.uid));
            out << "reset day " << *dayNumber << " for " << touched << " account(s)\n";
            return 0;
        });
    });

    CLI::App* unflag = admin->add_subcommand("unflag", "Lift an account's abnormal-behaviour mark");
    unflag->fallthrough();
    unflag->add_option("uid", a.uid, "Account id")->required();
    unflag->callback([&, withDb, noAccount] {
        command = withDb([&out, &a, noAccount](Sqlite::Connection& db, std::int64_t) {
            if (!Admin::Unflag(db, a.uid)) return noAccount(a.uid);
            out << "account " << a.uid << " is no longer marked abnormal\n";
            return 0;
        });
    });
}

} // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<int(const BackendConfig&)>& serve) {
    CLI::App app("star-backend: the game's reference back end");
    std::string configFile;
    app.add_option("--config", configFile, "JSON configuration file")->check(CLI::ExistingFile);
    Flags flags(app);
    flags.Add("--bind", &BackendConfig::bind, "Address to listen on");
    flags.Add("--port", &BackendConfig::port, "Port (0 picks a free one)");
    flags.Add("--data-dir", &BackendConfig::dataDir, "Folder of the database");
    flags.Add("--aes-key", &BackendConfig::aesKey, "AES-256 key (32 characters)");
    flags.Add("--sign-key", &BackendConfig::signKey, "Signature key");
    flags.AddSwitch("--dev,!--no-dev", &BackendConfig::dev, "Development mode: simulated rivals, simulator WeChat codes");
    flags.Add("--tls-cert", &BackendConfig::tlsCert, "Certificate chain (PEM): serve HTTPS");
    flags.Add("--tls-key", &BackendConfig::tlsKey, "Private key (PEM)");
    flags.Add("--io-threads", &BackendConfig::ioThreads, "Network threads");
    flags.Add("--db-workers", &BackendConfig::dbWorkers, "Database worker threads");
    flags.Add("--add-cash-cap", &BackendConfig::addCashPerRequestCap, "Most fen one add-cash grant may carry");
    flags.Add("--add-cash-daily-cap", &BackendConfig::addCashDailyCap, "Most fen granted per account and day");
    flags.Add("--add-cash-per-minute", &BackendConfig::addCashGrantsPerMinute, "Most grants per account and minute");
    flags.Add("--fans-cap", &BackendConfig::fansPerPushCap, "Most fans (x10,000) per push");
    flags.Add("--withdraw-daily-limit", &BackendConfig::withdrawDailyCount, "Withdrawals per account and day");

    const auto resolve = [&flags, &configFile] { return flags.Resolve(configFile); };
    std::function<int()> command;
    AdminArgs adminArgs;
    AddAdminCommands(app, resolve, out, adminArgs, command);

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
        if (command) return command();
        const BackendConfig config = resolve();
        ValidateConfig(config);
        return serve(config);
    } catch (const CLI::ParseError& error) {
        return app.exit(error, out, err);
    } catch (const std::exception& error) {
        err << "star-backend: " << error.what() << '\n';
        return 2;
    }
}

} // namespace Star::Backend
