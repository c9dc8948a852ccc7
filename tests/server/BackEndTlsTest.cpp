// The server client against the reference back end over HTTPS, its certificate signed by an
// authority of its own: the settings' authorities are what make it trusted, and only for the
// back end's own paths.
#include <gtest/gtest.h>

#include "tests/server/ReferenceBackEnd.h"
#include "tests/support/TestCertificate.h"

namespace StarTest {
namespace {

using Star::Server::ServerManager;

class BackEndOverTls : public ServerTest {
protected:
    // The back end's base URL, without its stage path: "https://127.0.0.1:PORT".
    std::string Origin() const {
        const std::string url = backend.BaseUrl();
        return url.substr(0, url.find('/', std::string("https://").size()));
    }

    TestCertificate certificate{"IP:127.0.0.1"};
    TestCertificate stranger{"IP:127.0.0.1"};
    ReferenceBackEnd backend{{"--tls-cert", certificate.CertificateFile(), "--tls-key", certificate.KeyFile()}};
};

TEST_F(BackEndOverTls, TheSettingsAuthoritiesLetTheClientSyncAndLogIn) {
    ASSERT_TRUE(backend.BaseUrl().starts_with("https://127.0.0.1:")) << backend.BaseUrl();
    WriteSettings(backend.BaseUrl(), kDevAesKey, kDevSignKey, kDevTokenSalt, certificate.CertificateFile());
    StartNativeSdk();
    EXPECT_TRUE(Run(ServerManager::Initialize()));
    EXPECT_FALSE(log.Contains("服务器时间同步失败,采用本地时间"));
    ASSERT_TRUE(Run(ServerManager::LoginAsync()));
    ASSERT_TRUE(records->playerUser);
    EXPECT_GT(records->playerUser->uid, 0);

    // The same server outside the back end's paths is verified against the system's authorities.
    const std::string outside = FailureOf(ServerManager::GetRequestAsync(Origin() + "/health", false));
    EXPECT_NE(outside.find("/health"), std::string::npos) << outside;
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "certificate"));
}

// Without the back end's authority, or with another one, the first request fails in the handshake.
class BackEndOverTlsUntrusted : public BackEndOverTls, public testing::WithParamInterface<bool> {};

TEST_P(BackEndOverTlsUntrusted, TheFirstRequestFailsOnTheCertificate) {
    WriteSettings(backend.BaseUrl(), kDevAesKey, kDevSignKey, kDevTokenSalt, GetParam() ? stranger.CertificateFile() : "");
    const std::string error = FailureOf(ServerManager::PostDataAsync("/api/current_time", std::nullopt, false));
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(SystemOrAnotherAuthority, BackEndOverTlsUntrusted, testing::Bool());

} // namespace
} // namespace StarTest
