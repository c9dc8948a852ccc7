// star-backend-load: a bounded load test of a back end on this machine. Keep-alive connections,
// all driven by one thread on one event loop, send a fixed number of requests in all and report
// requests per second and latency percentiles. Every request is built (encrypted and signed)
// before the clock starts and the loop only writes and reads bytes, so the tool costs little
// CPU and the numbers are the server's: pin it to cores of its own (taskset), apart from the
// server's. Only loopback addresses are accepted as targets.
//
// The add_cash target grants far faster than a player can, so the service it loads runs with
// the load profile, which lifts the add-cash caps:
//   star-backend --config backend/dev-config.json --config backend/load-profile.json
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "backend/Envelope.h"

namespace {

using Star::Backend::Json;
using SteadyClock = std::chrono::steady_clock;

// Defaults for flags left out. The stage goes before the API paths but not before /health.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8686;
    std::string stage = "/prod";
    std::string target = "current_time";  // current_time | add_cash | info | plain
    int connections = 16;
    int requests = 20000;
    int accounts = 0;  // fewer than the connections: one account each
    int hold = 0;
    std::string aesKey;
    std::string signKey;
};

// Where one answer ends in a buffer: its body's place, or nothing while it is incomplete.
struct Framed {
    // The offsets count from the buffer's start, and end is one past the body, so erasing up to it
    // leaves the next answer's first byte in front.
    bool ok = false;  // HTTP 200
    std::size_t bodyAt = 0;
    std::size_t bodySize = 0;
    std::size_t end = 0;
};

// Waits for the whole header, then for the body length it announces. With the blank line found at
// 40 and a length of 5, the body starts at 44 and ends at 49, so 48 bytes are still incomplete.
// The buffer must begin at an answer's first byte; the caller removes what was framed.
std::optional<Framed> FrameAnswer(std::string_view buffer) {
    const std::size_t headerEnd = buffer.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos) return std::nullopt;
    const std::size_t lengthAt = buffer.substr(0, headerEnd).find("Content-Length: ");
    // Without a length the body's end is unknown, so this is an error; reporting it as incomplete
    // would keep the client waiting.
    if (lengthAt == std::string_view::npos) throw std::runtime_error("answer without Content-Length");
    // 16 is the length of "Content-Length: ". The cut may run past the number, but stoul stops at
    // the first character that is no digit.
    const std::size_t length = std::stoul(std::string(buffer.substr(lengthAt + 16, 12)));
    if (buffer.size() < headerEnd + 4 + length) return std::nullopt;
    return Framed{buffer.starts_with("HTTP/1.1 200"), headerEnd + 4, length, headerEnd + 4 + length};
}

