/*
 * Starts the Python server as a child process, learns its port from its output, and talks to its
 * control paths through libcurl. The constructor returns only once the port is known, so later
 * calls can build their URLs from it. Requests and Script both go through Control, which opens a
 * fresh connection per call, and the fixture's Paths is drawn from Requests.
 */
#include "tests/server/InteropServer.h"

#include <curl/curl.h>

#include <stdexcept>

#include "tests/support/TempDir.h"

namespace StarTest {

namespace {

// Debian's interpreter: the one the package script gives python3-cryptography.
constexpr const char* kPython = "/usr/bin/python3";

// libcurl may deliver a body in several pieces, so each is appended. Returning anything but the
// full size would make it abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

InteropServer::InteropServer(const std::string& aesKey, const std::string& signKey) {
    const std::string script = (SourceDir() / "tests/server/interop/interop_server.py").string();
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{kPython, script, "--aes-key", aesKey, "--sign-key", signKey});
    // The prefix "listening " is 10 characters long, so "listening 40123" yields "40123". Other
    // lines are passed over.
    const auto port = process_->WaitForLine([](const std::string& line) -> std::optional<std::string> {
        if (line.starts_with("listening ")) return line.substr(10);
        return std::nullopt;
    });
    // The child's output goes into the message, since it is the one trace of why the start failed.
    if (!port) throw std::runtime_error("the interop server did not start: " + process_->Output());
    port_ = std::stoi(*port);
}

// Throws on transport errors only: an HTTP error status still returns its body, because
// CURLOPT_FAILONERROR is not set.
std::string InteropServer::Control(const std::string& method, const std::string& path, const std::string& body) const {
    CURL* curl = curl_easy_init();
    std::string answer;
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the data, so `body` has to live until the
        // transfer ends. The explicit size lets it contain NUL bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) throw std::runtime_error("interop control " + path + " failed: " + curl_easy_strerror(result));
    return answer;
}

// value() throws when the answer is not JSON, so a broken control path ends the test instead of
// looking like an empty list.
Engine::Json InteropServer::Requests() const { return Engine::ParseJson(Control("GET", "/_control/requests")).value(); }

std::vector<std::string> InteropServerTest::Paths() const {
    std::vector<std::string> paths;
    for (const auto& request : python.Requests()) paths.push_back(request["path"]);
    return paths;
}

void InteropServer::Script(const std::string& path, const Engine::Json& answers) const {
    Control("POST", "/_control/script", Engine::ToJsonText(Engine::Json{{"path", path}, {"answers", answers}}));
}

} // namespace StarTest
