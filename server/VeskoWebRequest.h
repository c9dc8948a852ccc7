#pragma once
// The native SDK's request wrapper: one engine HTTP request that, when it fails, reports the
// failure to the native SDK (Common.AddApiError). What a failure means is the caller's call.
#include <string>
#include <utility>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/runtime/Task.h"

namespace Vesko {

class VeskoWebRequest {
public:
    // Form fields in order, sent URL-encoded.
    using Form = std::vector<std::pair<std::string, std::string>>;

    VeskoWebRequest() = default;
    explicit VeskoWebRequest(std::string url, std::string method = "GET");
    static VeskoWebRequest Get(std::string url);
    // A text body of the given content type.
    static VeskoWebRequest Post(std::string url, std::string postData, std::string contentType);
    static VeskoWebRequest Post(std::string url, const Form& formFields);

    // "a=1&b=x%20y": each name and value percent-encoded.
    static std::string EncodeForm(const Form& formFields);

    // Sends the request and waits for it to finish. A network or HTTP error is reported to the
    // native SDK; a report that fails is logged. The request is finished either way.
    Engine::Task<void> SendWebRequest();

    // The wrapped request, for headers and handlers.
    Engine::Http::HttpRequest mRequest;

    const std::string& url() const { return mRequest.url; }
    const std::string& method() const { return mRequest.method; }
    double timeout() const { return mRequest.timeoutSeconds; }
    void SetTimeout(double seconds) { mRequest.timeoutSeconds = seconds; }
    // The raw upload body, and the downloaded body once finished.
    const std::string& uploadHandler() const { return mRequest.body; }
    const std::string& downloadHandler() const { return mResponse.body; }
    long responseCode() const { return mResponse.responseCode; }
    bool isHttpError() const { return mResponse.isHttpError; }
    bool isNetworkError() const { return mResponse.isNetworkError; }
    const std::string& error() const { return mResponse.error; }

private:
    void ReportApiError() const;

    Engine::Http::HttpResponse mResponse;
};

} // namespace Vesko
