/*
 * Layers the back end's settings from several sources and judges whether the result can be used.
 * Load starts from the asset, lets environment variables replace single fields and then applies
 * the two command-line values. Those two live in process-wide statics, so they have to be set
 * before Load runs to count. Load accepts whatever it finds; Problem is the separate check, and it
 * returns the first fault as text or an empty string.
 */
#include "server/ServerSettings.h"

#include <curl/curl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "framework/core/ODebug.h"
#include "platform/json/Json.h"

namespace Star::Server {

// ReadFields relies on this list: a field added to the class has to be named here too before the
// asset can supply it.
STAR_JSON_FIELDS_NON_INTRUSIVE(ServerSettings, baseUrl, aesKey, signKey, tokenSalt, caFile)

namespace {

constexpr std::size_t kAesKeySize = 32;

std::string& CommandLineBaseUrl() {
    static std::string url;
    return url;
}

std::string& CommandLineCaFile() {
    static std::string file;
    return file;
}

void Override(std::string& value, const char* variable) {
    // A variable that is set but empty counts as unset, so the environment can replace a value but
    // cannot blank one.
    if (const char* text = std::getenv(variable); text && *text) value = text;
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

// Owns a string that curl allocated, which has to be released with curl_free. A null text means
// the URL lacks the part. View borrows from text, so the UrlPart must outlive the view.
struct UrlPart {
    std::unique_ptr<char, decltype(&curl_free)> text{nullptr, &curl_free};
    std::string_view View() const { return text ? std::string_view(text.get()) : std::string_view(); }
};

UrlPart Part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    UrlPart part;
    // For an absent part curl returns an error code, and the null text then tells the caller so.
    if (curl_url_get(url, which, &text, 0) == CURLUE_OK) part.text.reset(text);
    return part;
}

std::string BaseUrlProblem(const std::string& baseUrl) {
    if (baseUrl.empty()) return "the base URL is empty";
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    // Without flags curl demands a scheme, so "host/prod" already fails here.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, baseUrl.c_str(), 0) != CURLUE_OK) return "the base URL is not a URL";
    const UrlPart scheme = Part(url.get(), CURLUPART_SCHEME);
    const UrlPart host = Part(url.get(), CURLUPART_HOST);
    if (Part(url.get(), CURLUPART_QUERY).text || Part(url.get(), CURLUPART_FRAGMENT).text) {
        return "the base URL carries a query or a fragment";
    }
    // An empty answer means no problem. Https passes for every host; only http goes on to the
    // loopback test.
    if (scheme.View() == "https") return {};
    if (scheme.View() != "http") return "the base URL is neither https nor http";
    if (!IsLoopbackHost(host.View())) return "the base URL uses plain http for a host that is not a loopback address";
    return {};
}

} // namespace

bool ServerSettings::ReadFields(const Engine::Json& data, std::string& error) { return Engine::FromJson(data, *this, &error); }

ServerSettings ServerSettings::Load() {
    ServerSettings settings;
    // Copies the asset, so the overrides below change only this result and not the loaded asset.
    if (auto asset = GetSettings<ServerSettings>()) settings = *asset;
    else OFramework::ODebug::LogError("The server settings asset Ossel/Settings/ServerSettings is missing");
    Override(settings.baseUrl, kBaseUrlVariable);
    Override(settings.aesKey, kAesKeyVariable);
    Override(settings.signKey, kSignKeyVariable);
    Override(settings.tokenSalt, kTokenSaltVariable);
    Override(settings.caFile, kCaFileVariable);
    if (!CommandLineBaseUrl().empty()) settings.baseUrl = CommandLineBaseUrl();
    if (!CommandLineCaFile().empty()) settings.caFile = CommandLineCaFile();
    // Endpoint paths begin with '/'.
    while (settings.baseUrl.ends_with('/')) settings.baseUrl.pop_back();
    return settings;
}

void ServerSettings::SetCommandLineBaseUrl(std::string url) { CommandLineBaseUrl() = std::move(url); }

void ServerSettings::SetCommandLineCaFile(std::string pemFile) { CommandLineCaFile() = std::move(pemFile); }

std::string ServerSettings::Problem() const {
    if (std::string problem = BaseUrlProblem(baseUrl); !problem.empty()) return problem;
    // The size counts bytes, not characters: 32 ASCII characters pass, but 31 of them and one
    // two-byte letter make 33 and fail.
    if (aesKey.size() != kAesKeySize) return "the AES key is not 32 bytes long";
    if (signKey.empty()) return "the sign key is empty";
    // An empty caFile means the system's authorities and needs no check. The error_code overload
    // turns a file system error into false instead of an exception.
    if (std::error_code error; !caFile.empty() && !std::filesystem::is_regular_file(caFile, error)) {
        return "the certificate authorities file " + caFile + " cannot be read";
    }
    return {};
}

} // namespace Star::Server
