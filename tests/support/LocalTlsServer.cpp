/*
 * Accepts TLS clients one after another on its own thread and gives each request the same fixed
 * answer. The constructor loads the certificate, opens the listener and only then starts the
 * thread, which shares just the stop flag and the request counter with the test as changing state.
 * Serve polls for a client and bounds its socket waits, and Answer does the handshake, the read
 * and the reply.
 */
#include "tests/support/LocalTlsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace StarTest {

// certificate_ is built in the initialiser list, so its files are there when the context loads
// them. The port in the zeroed address is 0, which lets the kernel choose.
LocalTlsServer::LocalTlsServer(const std::string& subjectAltName) : certificate_(subjectAltName) {
    context_ = SSL_CTX_new(TLS_server_method());
    if (!context_ || SSL_CTX_use_certificate_chain_file(context_, certificate_.CertificateFile().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, certificate_.KeyFile().c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("the TLS test server cannot load its certificate");

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the TLS test server cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LocalTlsServer::~LocalTlsServer() {
    // The thread uses both the listener and the context, so it must be joined before either is
    // released.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    SSL_CTX_free(context_);
}

std::string LocalTlsServer::Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LocalTlsServer::Serve() {
    // OpenSSL writes to the socket itself: a client that hung up after refusing the certificate
    // would end the test program with SIGPIPE. Blocked on this thread, it is only an error.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 20 ms timeout is what lets the loop notice stop_, as nothing else wakes it. The
        // listener is a blocking socket, so accept4 is called only after poll has reported
        // something.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // A client that stops mid-handshake cannot hold the server.
        timeval limit{2, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Answer(connection);
        ::close(connection);
    }
}

void LocalTlsServer::Answer(int connection) {
    SSL* ssl = SSL_new(context_);
    // SSL_set_fd does not hand over the descriptor: SSL_free leaves it open and Serve closes it.
    SSL_set_fd(ssl, connection);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[4096];
        // Searches all the text gathered so far, because the blank line may be split between two
        // reads. A closed connection, an error or a timeout ends the loop without it, and the
        // request is then not counted.
        while (request.find("\r\n\r\n") == std::string::npos) {
            int read = SSL_read(ssl, buffer, sizeof buffer);
            if (read <= 0) break;
            request.append(buffer, static_cast<size_t>(read));
        }
        if (request.find("\r\n\r\n") != std::string::npos) {
            // Counted before the answer is written, so a client that has its answer already finds
            // itself in Requests().
            ++requests_;
            // Content-Length is the 6 bytes of "secure" and must change with the body.
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure";
            SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
            SSL_shutdown(ssl);
        }
    }
    ERR_clear_error(); // a refused handshake leaves its reason on this thread's queue
    SSL_free(ssl);
}

} // namespace StarTest
