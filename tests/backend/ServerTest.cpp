// The HTTP front: many idle keep-alive connections never starve a new one, and HTTPS.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/backend/BackendFixture.h"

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

    void Send() const {
        const std::string request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ASSERT_EQ(write(fd_, request.data(), request.size()), static_cast<ssize_t>(request.size()));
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

TEST(BackendServer, ServesHttpsWithTheGivenCertificate) {
    TempDir keys;
    const std::string cert = keys / "cert.pem";
    const std::string key = keys / "key.pem";
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                                " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";

    auto config = TestConfig("");
    config.tlsCert = cert;
    config.tlsKey = key;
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
