#pragma once
// A TLS server on 127.0.0.1 for tests, on a port the OS picks, with its own thread. Its
// certificate is self-signed, made at start by the openssl tool for the subject names given
// (OpenSSL's subjectAltName form: "IP:127.0.0.1", "DNS:elsewhere.test"). It serves one
// connection at a time and answers every request that completes a handshake with 200 and the
// body "secure".
#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/TestCertificate.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace StarTest {

class LocalTlsServer {
public:
    explicit LocalTlsServer(const std::string& subjectAltName = "IP:127.0.0.1");
    ~LocalTlsServer();
    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

    std::string Url(std::string_view path = "/") const;
    // The certificate in PEM, which is also its own authority.
    const std::string& CertificateFile() const { return certificate_.CertificateFile(); }
    // Requests read over a secured connection: a client that refused the certificate (in the
    // handshake, or after it for the name) sends none.
    int Requests() const { return requests_; }

private:
    void Serve();
    void Answer(int connection);

    TestCertificate certificate_;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

} // namespace StarTest
