#pragma once
// The Python interop server (interop/interop_server.py, Debian's python3 with its cryptography
// package) on 127.0.0.1, and its control paths: what it received, scripted answers.
#include <memory>
#include <string>

#include "platform/json/Json.h"
#include "tests/support/ChildProcess.h"
#include "tests/server/ServerFixture.h"

namespace StarTest {

class InteropServer {
public:
    InteropServer(const std::string& aesKey, const std::string& signKey);

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/prod"; }
    // Every envelope received so far: {"path", "t", "inner_text", "keys", "inner", "problems",
    // "content_type"}.
    Engine::Json Requests() const;
    // The next requests of `path` get these answers ({"status", "code", "message", "data"} or
    // {"status", "raw"}), in order.
    void Script(const std::string& path, const Engine::Json& answers) const;

private:
    std::string Control(const std::string& method, const std::string& path, const std::string& body = "") const;

    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

// A test whose back end is the interop server.
class InteropServerTest : public ServerTest {
protected:
    InteropServerTest() : python(kDevAesKey, kDevSignKey) { WriteSettings(python.BaseUrl()); }
    // The paths of the requests received, in order.
    std::vector<std::string> Paths() const;

    InteropServer python;
};

} // namespace StarTest
