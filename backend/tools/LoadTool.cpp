// star-backend-load: a bounded load test of a back end on this machine. Keep-alive connections,
// one thread each, send a fixed number of requests in all and report requests per second and
// latency percentiles. Bodies are built (encrypted and signed) before the clock starts, so the
// numbers are the server's. Only loopback addresses are accepted as targets.
//
// The add_cash target grants far faster than a player can, so the service it loads runs with
// the load profile, which lifts the add-cash caps:
//   star-backend --config backend/dev-config.json --config backend/load-profile.json
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backend/Envelope.h"

namespace {

using Star::Backend::Json;
using SteadyClock = std::chrono::steady_clock;

struct Options {
    std::string host = "127.0.0.1";
    int port = 8686;
    std::string stage = "/prod";
    std::string target = "current_time";  // current_time | add_cash | info | plain
    int connections = 16;
    int requests = 20000;
    int hold = 0;
    std::string aesKey;
    std::string signKey;
};

class Connection {
public:
    Connection(const std::string& host, int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            throw std::runtime_error("cannot connect to " + host + ":" + std::to_string(port));
        }
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Connection() { close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends one request and reads its answer; the answer's body, or an exception.
    std::string Exchange(const std::string& request) {
        for (size_t sent = 0; sent < request.size();) {
            const ssize_t n = write(fd_, request.data() + sent, request.size() - sent);
            if (n <= 0) throw std::runtime_error("write failed");
            sent += static_cast<size_t>(n);
        }
        size_t headerEnd;
        while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) Fill();
        const size_t lengthAt = buffer_.find("Content-Length: ");
        if (lengthAt == std::string::npos || lengthAt > headerEnd) throw std::runtime_error("answer without Content-Length");
        const size_t length = std::stoul(buffer_.substr(lengthAt + 16));
        while (buffer_.size() < headerEnd + 4 + length) Fill();
        if (buffer_.compare(0, 12, "HTTP/1.1 200") != 0) throw std::runtime_error("HTTP status " + buffer_.substr(9, 3));
        std::string body = buffer_.substr(headerEnd + 4, length);
        buffer_.erase(0, headerEnd + 4 + length);
        return body;
    }

private:
    void Fill() {
        char chunk[16384];
        const ssize_t n = read(fd_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("connection closed");
        buffer_.append(chunk, static_cast<size_t>(n));
    }

    int fd_;
    std::string buffer_;
};

std::string HttpRequest(const Options& options, const std::string& method, const std::string& path, const std::string& body) {
    return method + " " + path + " HTTP/1.1\r\nHost: " + options.host + "\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string InnerText(Json fields, const std::string& token) {
    fields["version"] = "1";
    if (!token.empty()) fields["token"] = token;
    return Engine::ToJsonText(fields, true);
}

// The requests one connection sends, ready on the wire. Each add-cash body is encrypted on its
// own (a fresh IV), so none is refused as a replay.
std::vector<std::string> BuildRequests(const Options& options, Connection& connection, int index, int count) {
    const Star::Backend::ProtocolKeys keys{options.aesKey, options.signKey};
    const std::int64_t now = UnixNow();
    std::vector<std::string> requests;
    requests.reserve(static_cast<size_t>(count));
    if (options.target == "plain") {
        requests.assign(static_cast<size_t>(count), HttpRequest(options, "GET", "/health", ""));
        return requests;
    }
    if (options.target == "current_time") {
        const std::string body = Star::Backend::EncodeEnvelope(InnerText(Json::object(), ""), -2147483648LL, keys);
        requests.assign(static_cast<size_t>(count), HttpRequest(options, "POST", options.stage + "/api/current_time", body));
        return requests;
    }
    const std::string login = Star::Backend::EncodeEnvelope(
        InnerText({{"device_id", "load-" + std::to_string(now) + "-" + std::to_string(getpid()) + "-" + std::to_string(index)}}, ""),
        now, keys);
    const Json answer = Engine::ParseJson(connection.Exchange(HttpRequest(options, "POST", options.stage + "/api/user/login", login)))
                            .value_or(Json::object());
    const auto data = Star::Backend::DecryptData(answer.value("data", ""), keys);
    if (!data) throw std::runtime_error("login failed: " + answer.dump());
    const std::string token = Engine::ParseJson(*data).value_or(Json::object()).value("token", "");
    const bool info = options.target == "info";
    const std::string path = options.stage + (info ? "/api/info" : "/api/user/add_cash");
    for (int i = 0; i < count; ++i) {
        const std::string inner = InnerText(info ? Json{{"android_id", "load"}} : Json{{"add_cash", 1 + i / 580}}, token);
        // Stamped now, as the game stamps its requests with the server's clock.
        const std::string body = Star::Backend::EncodeEnvelope(inner, now, keys);
        requests.push_back(HttpRequest(options, "POST", path, body));
    }
    return requests;
}

bool IsSuccess(const Options& options, const std::string& body) {
    return options.target == "plain" ? body == "ok" : body.starts_with("{\"code\":0,");
}

double Percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return sorted[index];
}

int Run(const Options& options) {
    in_addr address{};
    if (inet_pton(AF_INET, options.host.c_str(), &address) != 1 || (ntohl(address.s_addr) >> 24) != 127) {
        std::fprintf(stderr, "star-backend-load only targets loopback addresses (127.0.0.0/8)\n");
        return 2;
    }
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < options.hold; ++i) {
        held.push_back(std::make_unique<Connection>(options.host, options.port));
        held.back()->Exchange(HttpRequest(options, "GET", "/health", ""));
    }

    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<std::vector<std::string>> requests;
    for (int i = 0; i < options.connections; ++i) {
        connections.push_back(std::make_unique<Connection>(options.host, options.port));
        const int share = options.requests / options.connections + (i < options.requests % options.connections ? 1 : 0);
        requests.push_back(BuildRequests(options, *connections.back(), i, share));
    }