// One TCP connection that owns its socket, with the bytes received but not yet consumed. It starts
// out blocking, which Exchange needs, and Run later makes it non-blocking. Copies are barred
// because both would close the same descriptor.
class Connection {
public:
    Connection(const std::string& host, int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        // Also catches a failed socket(), since connecting on -1 fails. The destructor does not
        // run for a constructor that throws, so the descriptor is closed here.
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            throw std::runtime_error("cannot connect to " + host + ":" + std::to_string(port));
        }
        const int one = 1;
        // Nagle's algorithm could hold back a small write until earlier data is acknowledged,
        // which would add a delay to the measured latency.
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Connection() { close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Fd() const { return fd_; }

    // Before the clock starts, while the socket still blocks: sends one request and reads its
    // answer's body.
    std::string Exchange(const std::string& request) {
        if (!Send(request)) throw std::runtime_error("write failed");
        std::optional<Framed> framed;
        while (!(framed = FrameAnswer(buffer_))) {
            if (!Fill()) throw std::runtime_error("connection closed");
        }
        // The status digits follow "HTTP/1.1 ", which is nine characters long.
        if (!framed->ok) throw std::runtime_error("HTTP status " + buffer_.substr(9, 3));
        std::string body = buffer_.substr(framed->bodyAt, framed->bodySize);
        buffer_.erase(0, framed->end);
        return body;
    }

    // The requests are small: they fit the socket's send buffer whole.
    bool Send(std::string_view request) {
        // A short write goes on with the rest. On a non-blocking socket a full send buffer counts
        // as failure, because the loop never waits for a socket to become writable.
        while (!request.empty()) {
            const ssize_t n = write(fd_, request.data(), request.size());
            if (n <= 0) return false;
            request.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads what has arrived; false when the peer closed or the read failed.
    bool Fill() {
        char chunk[16384];
        const ssize_t n = read(fd_, chunk, sizeof chunk);
        // Nothing to read yet is not an end: the result is true with the buffer unchanged. A read
        // of zero below is the peer's close.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    std::string& Buffer() { return buffer_; }

private:
    int fd_;
    std::string buffer_;
};

// HTTP/1.1 connections persist by default, so no header asks for keep-alive. The length is the
// body's size in bytes.
std::string HttpRequest(const Options& options, const std::string& method, const std::string& path, const std::string& body) {
    return method + " " + path + " HTTP/1.1\r\nHost: " + options.host +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The fields come by value, so the additions stay out of the caller's object. An empty token
// leaves the field out, as a login needs.
std::string InnerText(Json fields, const std::string& token) {
    fields["version"] = "1";
    if (!token.empty()) fields["token"] = token;
    return Engine::ToJsonText(fields, true);
}

// Time, process id and account number together keep device ids apart between runs, even two
// started in the same second, and between the accounts of one run.
std::string LoginRequest(const Options& options, std::int64_t now, int account) {
    const Star::Backend::ProtocolKeys keys{options.aesKey, options.signKey};
    const std::string device = "load-" + std::to_string(now) + "-" + std::to_string(getpid()) + "-" + std::to_string(account);
    return HttpRequest(options, "POST", options.stage + "/api/user/login",
                       Star::Backend::EncodeEnvelope(InnerText({{"device_id", device}}, ""), now, keys));
}

// An answer that does not parse, data that does not decrypt and a missing token all lead to an
// empty token, and so to one error that quotes the raw answer.
std::string TokenOf(const Options& options, std::string_view loginAnswer) {
    const Star::Backend::ProtocolKeys keys{options.aesKey, options.signKey};
    const Json answer = Engine::ParseJson(loginAnswer).value_or(Json::object());
    const auto data = Star::Backend::DecryptData(answer.value("data", ""), keys);
    const std::string token = data ? Engine::ParseJson(*data).value_or(Json::object()).value("token", "") : "";
    if (token.empty()) throw std::runtime_error("login failed: " + std::string(loginAnswer));
    return token;
}

// The requests one connection sends, ready on the wire, taking its accounts in turn. Each body is
// encrypted on its own (a fresh IV), so none is refused as a replay.
std::vector<std::string> BuildRequests(const Options& options, const std::vector<std::string>& tokens, int count) {
    const Star::Backend::ProtocolKeys keys{options.aesKey, options.signKey};
    std::vector<std::string> requests;
    requests.reserve(static_cast<size_t>(count));
    if (options.target == "plain") {
        requests.assign(static_cast<size_t>(count), HttpRequest(options, "GET", "/health", ""));
        return requests;
    }
    if (options.target == "current_time") {
        // This envelope is built once and its bytes repeated in each request, unlike the add_cash
        // and info bodies below.
        const std::string body = Star::Backend::EncodeEnvelope(InnerText(Json::object(), ""), -2147483648LL, keys);
        requests.assign(static_cast<size_t>(count), HttpRequest(options, "POST", options.stage + "/api/current_time", body));
        return requests;
    }
    // Stamped now, as the game stamps its requests with the server's clock.
    const std::int64_t now = UnixNow();
    // The two other targets have returned by now, so anything but info is add_cash.
    const bool info = options.target == "info";
    const std::string path = options.stage + (info ? "/api/info" : "/api/user/add_cash");
    for (int i = 0; i < count; ++i) {
        // There must be at least one token, or the modulo divides by zero. With three, requests 0
        // to 4 use tokens 0, 1, 2, 0, 1.
        const std::string& token = tokens[static_cast<std::size_t>(i) % tokens.size()];
        // The amount grows by one every 580 requests of this connection: 1 for i from 0 to 579, 2
        // from 580 on.
        const std::string inner = InnerText(info ? Json{{"android_id", "load"}} : Json{{"add_cash", 1 + i / 580}}, token);
        requests.push_back(HttpRequest(options, "POST", path, Star::Backend::EncodeEnvelope(inner, now, keys)));
    }
    return requests;
}

// Compares the first bytes instead of parsing, which keeps the timed loop cheap. It relies on code
// being the first field, written without spaces.
bool IsSuccess(const Options& options, std::string_view body) {
    return options.target == "plain" ? body == "ok" : body.starts_with("{\"code\":0,");
}

// Takes an existing value without interpolating, from values in ascending order. For four of them,
// 0.50 gives index 2 and 0.99 gives index 3; the cap keeps p = 1 inside the range.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return sorted[index];
}

// One connection of the run: its requests, the next to send, and when the one in flight left.
struct Client {
    // Held by pointer because a Connection can be neither copied nor moved.
    std::unique_ptr<Connection> connection;
    std::vector<std::string> requests;
    // Advanced when the answer arrives, not on sending, so in between it is the index of the
    // request in flight.
    std::size_t next = 0;
    SteadyClock::time_point sentAt;
    // Whether the client still takes part in the run; the socket stays connected after it turns
    // false.
    bool open = true;
    std::vector<std::string> answers;  // the bodies, when the run keeps them
};

// One pass over the clients on a single epoll set, with one request in flight per client. It
// borrows the options and the clients, which must outlive it, and the vector must not be resized
// meanwhile. RunLoad makes two passes over the same connections: the logins, then the timed load.
class Run {
public:
    Run(const Options& options, std::vector<Client>& clients, bool keepAnswers = false)
        : options_(options), clients_(clients), keepAnswers_(keepAnswers), epoll_(epoll_create1(0)) {
        if (epoll_ < 0) throw std::runtime_error("epoll_create1 failed");
        // Puts each client back at its start, as an earlier pass may have used it; the requests
        // stay as the caller set them.
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            clients_[i].next = 0;
            clients_[i].open = true;
            clients_[i].answers.clear();
            const int fd = clients_[i].connection->Fd();
            // A read with nothing waiting must not stall the other clients. The flag outlasts the
            // run, so Exchange is no longer usable on this connection.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            epoll_event event{};
            // Level-triggered: bytes that one Fill leaves unread wake the loop again.
            event.events = EPOLLIN;
            event.data.u64 = i;
            if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) throw std::runtime_error("epoll_ctl failed");
        }
    }
    ~Run() { close(epoll_); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Sends every client's first request, then answers each answer with the next request.
    void Go() {
        // A client without requests, as when there are fewer requests than connections, finishes
        // right here.
        for (Client& client : clients_) SendNext(client);
        std::vector<epoll_event> events(clients_.size());
        while (open_ > 0) {
            const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 1000);
            // After an interrupted wait n is -1, so the loop below handles nothing and the wait
            // starts again.
            if (n < 0 && errno != EINTR) throw std::runtime_error("epoll_wait failed");
            for (int i = 0; i < n; ++i) OnReadable(clients_[events[static_cast<std::size_t>(i)].data.u64]);
        }
    }

    std::vector<double>& Latencies() { return latencies_; }
    int Failures() const { return failures_; }

private:
    void SendNext(Client& client) {
        if (client.next == client.requests.size()) return Finish(client);
        // Taken before the write, so the latency includes the time spent sending.
        client.sentAt = SteadyClock::now();
        if (!client.connection->Send(client.requests[client.next])) Fail(client, "write failed");
    }

    void OnReadable(Client& client) {
        if (!client.open) return;
        if (!client.connection->Fill()) return Fail(client, "connection closed");
        std::string& buffer = client.connection->Buffer();
        try {
            const auto framed = FrameAnswer(buffer);
            if (!framed) return;
            // Recorded before the answer is judged, so refusals have a latency too, while a broken
            // connection adds none.
            latencies_.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - client.sentAt).count());
            const std::string_view body = std::string_view(buffer).substr(framed->bodyAt, framed->bodySize);
            // The increment counts each refusal, but its text is printed only if nothing has
            // failed before it.
            if ((!framed->ok || !IsSuccess(options_, body)) && failures_++ == 0) {
                std::fprintf(stderr, "first refusal: %.*s\n", static_cast<int>(body.size()), body.data());
            }
            if (keepAnswers_) client.answers.emplace_back(body);
            // The body is a view into this buffer, so the erase has to follow its last use.
            buffer.erase(0, framed->end);
        } catch (const std::exception& error) {
            return Fail(client, error.what());
        }
        ++client.next;
        SendNext(client);
    }

