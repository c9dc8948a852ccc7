#pragma once
// A self-signed certificate and its key for TLS tests, made by the openssl tool in a folder of
// its own. The certificate is also its own authority.
#include <string>

#include "tests/support/TempDir.h"

namespace StarTest {

class TestCertificate {
public:
    // `subjectAltName` in OpenSSL's form: "IP:127.0.0.1", "DNS:elsewhere.test".
    explicit TestCertificate(const std::string& subjectAltName = "IP:127.0.0.1");

    const std::string& CertificateFile() const { return certificate_; }
    const std::string& KeyFile() const { return key_; }

private:
    TempDir dir_;
    std::string certificate_;
    std::string key_;
};

} // namespace StarTest
