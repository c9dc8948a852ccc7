/*
 * Starts star-backend as a child process on a free port and learns its address from what it
 * prints. The constructor returns once that line has come, so the other methods can rely on the
 * URL and the process. Log checks wait on the same process's output, while an admin command runs
 * as a second process sharing the first one's configuration and data folder.
 */
#include "tests/server/ReferenceBackEnd.h"

#include <cstdlib>
#include <stdexcept>

namespace StarTest {

namespace {

constexpr std::string_view kListening = "star-backend listening on ";

std::string Program() { return (BinaryDir() / "backend/star-backend").string(); }
std::string Config() { return (SourceDir() / "backend/dev-config.json").string(); }

} // namespace

ReferenceBackEnd::ReferenceBackEnd(std::vector<std::string> flags) {
    // Port 0 has the system pick a free port, so the real one is known from the printed line
    // alone.
    std::vector<std::string> argv{Program(), "--config", Config(), "--port", "0", "--data-dir", data_.Path().string()};
    argv.insert(argv.end(), flags.begin(), flags.end());
    process_ = std::make_unique<ChildProcess>(std::move(argv));
    const auto url = process_->WaitForLine([](const std::string& line) -> std::optional<std::string> {
        const auto at = line.find(kListening);
        if (at == std::string::npos) return std::nullopt;
        return line.substr(at + kListening.size());
    });
    if (!url) throw std::runtime_error("the reference back end did not start: " + process_->Output());
    baseUrl_ = *url;
}

unsigned short ReferenceBackEnd::Port() const {
    // "http://127.0.0.1:PORT/prod"
    const size_t colon = baseUrl_.rfind(':');
    // The last colon stands before the port, not after the scheme, and stoi stops at the slash:
    // "41234/prod" gives 41234.
    return static_cast<unsigned short>(std::stoi(baseUrl_.substr(colon + 1)));
}

bool ReferenceBackEnd::Logs(const std::string& fragment) const {
    const auto found = process_->WaitForLine(
        [&](const std::string& line) { return line.find(fragment) == std::string::npos ? std::nullopt : std::optional(line); },
        std::chrono::seconds(5));
    return found.has_value();
}

std::string ReferenceBackEnd::Admin(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {Program(), "admin"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--config", Config(), "--data-dir", data_.Path().string()});
    ChildProcess admin(argv);
    if (admin.Wait() != 0) throw std::runtime_error("star-backend admin failed: " + admin.Output());
    return admin.Output();
}

} // namespace StarTest
