/*
 * Launches star-backend as a child process, feeds it time through a file and learns its address
 * from what it prints. Start writes the clock, launches the process and takes the base URL and
 * port from its listening line; Kill drops the process but keeps the port for the next Start.
 * Admin runs a second, short-lived process with the same configuration, data folder and clock
 * file, and LedgerBalance parses that process's output.
 */
#include "app/bot/BackEnd.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "platform/runtime/Files.h"

namespace Star::Bot {
namespace {

constexpr std::string_view kListening = "star-backend listening on ";

} // namespace

void ClockFile::Set(std::int64_t utcSeconds) {
    if (utcSeconds == seconds_) return;
    seconds_ = utcSeconds;
    // Not synced: a clock has nothing to keep across a crash of the machine.
    const std::string temporary = path_.string() + ".new";
    if (FILE* out = std::fopen(temporary.c_str(), "w")) {
        std::fprintf(out, "%lld\n", static_cast<long long>(utcSeconds));
        std::fclose(out);
        std::rename(temporary.c_str(), path_.c_str());
    }
}

// clock_ is built from setup_, not from the moved-from parameter, so setup_ must stay declared
// before clock_.
BackEnd::BackEnd(BackEndSetup setup) : setup_(std::move(setup)), clock_(setup_.dataDir / "clock.txt") {
    Engine::Files::CreateDirectories(setup_.dataDir.string());
}

BackEnd::~BackEnd() = default;

std::vector<std::string> BackEnd::CommonArgs() const {
    return {"--config", setup_.config.string(), "--data-dir", setup_.dataDir.string(), "--clock-file", clock_.Path().string()};
}

void BackEnd::Start(std::int64_t utcSeconds) {
    if (Running()) return;
    // Written before the launch, so the time is in place when the service first looks for it.
    SetClock(utcSeconds);
    std::vector<std::string> argv{setup_.program.string()};
    for (auto& arg : CommonArgs()) argv.push_back(std::move(arg));
    // port_ is 0 until a first start has read the real port below.
    argv.insert(argv.end(), {"--port", std::to_string(port_)});
    argv.insert(argv.end(), setup_.flags.begin(), setup_.flags.end());
    process_ = std::make_unique<Engine::ChildProcess>(std::move(argv));
    const auto url = process_->WaitForLine([](const std::string& line) -> std::optional<std::string> {
        const auto at = line.find(kListening);
        if (at == std::string::npos) return std::nullopt;
        return line.substr(at + kListening.size());
    });
    if (!url) throw std::runtime_error("star-backend did not start: " + process_->Output());
    baseUrl_ = *url;
    // "http://127.0.0.1:PORT/prod": a restart takes the same port, so the game's base URL holds.
    const auto colon = baseUrl_.rfind(':');
    // The last colon is the one before the port, and stoi stops at the slash: "8123/prod" gives
    // 8123.
    port_ = std::stoi(baseUrl_.substr(colon + 1));
}

void BackEnd::Kill() {
    if (process_) process_->Kill();
    process_.reset();
}

std::string BackEnd::Admin(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {setup_.program.string(), "admin"};
    argv.insert(argv.end(), args.begin(), args.end());
    for (auto& arg : CommonArgs()) argv.push_back(std::move(arg));
    Engine::ChildProcess admin(argv);
    if (admin.Wait() != 0) throw std::runtime_error("star-backend admin failed: " + admin.Output());
    return admin.Output();
}

std::int64_t BackEnd::LedgerBalance(std::int32_t uid) const {
    // "time (UTC)\tdelta\treason\tbalance", one line per change; the last balance stands.
    std::istringstream lines(Admin({"ledger", std::to_string(uid)}));
    std::int64_t balance = 0;
    for (std::string line; std::getline(lines, line);) {
        // Only the text after the last tab counts: a line ending in a tab and 700 sets 700. A
        // heading there makes stoll throw and leaves the balance as it was, so a ledger without
        // changes gives 0.
        const auto tab = line.rfind('\t');
        if (tab == std::string::npos) continue;
        try {
            balance = std::stoll(line.substr(tab + 1));
        } catch (const std::exception&) {
            // the header line
        }
    }
    return balance;
}

} // namespace Star::Bot
