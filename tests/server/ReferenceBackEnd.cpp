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

} // namespace StarTest
