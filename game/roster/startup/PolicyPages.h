#pragma once
// The user agreement and the privacy policy: pages the back end serves beside its API, opened in
// the device's browser from the consent popup and the settings page.
#include <string>

namespace Star {

class PolicyPages {
public:
    static constexpr const char* kUserAgreementPath = "/static/user-agreement.html";
    static constexpr const char* kPrivacyPolicyPath = "/static/privacy-policy.html";

    // The back end's base URL (its setting) followed by the page's path.
    static std::string UserAgreementUrl();
    static std::string PrivacyPolicyUrl();
    // Open them in the browser; a refused or failed open is logged.
    static void OpenUserAgreement();
    static void OpenPrivacyPolicy();
};

} // namespace Star