    std::vector<std::vector<double>> latencies(static_cast<size_t>(options.connections));
    std::atomic<int> failures{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    const auto start = SteadyClock::now();
    for (int i = 0; i < options.connections; ++i) {
        threads.emplace_back([&, i] {
            auto& mine = latencies[static_cast<size_t>(i)];
            mine.reserve(requests[static_cast<size_t>(i)].size());
            try {
                for (const auto& request : requests[static_cast<size_t>(i)]) {
                    const auto sent = SteadyClock::now();
                    const std::string body = connections[static_cast<size_t>(i)]->Exchange(request);
                    mine.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - sent).count());
                    if (!IsSuccess(options, body) && failures++ == 0) std::fprintf(stderr, "first refusal: %s\n", body.c_str());
                }
            } catch (const std::exception& error) {
                std::fprintf(stderr, "connection %d: %s\n", i, error.what());
                ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();

    std::vector<double> all;
    for (const auto& mine : latencies) all.insert(all.end(), mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    std::printf("target=%s connections=%d held=%d requests=%zu failures=%d seconds=%.2f rps=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n",
                options.target.c_str(), options.connections, options.hold, all.size(), failures.load(), seconds,
                static_cast<double>(all.size()) / seconds, Percentile(all, 0.50), Percentile(all, 0.99),
                all.empty() ? 0.0 : all.back());
    return failures.load() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app("star-backend-load: a bounded load test of a local star-backend");
    app.add_option("--host", options.host, "Loopback address of the service");
    app.add_option("--port", options.port, "Port of the service");
    app.add_option("--stage", options.stage, "Stage path");
    app.add_option("--target", options.target, "current_time, add_cash (needs the load profile), info or plain (GET /health)")
        ->check(CLI::IsMember({"current_time", "add_cash", "info", "plain"}));
    app.add_option("--connections", options.connections, "Keep-alive connections, one thread each")->check(CLI::Range(1, 1024));
    app.add_option("--requests", options.requests, "Requests in all")->check(CLI::Range(1, 1000000));
    app.add_option("--hold", options.hold, "Idle keep-alive connections held open during the run")->check(CLI::Range(0, 4096));
    app.add_option("--aes-key", options.aesKey, "The service's AES key");
    app.add_option("--sign-key", options.signKey, "The service's sign key");
    CLI11_PARSE(app, argc, argv);
    if (options.target != "plain" && options.aesKey.size() != 32) {
        std::fprintf(stderr, "--aes-key (32 characters) and --sign-key are needed for %s\n", options.target.c_str());
        return 2;
    }
    try {
        return Run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "star-backend-load: %s\n", error.what());
        return 1;
    }
}
