#pragma once
// Where the back end is and the secrets of its wire protocol: a settings asset of the build
// ("Ossel/Settings/ServerSettings"), with each value overridable by an environment variable and
// the base URL and the certificate authorities also by the command line. The keys are never
// logged.
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/SettingsBase.h"

namespace Star::Server {

class ServerSettings : public OFramework::SettingsBase {
public:
    static constexpr std::string_view kClassName = "ServerSettings";
    static constexpr const char* kBaseUrlVariable = "STAR_BASE_URL";
    static constexpr const char* kAesKeyVariable = "STAR_AES_KEY";
    static constexpr const char* kSignKeyVariable = "STAR_SIGN_KEY";
    static constexpr const char* kTokenSaltVariable = "STAR_TOKEN_SALT";
    static constexpr const char* kCaFileVariable = "STAR_CA_FILE";

    // The back end's origin followed by its stage path ("https://host/prod"); endpoint paths are
    // appended to it.
    std::string baseUrl;
    // 32 characters; their UTF-8 bytes are the AES-256 key of requests and answers.
    std::string aesKey;
    // Mixed into every request's MD5 signature.
    std::string signKey;
    // Appended by ServerManager::CreateToken only.
    std::string tokenSalt;
    // A PEM file of the certificate authorities that the back end's HTTPS certificate is
    // verified against, for a back end whose certificate a private authority signed; empty:
    // the system's. Other hosts (pictures, downloads) are always verified against the system's.
    std::string caFile;

    std::string ClassName() const override { return std::string(kClassName); }
    bool ReadFields(const nlohmann::ordered_json& data, std::string& error) override;

    // The asset (empty values when it is missing), then the environment, then the command line.
    static ServerSettings Load();
    // The command line's --base-url; it outranks the asset and the environment. Empty clears it.
    static void SetCommandLineBaseUrl(std::string url);
    // The command line's --ca-file, likewise.
    static void SetCommandLineCaFile(std::string pemFile);

    // Why these settings cannot reach a back end, or empty. A login token never crosses a
    // network in the clear: plain http is accepted only for a loopback host.
    std::string Problem() const;
};

} // namespace Star::Server