    // The number printed is the client's position in the vector, so the reference must be to one
    // of its elements. Its unsent requests are dropped, and the break counts as one failure.
    void Fail(Client& client, const char* why) {
        std::fprintf(stderr, "connection %zu: %s\n", static_cast<std::size_t>(&client - clients_.data()), why);
        ++failures_;
        Finish(client);
    }

    // The guard lets each client lower open_ only once. Leaving the epoll set matters as well: a
    // closed peer stays readable and would keep waking the loop.
    void Finish(Client& client) {
        if (!client.open) return;
        client.open = false;
        --open_;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, client.connection->Fd(), nullptr);
    }

    const Options& options_;
    std::vector<Client>& clients_;
    const bool keepAnswers_;
    int epoll_;
    // Reads clients_, which is declared above it and therefore already initialised.
    int open_ = static_cast<int>(clients_.size());
    int failures_ = 0;
    std::vector<double> latencies_;
};

// Gives 0 when nothing failed, 1 after failures in the timed run and 2 for a refused target. Held
// connections, logins and request building all come before the clock starts.
int RunLoad(const Options& options) {
    in_addr address{};
    if (inet_pton(AF_INET, options.host.c_str(), &address) != 1 || (ntohl(address.s_addr) >> 24) != 127) {
        std::fprintf(stderr, "star-backend-load only targets loopback addresses (127.0.0.0/8)\n");
        return 2;
    }
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < options.hold; ++i) {
        held.push_back(std::make_unique<Connection>(options.host, options.port));
        // A completed exchange shows that the server has taken up the connection, not just that it
        // waits in the listen queue.
        held.back()->Exchange(HttpRequest(options, "GET", "/health", ""));
    }

    std::vector<Client> clients(static_cast<std::size_t>(options.connections));
    for (Client& client : clients) client.connection = std::make_unique<Connection>(options.host, options.port);
    // The accounts log in first, on the same loop, each connection's in turn.
    std::vector<std::vector<std::string>> tokens(clients.size());
    if (options.target == "add_cash" || options.target == "info") {
        const std::int64_t now = UnixNow();
        // Raised to one account per connection, so BuildRequests finds a token for each.
        const int accounts = std::max(options.accounts, options.connections);
        for (int i = 0; i < accounts; ++i) {
            // Five accounts on two connections fall as 0, 2, 4 and 1, 3.
            clients[static_cast<std::size_t>(i % options.connections)].requests.push_back(LoginRequest(options, now, i));
        }
        Run logins(options, clients, true);
        logins.Go();
        // A failed login would leave its connection short of tokens, so the load does not start.
        if (logins.Failures() > 0) throw std::runtime_error("the accounts could not all log in");
        for (std::size_t i = 0; i < clients.size(); ++i) {
            for (const auto& answer : clients[i].answers) tokens[i].push_back(TokenOf(options, answer));
        }
    }
    for (int i = 0; i < options.connections; ++i) {
        // The remainder goes to the first connections: 10 requests over 4 make 3, 3, 2, 2.
        const int share = options.requests / options.connections + (i < options.requests % options.connections ? 1 : 0);
        // Replaces the login requests; the Run below resets the position in them.
        clients[static_cast<std::size_t>(i)].requests = BuildRequests(options, tokens[static_cast<std::size_t>(i)], share);
    }

    Run run(options, clients);
    // Reserved up front so that the vector does not reallocate while the clock runs.
    run.Latencies().reserve(static_cast<std::size_t>(options.requests));
    const auto start = SteadyClock::now();
    run.Go();
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();

    auto& all = run.Latencies();
    // The percentiles need ascending order, and the maximum is then the last value.
    std::sort(all.begin(), all.end());
    // The requests figure counts answers received, refusals included, so it falls below the number
    // asked for when a connection breaks. The rate uses the same count.
    std::printf(
        "target=%s connections=%d held=%d requests=%zu failures=%d "
        "seconds=%.2f rps=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n",
        options.target.c_str(), options.connections, options.hold, all.size(), run.Failures(), seconds,
        static_cast<double>(all.size()) / seconds, Percentile(all, 0.50), Percentile(all, 0.99), all.empty() ? 0.0 : all.back());
    return run.Failures() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app("star-backend-load: a bounded load test of a local star-backend");
    app.add_option("--host", options.host, "Loopback address of the service");
    app.add_option("--port", options.port, "Port of the service");
    app.add_option("--stage", options.stage, "Stage path");
    app.add_option("--target", options.target,
                   "current_time, add_cash (needs the load profile), info or "
                   "plain (GET /health)")
        ->check(CLI::IsMember({"current_time", "add_cash", "info", "plain"}));
    app.add_option("--connections", options.connections, "Keep-alive connections, one request in flight on each")
        ->check(CLI::Range(1, 1024));
    app.add_option("--requests", options.requests, "Requests in all")->check(CLI::Range(1, 1000000));
    app.add_option("--accounts", options.accounts,
                   "Accounts the connections take in turn (add_cash, info; at "
                   "least one each)")
        ->check(CLI::Range(0, 1000000));
    app.add_option("--hold", options.hold, "Idle keep-alive connections held open during the run")->check(CLI::Range(0, 4096));
    app.add_option("--aes-key", options.aesKey, "The service's AES key");
    app.add_option("--sign-key", options.signKey, "The service's sign key");
    // Returns from main itself on a bad flag or a request for help.
    CLI11_PARSE(app, argc, argv);
    // Plain sends no envelope and needs no keys; for the others the key length is checked before
    // any connection is made.
    if (options.target != "plain" && options.aesKey.size() != 32) {
        std::fprintf(stderr, "--aes-key (32 characters) and --sign-key are needed for %s\n", options.target.c_str());
        return 2;
    }
    try {
        return RunLoad(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "star-backend-load: %s\n", error.what());
        return 1;
    }
}
