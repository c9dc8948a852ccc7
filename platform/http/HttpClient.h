#pragma once
// The engine's HTTP client: libcurl's multi interface, pumped once per frame from the frame loop.
// Requests never block the main thread; a finished transfer resumes its awaiting task on the
// main thread. Destroying the task of a request in flight removes the transfer at once. Main
// thread only, like the frame loop that drives it.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/Subscription.h"
#include "platform/runtime/Task.h"

namespace Engine {
class Runtime;
}

namespace Engine::Http {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Measured on the monotonic clock in every clock mode (never on the engine's fake clock);
    // 0 or less waits for ever.
    double timeoutSeconds = 30;
    // A body longer than this ends the transfer with the network error "Response body too
    // large"; 0 takes any length.
    std::size_t maxBodyBytes = 0;
    // A PEM file of the authorities this request's TLS peer is verified against, in place of the
    // client's (SetCertificateAuthorities); "" takes the client's.
    std::string certificateAuthorities{};
};

struct HttpResponse {
    long responseCode = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A transport failure (refused, DNS, time-out, TLS, unsupported address, a redirect, which is
    // never followed); `error` says which.
    bool isNetworkError = false;
    // The server answered with a status of 400 or more; the body is still delivered.
    bool isHttpError = false;
    std::string error;

    bool IsSuccess() const { return !isNetworkError && !isHttpError; }
    // The first response header of that name (names compare without case), or "".
    std::string Header(std::string_view name) const;
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The running engine's client.
    static HttpClient& Instance();

    Task<HttpResponse> Send(HttpRequest request);
    Task<HttpResponse> Get(std::string url, double timeoutSeconds = 30);
    Task<HttpResponse> Post(std::string url, std::string body, std::string contentType, double timeoutSeconds = 30);

    // TLS peers of the requests started from now on are verified against the certificates in
    // this PEM file (a private back end's authority) instead of the system's; "" restores the
    // system's. Verification itself always stays on.
    void SetCertificateAuthorities(std::string pemFile);

    // Requests started and not yet finished.
    size_t InFlight() const;
    // Waits up to `maxMilliseconds` for network activity; answers whether there was any. Returns
    // at once when nothing is in flight. For tests and tools that pump frames by hand.
    bool WaitForActivity(int maxMilliseconds);
    // Runs the requests in flight until each has its answer or has passed its time-out, for at
    // most `maxSeconds`; the answers are handed over by the next frame's pump, as always. A fake
    // clock that settles the network after each frame sees every answer one frame after its
    // request, however long the network took: a scripted run plays the same every time.
    void Settle(double maxSeconds);
    // Settles the network at the end of each frame of `runtime`, at most `maxSeconds` each time,
    // until the returned subscription ends.
    static Subscription SettleAfterEachFrame(Runtime& runtime, double maxSeconds);

    class Core;

private:
    std::shared_ptr<Core> core_;
    Subscription pump_;
};

} // namespace Engine::Http
