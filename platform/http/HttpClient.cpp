/*
 * Runs HTTP requests on one curl multi handle and hands each answer to the coroutine awaiting it.
 * Send configures a Transfer and registers it with the multi handle at once, then returns a task
 * that suspends until the transfer is done. Once per frame Pump lets curl work, settles what has
 * finished or passed its deadline, and only then resumes the waiting tasks. The active_ map shares
 * ownership of each registered Transfer, because curl holds raw pointers into it. If a task is
 * destroyed early, its guard takes the transfer out of the map and off the multi handle.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <coroutine>
#include <mutex>
#include <unordered_map>

#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Resume.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Text.h"

namespace Engine::Http {
namespace {

// Runs before the coroutines of the update phase, so completions resume in the same frame.
constexpr int kNetworkOrder = -250;
constexpr const char* kTimeoutError = "Request timeout";

// Time-outs are network time: the monotonic clock, whatever clock the engine's frames run on (a
// fake clock can run minutes of frames in a second of the server's time).
using NetworkClock = std::chrono::steady_clock;

// A header that cannot smuggle a second line or header into the request.
bool IsSafeHeader(const std::string& name, const std::string& value) {
    // NUL counts as bad too: the header line goes to curl as a C string and would end there.
    auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    return !name.empty() && std::none_of(name.begin(), name.end(), [&](char c) { return bad(c) || c == ':' || c == ' '; }) &&
           std::none_of(value.begin(), value.end(), bad);
}

// The method goes into the request line as it stands, so a space or line break must not get
// through. Taking unsigned char keeps isalnum defined for bytes above 127.
bool IsToken(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

} // namespace

// One request: the curl handle, what it sends, and the response it gathers.
struct Transfer {
    // Owned by this object, and also the key under which Core::active_ finds the transfer.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // curl keeps only a pointer to these bytes, so they must stay unchanged until the handle is
    // detached.
    std::string body;
    HttpResponse response;
    std::string statusLine;
    // The maximum stands for "no time-out": Pump's comparison never reaches it.
    NetworkClock::time_point deadline = NetworkClock::time_point::max();
    std::size_t maxBody = 0;
    bool bodyTooLarge = false;
    bool done = false;
    // The suspended task, if there is one. Pump empties it before resuming and AbortOnEnd empties
    // it when the task's frame ends, so a task is resumed at most once and never after its
    // destruction.
    detail::Suspended waiter;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes before the header list and the buffers it points to.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        // With a limit of 10 and 8 bytes held, 3 more give 11 and end the transfer; 2 more are
        // still accepted. The flag lets Complete tell this case from other write errors.
        if (transfer->maxBody > 0 && transfer->response.body.size() + size * count > transfer->maxBody) {
            transfer->bodyTooLarge = true;
            return 0; // curl ends the transfer with a write error
        }
        transfer->response.body.append(data, size * count);
        return size * count;
    }

    // Each response (after a redirect or a "100 Continue") starts with its status line.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            // Only the last response's headers survive; those of an interim answer would otherwise
            // mix with them. The status line later serves as the error text for statuses of 400
            // and more.
            transfer->response.headers.clear();
            transfer->statusLine = std::string(Text::Trim(line));
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            // Splits at the first colon, so a value may contain others: "Host: a:80" gives "Host"
            // and "a:80".
            transfer->response.headers.emplace_back(std::string(Text::Trim(line.substr(0, colon))),
                                                    std::string(Text::Trim(line.substr(colon + 1))));
        }
        return size * count;
    }
};

class HttpClient::Core {
public:
    Core() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
    }
    ~Core() {
        // Handles must leave the multi handle before they are cleaned up, which clearing the map
        // may do, and the multi handle itself goes last.
        for (auto& [easy, transfer] : active_) curl_multi_remove_handle(multi_, easy);
        active_.clear();
        curl_multi_cleanup(multi_);
    }

    // Always returns a transfer. One that could not start is already done and holds a network
    // error, so its task continues without suspending and Pump never sees it.
    std::shared_ptr<Transfer> Start(HttpRequest request) {
        auto transfer = std::make_shared<Transfer>();
        transfer->easy = curl_easy_init();
        if (!transfer->easy || !multi_) {
            Fail(*transfer, "Cannot start the request");
        } else if (!IsToken(request.method)) {
            Fail(*transfer, "Invalid request method");
        } else {
            Configure(*transfer, std::move(request));
            if (curl_multi_add_handle(multi_, transfer->easy) == CURLM_OK) active_.emplace(transfer->easy, transfer);
            else Fail(*transfer, "Cannot start the request");
        }
        return transfer;
    }

    // Drops a transfer whose task ended before it finished.
    void Abort(Transfer& transfer) {
        // A finished transfer is detached already; this is the usual case when a task ends
        // normally.
        if (transfer.done) return;
        transfer.done = true;
        Detach(transfer);
    }

    void Pump() {
        if (active_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        std::vector<std::shared_ptr<Transfer>> finished;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = active_.find(message->easy_handle);
            if (it == active_.end()) continue;
            // Complete erases the map entry, so this copy keeps the transfer alive through it and
            // until its task is resumed below.
            finished.push_back(it->second);
            Complete(*it->second, message->data.result);
        }
        auto now = NetworkClock::now();
        // Late transfers are only collected here, because completing one erases it from the map
        // being walked.
        for (auto& [easy, transfer] : active_)
            if (now >= transfer->deadline) finished.push_back(transfer);
        for (auto& transfer : finished)
            if (!transfer->done) Complete(*transfer, CURLE_OPERATION_TIMEDOUT);
        // Every transfer is settled before any task resumes: a resumed task may start or end others.
        for (auto& transfer : finished)
            if (auto waiter = std::exchange(transfer->waiter, {})) detail::Resume(waiter);
    }

    // Includes transfers whose answer has arrived but which Pump has not yet completed.
    size_t InFlight() const { return active_.size(); }
    void SetAuthorities(std::string pemFile) { authorities_ = std::move(pemFile); }

    bool Wait(int maxMilliseconds) {
        if (active_.empty()) return false;
        int events = 0;
        // Only waits; received data is processed by the next Pump or Settle. A negative wait
        // counts as 0.
        curl_multi_poll(multi_, nullptr, 0, std::max(0, maxMilliseconds), &events);
        return events > 0;
    }

    void Settle(double maxSeconds) {
        const auto limit =
            NetworkClock::now() + std::chrono::duration_cast<NetworkClock::duration>(std::chrono::duration<double>(std::max(0.0, maxSeconds)));
        while (!active_.empty()) {
            int running = 0;
            // Drives the transfers without reading curl's completion messages. They stay queued
            // for Pump, so no task resumes from here.
            curl_multi_perform(multi_, &running);
            if (running == 0) return; // every answer is in; the pump reads them
            // The wait ends at the earlier of the overall limit and the nearest deadline among the
            // active transfers.
            auto until = limit;
            for (auto& [easy, transfer] : active_) until = std::min(until, transfer->deadline);
            const auto now = NetworkClock::now();
            if (now >= until) return; // the pump times out what is late
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            int events = 0;
            // At least 1 ms, since a remainder of 0.4 ms truncates to 0 and would make the loop
            // spin; at most 100 ms, so curl gets to run regularly even without network events.
            curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::clamp<long long>(left, 1, 100)), &events);
        }
    }

private:
    void Configure(Transfer& transfer, HttpRequest request) {
        CURL* easy = transfer.easy;
        // curl copies string options such as this one, so `request` may end with this call. The
        // body, header list and error buffer are not copied and therefore live in the transfer.
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        // Any other scheme makes the transfer fail, which Complete reports as a network error.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are never followed: a 307/308 would send the body again, perhaps over plain
        // http. A redirect is an error naming its target.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for time-outs, which would affect the whole process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate match the host name; 1 above demands a valid chain.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // The request's own file wins over the client's; with neither set, curl keeps its default
        // authorities.
        const std::string& authorities = request.certificateAuthorities.empty() ? authorities_ : request.certificateAuthorities;
        if (!authorities.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, authorities.c_str());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        if (request.timeoutSeconds > 0) {
            // The cap of 86400 s keeps the milliseconds below within a 32-bit long. A time-out of
            // 30 s gives a deadline in 30 s and a curl limit of 35000 ms.
            double seconds = std::min(request.timeoutSeconds, 86400.0);
            transfer.deadline = NetworkClock::now() + std::chrono::duration_cast<NetworkClock::duration>(std::chrono::duration<double>(seconds));
            // The deadline decides at the next frame; curl's own limit, a little later, only
            // catches frames that stopped running.
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>((seconds + 5) * 1000));
        }

        transfer.maxBody = request.maxBodyBytes;
        transfer.body = std::move(request.body);
        // A GET that carries a body takes the last branch instead, where the method name is set
        // explicitly.
        if (request.method == "GET" && transfer.body.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (request.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            // POSTFIELDS alone would make the request a POST; CUSTOMREQUEST replaces just the
            // method name. A DELETE without a body sets only the name.
            if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            // An empty POST still sets its fields, with size 0, or curl would try to read the body
            // from its read callback.
            if (request.method == "POST" || !transfer.body.empty()) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.data());
                // The explicit size lets the body contain NUL bytes.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size()));
            }
        }

        // Bodies go at once rather than after a "100 Continue" round trip.
        transfer.headers = curl_slist_append(transfer.headers, "Expect:");
        for (const auto& [name, value] : request.headers) {
            if (!IsSafeHeader(name, value)) {
                Debug::LogWarning("HttpClient: dropped the malformed request header \"" + name + "\"");
                continue;
            }
            // "Name;" is how curl sends a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            transfer.headers = curl_slist_append(transfer.headers, line.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    }

    // Turns curl's result into the response's error fields. The order of the tests matters: an
    // oversized body also arrives as a curl error, so it is checked before the general case. Pump
    // passes CURLE_OPERATION_TIMEDOUT itself for a missed deadline, so both kinds of time-out read
    // the same.
    void Complete(Transfer& transfer, CURLcode result) {
        auto& response = transfer.response;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.responseCode);
        if (result == CURLE_OPERATION_TIMEDOUT) {
            Fail(transfer, kTimeoutError);
        } else if (transfer.bodyTooLarge) {
            transfer.response.body.clear();
            Fail(transfer, "Response body too large");
        } else if (result != CURLE_OK) {
            // The buffer holds the more specific text, but curl does not fill it for every error.
            Fail(transfer, transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(result));
        } else if (response.responseCode >= 300 && response.responseCode < 400) {
            char* target = nullptr;
            curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &target);
            // The target belongs to the curl handle, so it is copied into a string; without one,
            // the raw Location header is used.
            const std::string location = target ? target : response.Header("Location");
            Fail(transfer, "Redirect not followed: " + std::to_string(response.responseCode) + " to " +
                               (location.empty() ? std::string("(no target)") : location));
        } else if (response.responseCode >= 400) {
            response.isHttpError = true;
            response.error = transfer.statusLine;
        }
        transfer.done = true;
        Detach(transfer);
    }

    // Does not detach: in Start the transfer is not registered, and Complete detaches afterwards.
    static void Fail(Transfer& transfer, std::string error) {
        transfer.response.isNetworkError = true;
        transfer.response.error = std::move(error);
        transfer.done = true;
    }

    void Detach(Transfer& transfer) {
        // The caller must hold its own share of the transfer: erasing the entry may drop the
        // map's, and the handle is still needed afterwards. A second call finds no entry and does
        // nothing.
        if (active_.erase(transfer.easy) > 0) curl_multi_remove_handle(multi_, transfer.easy);
    }

    CURLM* multi_ = nullptr;
    std::string authorities_;
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;
};

namespace {

struct TransferAwaiter {
    Transfer& transfer;
    // True for a transfer that failed in Start; nothing would ever resume a task that suspended on
    // it.
    bool await_ready() const noexcept { return transfer.done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) noexcept {
        transfer.waiter = detail::Suspended::Of(handle);
    }
    void await_resume() const noexcept {}
};

// Lives in the request's coroutine frame: when the task is destroyed before the transfer
// finished, the transfer leaves the client with it.
struct AbortOnEnd {
    std::weak_ptr<HttpClient::Core> core;
    std::shared_ptr<Transfer> transfer;
    ~AbortOnEnd() {
        // Cleared first, and even if the transfer is done: it may already be in Pump's list of
        // finished transfers, which would otherwise resume a destroyed frame.
        transfer->waiter = {};
        // The weak pointer lets a task outlive the client without keeping the Core alive.
        if (auto alive = core.lock()) alive->Abort(*transfer);
    }
};

Task<HttpResponse> AwaitTransfer(std::weak_ptr<HttpClient::Core> core, std::shared_ptr<Transfer> transfer) {
    AbortOnEnd guard{std::move(core), transfer};
    co_await TransferAwaiter{*transfer};
    // The response is moved out before the guard is destroyed; by then the transfer is done and
    // Abort returns at once.
    co_return std::move(transfer->response);
}

} // namespace

std::string HttpResponse::Header(std::string_view name) const {
    // With repeated headers the first one wins. A header that is present but empty looks the same
    // as a missing one.
    for (const auto& [key, value] : headers)
        if (Text::EqualsIgnoreCase(key, name)) return value;
    return {};
}

HttpClient::HttpClient() : core_(std::make_shared<Core>()) {
    // The callback holds a plain pointer to the Core. pump_ is declared after core_, so it is
    // destroyed first. Constructing a client needs a current Runtime.
    pump_ = Runtime::Current().Loop().AddCallback(
        PlayerLoopTiming::Update, [core = core_.get()] { core->Pump(); }, kNetworkOrder);
}

HttpClient::~HttpClient() = default;

// Last in the frame: after the frame is drawn and the native messages it brought are handed
// over (Render + 1), so what they asked of the network is answered before the next frame.
Subscription HttpClient::SettleAfterEachFrame(Runtime& runtime, double maxSeconds) {
    return runtime.Loop().AddCallback(
        PlayerLoopTiming::PostLateUpdate, [maxSeconds] { Instance().Settle(maxSeconds); }, LoopOrder::Render + 2);
}

HttpClient& HttpClient::Instance() { return Runtime::Current().Service<HttpClient>(); }

Task<HttpResponse> HttpClient::Send(HttpRequest request) {
    // Runs here rather than inside the coroutine, so the request is registered with curl before
    // the task is returned.
    auto transfer = core_->Start(std::move(request));
    return AwaitTransfer(core_, std::move(transfer));
}

Task<HttpResponse> HttpClient::Get(std::string url, double timeoutSeconds) {
    HttpRequest request;
    request.url = std::move(url);
    request.timeoutSeconds = timeoutSeconds;
    return Send(std::move(request));
}

Task<HttpResponse> HttpClient::Post(std::string url, std::string body, std::string contentType, double timeoutSeconds) {
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.body = std::move(body);
    // With no content type given, curl adds its own default for form posts.
    if (!contentType.empty()) request.headers.emplace_back("Content-Type", std::move(contentType));
    request.timeoutSeconds = timeoutSeconds;
    return Send(std::move(request));
}

void HttpClient::SetCertificateAuthorities(std::string pemFile) { core_->SetAuthorities(std::move(pemFile)); }

size_t HttpClient::InFlight() const { return core_->InFlight(); }

bool HttpClient::WaitForActivity(int maxMilliseconds) { return core_->Wait(maxMilliseconds); }

void HttpClient::Settle(double maxSeconds) { core_->Settle(maxSeconds); }

} // namespace Engine::Http
