#pragma once
// The reference back end (star-backend, built beside the tests) on 127.0.0.1 with its
// development configuration and a temporary data folder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TempDir.h"

namespace StarTest {

class ReferenceBackEnd {
public:
    // `flags` go after the configuration file (--add-cash-cap 20000).
    explicit ReferenceBackEnd(std::vector<std::string> flags = {});
    std::string BaseUrl() const { return baseUrl_; }
    unsigned short Port() const;
    std::filesystem::path DataDir() const { return data_.Path(); }
    // Whether the back end logs a line holding `fragment` within a few seconds.
    bool Logs(const std::string& fragment) const;
    // Runs "star-backend admin ARGS" against this back end's database; what it printed.
    std::string Admin(const std::vector<std::string>& args) const;

private:
    TempDir data_;
    std::unique_ptr<ChildProcess> process_;
    std::string baseUrl_;
};

// A test whose back end is the reference back end.
class ReferenceBackEndTest : public ServerTest {
protected:
    ReferenceBackEndTest() { WriteSettings(backend.BaseUrl()); }

    ReferenceBackEnd backend;
};

} // namespace StarTest
