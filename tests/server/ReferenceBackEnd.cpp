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

std::string ReferenceBackEnd::Admin(std::vector<std::string> args) const {
    std::vector<std::string> argv{Program(), "admin"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--config", Config(), "--data-dir", data_.Path().string()});
    ChildProcess admin(std::move(argv));
    admin.WaitForLine([](const std::string&) { return std::nullopt; }); // until it ends
    return admin.Output();
}

} // namespace StarTest
