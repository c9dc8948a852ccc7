/*
 * Runs openssl in the constructor, so a finished object has both files.
 */
#include "tests/support/TestCertificate.h"

#include <cstdlib>
#include <stdexcept>

namespace StarTest {

// dir_ is declared first, so both paths can use it.
TestCertificate::TestCertificate(const std::string& subjectAltName) : certificate_(dir_ / "cert.pem"), key_(dir_ / "key.pem") {
    // -nodes leaves the key unencrypted, so no passphrase is needed.
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                "-subj /CN=star-test -addext subjectAltName=" + subjectAltName + " -keyout " + key_ +
                                " -out " + certificate_ + " 2>/dev/null";
    // A missing openssl also gives non-zero.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a test certificate");
}

} // namespace StarTest
