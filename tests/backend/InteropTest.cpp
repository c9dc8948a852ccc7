// The service against an independent implementation of the protocol (Python, the cryptography
// package), so an error shared by the C++ encoder and decoder cannot pass unnoticed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

TEST(BackendInterop, AnIndependentClientSpeaksTheProtocol) {
    if (std::system("python3 -c 'import cryptography' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 with the cryptography package is not installed";
    }
    BackendFixture backend;
    const std::string command = "python3 " + (SourceDir() / "tests/backend/protocol_client.py").string() +
                                " --port " + std::to_string(backend.server->Port()) + " --aes-key " + backend.config.aesKey +
                                " --sign-key " + backend.config.signKey + " --now " + std::to_string(backend.clock.Now());
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
} // namespace StarTest
