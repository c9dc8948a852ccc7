/*
 * Builds a GET, text or form request, sends it through the shared HTTP client and keeps the
 * response for the getters. A failed response is also passed to the native SDK, and trouble in
 * that report goes to the log, so the caller still judges the request by the getters alone.
 */
#include "server/VeskoWebRequest.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

#include "framework/core/ODebug.h"
#include "sdk/vesko/Common.h"
#include "sdk/vesko/VeskoSDK.h"

namespace Vesko {

namespace {

std::string Escape(const std::string& text) {
    // Given length 0, curl measures the text with strlen; an empty string still works because
    // data() ends in a null character.
    std::unique_ptr<char, decltype(&curl_free)> escaped(curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())),
                                                        &curl_free);
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
}

} // namespace

VeskoWebRequest::VeskoWebRequest(std::string url, std::string method) {
    mRequest.url = std::move(url);
    mRequest.method = std::move(method);
}

VeskoWebRequest VeskoWebRequest::Get(std::string url) { return VeskoWebRequest(std::move(url), "GET"); }

VeskoWebRequest VeskoWebRequest::Post(std::string url, std::string postData, std::string contentType) {
    VeskoWebRequest request(std::move(url), "POST");
    request.mRequest.body = std::move(postData);
    request.mRequest.headers.emplace_back("Content-Type", std::move(contentType));
    return request;
}

VeskoWebRequest VeskoWebRequest::Post(std::string url, const Form& formFields) {
    return Post(std::move(url), EncodeForm(formFields), "application/x-www-form-urlencoded");
}

std::string VeskoWebRequest::EncodeForm(const Form& formFields) {
    std::string body;
    // Escaping also covers '&' and '=' inside names and values, so the bare ones are always
    // separators: the field a with value "1&2" becomes "a=1%262".
    for (const auto& [name, value] : formFields) {
        if (!body.empty()) body += '&';
        body += Escape(name) + '=' + Escape(value);
    }
    return body;
}

Engine::Task<void> VeskoWebRequest::SendWebRequest() {
    // The response has to be stored before the report, which reads it through the getters.
    mResponse = co_await Engine::Http::HttpClient::Instance().Send(mRequest);
    if (mResponse.isNetworkError || mResponse.isHttpError) ReportApiError();
}

void VeskoWebRequest::ReportApiError() const {
    try {
        VeskoSDK* sdk = VeskoSDK::INSTANCE;
        // Thrown so that a missing SDK takes the same logging path as a failing call; the
        // exception does not leave this method.
        if (!sdk || !sdk->common) throw std::runtime_error("the native SDK object does not exist");
        sdk->common->AddApiError(url(), method(), uploadHandler(), downloadHandler(), error(), responseCode());
    } catch (const std::exception& e) {
        OFramework::ODebug::LogError("AddApiError failed: " + std::string(e.what()));
    }
}

} // namespace Vesko
