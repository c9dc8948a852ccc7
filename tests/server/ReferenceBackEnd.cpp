#include "tests/server/ReferenceBackEnd.h"

#include <cstdlib>
#include <stdexcept>

namespace StarTest {

namespace {

constexpr std::string_view kListening = "star-backend listening on ";

} // namespace

ReferenceBackEnd::ReferenceBackEnd() {
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        (BinaryDir() / "backend/star-backend").string(), "--config", (SourceDir() / "backend/dev-config.json").string(),
        "--port", "0", "--data-dir", data_.Path().string()});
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
    return static_cast<unsigned short>(std::stoi(baseUrl_.substr(colon + 1)));
}

std::string ReferenceBackEnd::Admin(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {(BinaryDir() / "backend/star-backend").string(), "admin"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--config", (SourceDir() / "backend/dev-config.json").string(), "--data-dir", data_.Path().string()});
    ChildProcess admin(argv);
    if (admin.Wait() != 0) throw std::runtime_error("star-backend admin failed: " + admin.Output());
    return admin.Output();
}

} // namespace StarTest
