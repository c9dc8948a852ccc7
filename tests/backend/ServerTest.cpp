// The HTTP front: many idle keep-alive connections never starve a new one, and HTTPS.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/backend/BackendFixture.h"
#include "tests/support/TestCertificate.h"

namespace StarTest {
namespace {

// A raw keep-alive connection that has been answered once and then sits idle.
class IdleConnection {
public:
    explicit IdleConnection(unsigned short port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("connect failed");
    }
    ~IdleConnection() { close(fd_); }
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;

    void Send(const std::string& request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") const {
        ASSERT_EQ(write(fd_, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    }
    // Whether the server closes the connection within `seconds` (reading what it sends first).
    bool ClosedWithin(int seconds) const {
        pollfd wait{fd_, POLLIN, 0};
        char buffer[512];
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds); std::chrono::steady_clock::now() < until;) {
            if (poll(&wait, 1, 50) == 1 && read(fd_, buffer, sizeof buffer) <= 0) return true;
        }
        return false;
    }
    // Reads one answer to the end of its body ("ok").
    std::string Receive() const {
        std::string answer;
        char buffer[512];
        while (answer.find("\r\n\r\nok") == std::string::npos) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            answer.append(buffer, static_cast<size_t>(n));
        }
        return answer;
    }

    // What arrives until `marker` has come `count` times, or nothing more comes for 5 s.
    std::string ReceiveUntil(const std::string& marker, int count) const {
        std::string answer;
        char buffer[512];
        pollfd wait{fd_, POLLIN, 0};
        const auto seen = [&] {
            int found = 0;
            for (size_t at = answer.find(marker); at != std::string::npos; at = answer.find(marker, at + 1)) ++found;
            return found;
        };
        while (seen() < count && poll(&wait, 1, 5000) == 1) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            answer.append(buffer, static_cast<size_t>(n));
        }
        return answer;
    }

private:
    int fd_;
};

TEST(BackendServer, HoldsManyKeepAliveConnectionsAndStillServesANewOne) {
    BackendFixture backend;  // two network threads
    constexpr int kHeld = 256;
    std::vector<std::unique_ptr<IdleConnection>> held;
    for (int i = 0; i < kHeld; ++i) held.push_back(std::make_unique<IdleConnection>(backend.server->Port()));
    for (const auto& connection : held) connection->Send();
    for (const auto& connection : held) ASSERT_NE(connection->Receive().find("HTTP/1.1 200"), std::string::npos);

    // Every held connection is open and idle; a newcomer is answered at once, and so is a held one.
    const Answer fresh = backend.NewClient()->Post("/prod/api/current_time");
    EXPECT_EQ(fresh.code, 0);
    held.front()->Send();
    EXPECT_NE(held.front()->Receive().find("HTTP/1.1 200"), std::string::npos);
}

TEST(BackendServer, ConnectionsPastTheCapAreAnswered503AndClosed) {
    auto config = TestConfig("");
    config.maxConnections = 4;
    BackendFixture backend(config);
    std::vector<std::unique_ptr<IdleConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<IdleConnection>(backend.server->Port()));
        held.back()->Send();
        ASSERT_NE(held.back()->Receive().find("HTTP/1.1 200"), std::string::npos);
    }
    IdleConnection extra(backend.server->Port());
    extra.Send();
    const std::string refused = extra.Receive();
    EXPECT_NE(refused.find("HTTP/1.1 503"), std::string::npos) << refused;
    EXPECT_TRUE(extra.ClosedWithin(5));

    held.pop_back();  // a place comes free once the server sees the close
    bool served = false;
    for (int attempt = 0; attempt < 100 && !served; ++attempt) {
        IdleConnection next(backend.server->Port());
        next.Send();
        served = next.Receive().find("HTTP/1.1 200") != std::string::npos;
        if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(served);
}

TEST(BackendServer, AHeaderMustArriveWithinItsDeadlineWhileAnIdleConnectionMayWaitLonger) {
    auto config = TestConfig("");
    config.headerTimeoutSeconds = 1;
    config.idleTimeoutSeconds = 3;
    BackendFixture backend(config);

    IdleConnection slow(backend.server->Port());  // never finishes its header
    slow.Send("POST /prod/api/info HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    EXPECT_TRUE(slow.ClosedWithin(10));
    IdleConnection silent(backend.server->Port());  // never sends a byte
    EXPECT_TRUE(silent.ClosedWithin(10));

    IdleConnection idle(backend.server->Port());
    idle.Send();
    ASSERT_NE(idle.Receive().find("HTTP/1.1 200"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the header deadline, inside the idle one
    idle.Send();
    EXPECT_NE(idle.Receive().find("HTTP/1.1 200"), std::string::npos);
    EXPECT_TRUE(idle.ClosedWithin(10));  // and past the idle deadline it goes
}

// A request is read from what has arrived as soon as it is whole, however its bytes came: in one
// piece, cut inside its header or its body, or together with the next one.
TEST(BackendServer, EachRequestIsAnsweredHoweverItsBytesArrive) {
    BackendFixture backend;
    const std::string post = "POST /health HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 11\r\n\r\n{\"a\":\"bcd\"}";
    const std::string large = "POST /health HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 70000\r\n\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::string expected;
        int answers;
    };
    const std::vector<Case> cases = {
        {"whole", {post}, "HTTP/1.1 200", 1},
        {"cut inside the header", {post.substr(0, 20), post.substr(20)}, "HTTP/1.1 200", 1},
        {"cut inside the body", {post.substr(0, post.size() - 4), post.substr(post.size() - 4)}, "HTTP/1.1 200", 1},
        {"two together", {post + post}, "HTTP/1.1 200", 2},
        {"one and a half, then the rest", {post + post.substr(0, 30), post.substr(30)}, "HTTP/1.1 200", 2},
        {"a body past the limit", {large}, "HTTP/1.1 413", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleConnection connection(backend.server->Port());
        for (const std::string& piece : c.pieces) {
            connection.Send(piece);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        const std::string answers = connection.ReceiveUntil(c.expected, c.answers);
        int found = 0;
        for (size_t at = answers.find(c.expected); at != std::string::npos; at = answers.find(c.expected, at + 1)) ++found;
        EXPECT_EQ(found, c.answers) << answers;
    }
}

TEST(BackendServer, ServesHttpsWithTheGivenCertificate) {
    const TestCertificate certificate;
    const std::string& cert = certificate.CertificateFile();
    auto config = TestConfig("");
    config.tlsCert = cert;
    config.tlsKey = certificate.KeyFile();
    BackendFixture backend(config);
    ASSERT_TRUE(backend.server->IsHttps());
    auto client = backend.NewClient();
    client->UseTls(cert);
    const Answer login = client->Post("/prod/api/user/login", {{"device_id", "device-tls"}});
    ASSERT_EQ(login.code, 0) << login.raw;
    EXPECT_FALSE(login.data.at("token").get<std::string>().empty());

    auto plain = backend.NewClient();  // plain HTTP on the HTTPS port is not answered
    EXPECT_THROW(plain->Post("/prod/api/current_time"), std::runtime_error);
}

} // namespace
} // namespace StarTest
