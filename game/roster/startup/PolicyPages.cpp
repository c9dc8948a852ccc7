/*
 * Reads the server's base URL on each call, joins a document's path to it and hands the result to
 * the system browser.
 */
#include "game/roster/startup/PolicyPages.h"

#include "framework/core/ODebug.h"
#include "platform/runtime/Application.h"
#include "server/ServerManager.h"
#include "server/ServerSettings.h"

namespace Star {
namespace {

std::string PageUrl(const char* path) {
    // Trailing slashes are cut from a copy, because the path brings its own: `base//` and `base`
    // both give `base/static/...`, and an empty base leaves the bare path.
    std::string base = Server::ServerManager::Settings().baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + path;
}

void Open(const std::string& url) {
    if (!Engine::Application::OpenURL(url)) OFramework::ODebug::LogWarning("The page could not be opened: {0}", url);
}

} // namespace

std::string PolicyPages::UserAgreementUrl() { return PageUrl(kUserAgreementPath); }
std::string PolicyPages::PrivacyPolicyUrl() { return PageUrl(kPrivacyPolicyPath); }
void PolicyPages::OpenUserAgreement() { Open(UserAgreementUrl()); }
void PolicyPages::OpenPrivacyPolicy() { Open(PrivacyPolicyUrl()); }

} // namespace Star
