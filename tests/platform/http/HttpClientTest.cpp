/*
 * Drives the HTTP client against local plain and TLS servers over real sockets. Requests start at
 * once, but their tasks complete while frames are being run, so the tests pump a fake-time runtime
 * until an answer arrives. Two clocks are therefore in play: the fake one that frames advance, and
 * real time, on which time-outs are measured. The client is one shared instance, so tests look at
 * its in-flight count and undo settings they change. What the server received is checked as well
 * as what the client reports.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Task.h"
#include "platform/runtime/Time.h"
#include "tests/support/FramePump.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LocalTlsServer.h"

using namespace Engine;
using namespace Engine::Http;
using StarTest::LocalHttpServer;
using StarTest::PumpUntil;
using StarTest::PumpUntilComplete;

namespace {

using Response = LocalHttpServer::Response;

// Answers with what it received: "METHOD path?query|body", the X-Token header echoed back.
Response Echo(const LocalHttpServer::Request& request) {
    // The "?" is added just for a non-empty query, so "/echo?a=1" comes back as "GET /echo?a=1|"
    // and a plain PUT as "PUT /echo|put body". The bar shows where the body starts even when it is
    // empty.
    Response response;
    response.body = request.method + " " + request.path + (request.query.empty() ? "" : "?" + request.query) + "|" + request.body;
    response.headers = {{"X-Echo-Token", request.Header("X-Token")}, {"Content-Type", "text/echo"}};
    return response;
}

// Leaves the request open with no answer, for tests in which a time-out or the end of a task has
// to finish it.
Response Never(const LocalHttpServer::Request&) {
    Response response;
    response.neverAnswer = true;
    return response;
}

// Each test gets a new runtime and server, while the client is shared with the rest of the
// process. Members are destroyed in reverse order, so the server goes before the runtime it was
// declared after.
struct HttpFixture : ::testing::Test {
    FakeTimeRuntime runtime;
    LocalHttpServer server;
    HttpClient& client = HttpClient::Instance();

    // Owns the task for the length of the call. If pumping gives up, the result is not read, since
    // there is none; the caller gets an empty response and the task's end drops the transfer.
    HttpResponse Run(Task<HttpResponse> task, StarTest::PumpOptions options = {}) {
        EXPECT_TRUE(PumpUntilComplete(runtime, task, options)) << "the request did not finish";
        return task.IsCompleted() ? task.Result() : HttpResponse{};
    }
    // Counts from the start of the test, so a loop that sends several requests has to compare with
    // an earlier reading.
    size_t Received() const { return server.Received().size(); }
};

} // namespace

TEST_F(HttpFixture, RequestsCarryTheirMethodHeadersAndBody) {
    server.Route("*", "/echo", Echo);
    struct Case {
        HttpRequest request;
        std::string body;
    };
    // X-Token has to stay the first header of each row, because the loop reads the expected echo
    // from the front of the list.
    std::vector<Case> cases = {
        {{"GET", server.Url("/echo?a=1"), {{"X-Token", "t1"}}, "", 30}, "GET /echo?a=1|"},
        {{"POST", server.Url("/echo"), {{"X-Token", "t2"}, {"Content-Type", "application/json"}}, R"({"k":1})", 30},
         R"(POST /echo|{"k":1})"},
        {{"PUT", server.Url("/echo"), {{"X-Token", "t3"}}, "put body", 30}, "PUT /echo|put body"},
        {{"DELETE", server.Url("/echo"), {{"X-Token", "t4"}}, "", 30}, "DELETE /echo|"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.request.method);
        std::string token = c.request.headers.front().second;
        auto response = Run(client.Send(c.request));
        EXPECT_TRUE(response.IsSuccess());
        EXPECT_EQ(response.responseCode, 200);
        EXPECT_EQ(response.body, c.body);
        // The server sent "X-Echo-Token"; the lower-case name shows that lookup ignores case.
        EXPECT_EQ(response.Header("x-echo-token"), token);
        EXPECT_EQ(response.Header("Content-Type"), "text/echo");
    }
    auto received = server.Received();
    // Guards the index below. The requests ran one after another, so entry 1 is the POST.
    ASSERT_EQ(received.size(), cases.size());
    EXPECT_EQ(received[1].Header("Content-Type"), "application/json");
    EXPECT_EQ(received[1].Header("Expect"), ""); // bodies go without a "100 Continue" round trip
}

TEST_F(HttpFixture, PostSetsTheContentTypeAndAChainedRequestRunsFromACompletion) {
    // The token is handed out on the right content type alone, so finding "token-7" in the second
    // request proves the header arrived.
    server.Route("POST", "/login", [](const LocalHttpServer::Request& request) {
        return Response{200, request.Header("Content-Type") == "application/json" ? "token-7" : "wrong type", {}, {}, false};
    });
    server.Route("GET", "/info", Echo);
    // The second request starts while the first one's completion is being delivered.
    auto flow = [](HttpClient* client, std::string base) -> Task<std::string> {
        // The coroutine takes its inputs as parameters because those are kept in its frame.
        // Captures would live in the lambda object, which is gone after the statement that calls
        // it, while the coroutine is still waiting.
        auto login = co_await client->Post(base + "/login", "{}", "application/json");
        auto info = co_await client->Get(base + "/info?token=" + login.body);
        co_return info.body;
    }(&client, server.Url(""));
    ASSERT_TRUE(PumpUntilComplete(runtime, flow));
    EXPECT_EQ(flow.Result(), "GET /info?token=token-7|");
}

TEST_F(HttpFixture, RedirectsAreNeverFollowedAndNameTheirTarget) {
    server.Route("GET", "/echo", Echo);
    server.Route("POST", "/echo", Echo);
    // One relative target, one absolute target on the same server, and one on another port. 307
    // and 308 ask for the method and body to be repeated, which is where a followed redirect would
    // send the body on.
    const struct {
        const char* method;
        int status;
        std::string target;
    } cases[] = {{"GET", 302, "/echo?from=old"}, {"POST", 307, server.Url("/echo")}, {"POST", 308, "http://127.0.0.1:1/echo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Registered anew for each row, so the second POST row answers 308 in place of 307.
        // Capturing the row by reference works because the array outlives the request.
        server.Route(c.method, "/old", [&c](const LocalHttpServer::Request&) {
            return Response{c.status, "moved", {{"Location", c.target}}, {}, false};
        });
        const size_t before = Received();
        HttpRequest request;
        request.method = c.method;
        request.url = server.Url("/old");
        request.body = std::string(c.method) == "POST" ? "envelope" : "";
        auto response = Run(client.Send(std::move(request)));
        // A redirect counts as a network error although an answer came, so the status code is kept
        // beside the flag.
        EXPECT_TRUE(response.isNetworkError);
        EXPECT_FALSE(response.IsSuccess());
        EXPECT_EQ(response.responseCode, c.status);
        EXPECT_NE(response.error.find(std::to_string(c.status)), std::string::npos) << response.error;
        EXPECT_NE(response.error.find("/echo"), std::string::npos) << response.error;
        EXPECT_EQ(Received() - before, 1u);  // the body went nowhere else
    }
}

TEST_F(HttpFixture, HttpAndTransportFailuresAreReportedApart) {
    server.Route("GET", "/broken", [](const LocalHttpServer::Request&) {
        return Response{500, "broken", {}, {}, false};
    });
    struct Case {
        std::string url;
        long code;
        bool httpError;
        bool networkError;
        std::string body;
        std::string error; // a fragment of the error text
    };
    // An HTTP error keeps its status and body; a transport failure has code 0 and no body.
    // "onnect" matches the word with either a capital or a small first letter. The https row
    // speaks TLS to a plain server, and the file and ftp rows show that those schemes are not
    // served.
    std::vector<Case> cases = {
        {server.Url("/broken"), 500, true, false, "broken", "HTTP/1.1 500 Internal Server Error"},
        {server.Url("/missing"), 404, true, false, "no route for /missing", "404"},
        {"http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/", 0, false, true, "", "onnect"},
        {"https://127.0.0.1:" + std::to_string(server.Port()) + "/broken", 0, false, true, "", ""},
        {"file:///etc/hostname", 0, false, true, "", ""},
        {"ftp://127.0.0.1/", 0, false, true, "", ""},
        {"not a url", 0, false, true, "", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto response = Run(client.Get(c.url));
        EXPECT_EQ(response.responseCode, c.code);
        EXPECT_EQ(response.isHttpError, c.httpError);
        EXPECT_EQ(response.isNetworkError, c.networkError);
        EXPECT_FALSE(response.IsSuccess());
        EXPECT_EQ(response.body, c.body);
        // An empty fragment is found in any text, so rows without one depend on the next check for
        // a message.
        EXPECT_NE(response.error.find(c.error), std::string::npos) << response.error;
        EXPECT_FALSE(response.error.empty());
    }
    // Failed requests have to leave the client's list as finished ones do.
    EXPECT_EQ(client.InFlight(), 0u);
}

// Uses the steady clock, which does not jump when the system time is set.
double RealSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Time-outs are network time: however fast the fake clock runs frames, a request waits its time
// out in real seconds.
TEST_F(HttpFixture, TimeOutIsMeasuredOnRealTime) {
    server.Route("GET", "/never", Never);
    double finished = 0;
    // Notes the real time at the moment the answer is handed to the awaiting code, not when
    // pumping returns. The pointer stays valid because the variable outlives the task.
    auto task = [](HttpClient* client, std::string url, double* finished) -> Task<HttpResponse> {
        auto response = co_await client->Get(url, 0.5);
        *finished = RealSeconds();
        co_return response;
    }(&client, server.Url("/never"), &finished);
    double start = RealSeconds();
    double fakeStart = Time::realtimeSinceStartupAsDouble();
    // Each frame adds a whole second to the fake clock, so a time-out of 0.5 measured there would
    // expire after a single frame.
    auto response = Run(std::move(task), {.frameSeconds = 1});
    EXPECT_TRUE(response.isNetworkError);
    EXPECT_FALSE(response.isHttpError);
    EXPECT_EQ(response.error, "Request timeout");
    // The lower bound catches a time-out taken from the fake clock; the upper one leaves room for
    // a slow machine.
    EXPECT_GE(finished - start, 0.5);
    EXPECT_LT(finished - start, 5.0) << "the time-out waits for the next frame, not for curl's own limit";
    EXPECT_GT(Time::realtimeSinceStartupAsDouble() - fakeStart, 1.0) << "the fake clock ran past the time-out long before";
    EXPECT_EQ(client.InFlight(), 0u);
    // The abandoned connection is closed, not left to the server.
    EXPECT_TRUE(server.WaitForConnections([](size_t open) { return open == 0; }));
}

// Under --fake-clock frames run as fast as the machine allows (600 in a fraction of a second):
// a back end that takes a second to answer is still inside a 3-second time-out.
TEST_F(HttpFixture, AFastFakeClockNeverTimesOutASlowAnswer) {
    // The gate holds the answer back until it is opened, so the test decides when the server
    // replies.
    auto gate = server.NewGate();
    server.Route("GET", "/slow", [gate](const LocalHttpServer::Request&) { return Response{200, "slow", {}, gate, false}; });
    auto task = client.Get(server.Url("/slow"), 3);
    // Waits for the request to reach the server, so that the second counted below is spent waiting
    // for an answer and not connecting.
    ASSERT_TRUE(PumpUntil(runtime, [&] { return Received() == 1; }));
    double start = RealSeconds(), fakeStart = Time::realtimeSinceStartupAsDouble();
    // A round adds 10 / 60 of a second to the fake clock, so 19 rounds carry it past the 3-second
    // time-out while one real second goes by.
    while (RealSeconds() - start < 1) {
        runtime.RunFrames(10, 1.0 / 60);
        client.WaitForActivity(1);
    }
    EXPECT_GT(Time::realtimeSinceStartupAsDouble() - fakeStart, 3.0) << "the fake clock ran past the time-out";
    // Neither answered nor timed out, so the success below can come from the opened gate alone.
    EXPECT_FALSE(task.IsCompleted());
    gate->Open();
    auto response = Run(std::move(task), {.waitMilliseconds = 1});
    EXPECT_TRUE(response.IsSuccess()) << response.error;
    EXPECT_EQ(response.body, "slow");
}

// Settling after a frame hands every answer over at the next frame, however long the network
// took; it gives up on a request at its time-out, and on waiting at its own limit.
TEST_F(HttpFixture, SettlingWaitsForEachAnswerOrItsTimeOut) {
    auto gate = server.NewGate();
    server.Route("GET", "/slow", [gate](const LocalHttpServer::Request&) { return Response{200, "slow", {}, gate, false}; });
    server.Route("GET", "/never", Never);
    auto slow = client.Get(server.Url("/slow"), 30);
    // Opens the gate from another thread, since this one is blocked in Settle by then.
    std::thread opener([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        gate->Open();
    });
    runtime.RunFrames(1, 1.0 / 60);
    client.Settle(30);
    // Joined before the first assertion that can leave the test: destroying a thread that is still
    // joinable ends the process.
    opener.join();
    runtime.RunFrames(1, 1.0 / 60);
    ASSERT_TRUE(slow.IsCompleted()) << "answered within one frame";
    EXPECT_EQ(slow.Result().body, "slow");

    // The request's 0.3 seconds are far below the 30 allowed to Settle, so a return within 10
    // seconds has to come from the request's time-out.
    auto never = client.Get(server.Url("/never"), 0.3);
    runtime.RunFrames(1, 1.0 / 60);
    double start = RealSeconds();
    client.Settle(30);
    EXPECT_LT(RealSeconds() - start, 10.0) << "the time-out ends the wait";
    runtime.RunFrames(1, 1.0 / 60);
    ASSERT_TRUE(never.IsCompleted());
    EXPECT_EQ(never.Result().error, "Request timeout");

    // With a time-out of 0 the request does not expire during the wait, which leaves Settle's own
    // 0.2 seconds to end it. The task is still pending and is dropped at the end of the test,
    // before the server and runtime are.
    auto endless = client.Get(server.Url("/never"), 0);
    runtime.RunFrames(1, 1.0 / 60);
    start = RealSeconds();
    client.Settle(0.2);
    EXPECT_LT(RealSeconds() - start, 10.0) << "the limit ends the wait";
    EXPECT_FALSE(endless.IsCompleted());
}

TEST_F(HttpFixture, LargeBodiesTravelWhole) {
    std::string big(8 * 1024 * 1024, '\0');
    // 7919 leaves 15 when divided by 26, so the text runs a, p, e, t and repeats after 26 bytes. A
    // lost or misplaced chunk shows up unless it moves the text by a multiple of 26.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919) % 26);
    server.Route("GET", "/big", [&big](const LocalHttpServer::Request&) { return Response{200, big, {}, {}, false}; });
    // Answers with the length and the last five bytes, so the upload is checked without sending it
    // back. The body needs at least five bytes, or the subtraction wraps around and substr throws.
    server.Route("POST", "/size", [](const LocalHttpServer::Request& request) {
        return Response{200, std::to_string(request.body.size()) + ":" + request.body.substr(request.body.size() - 5), {}, {}, false};
    });
    auto download = Run(client.Get(server.Url("/big")));
    EXPECT_TRUE(download.IsSuccess());
    EXPECT_EQ(download.body.size(), big.size());
    // Compared as a boolean so that a failure does not print megabytes of text.
    EXPECT_TRUE(download.body == big);
    auto upload = Run(client.Post(server.Url("/size"), big.substr(0, 3 * 1024 * 1024 + 1), "application/octet-stream"));
    // The upload is 3 MiB + 1 bytes long, so its last five begin at 3 MiB + 1 - 5 = 3 MiB - 4.
    EXPECT_EQ(upload.body, std::to_string(3 * 1024 * 1024 + 1) + ":" + big.substr(3 * 1024 * 1024 - 4, 5));
}

TEST_F(HttpFixture, FiftyRequestsInFlightAtOnce) {
    server.Route("GET", "/n", Echo);
    std::vector<Task<HttpResponse>> tasks;
    for (int i = 0; i < 50; ++i) tasks.push_back(client.Get(server.Url("/n?i=" + std::to_string(i))));
    // Counted before a frame has run: a request is in flight from the call itself.
    EXPECT_EQ(client.InFlight(), 50u);
    // Results keep the order of the tasks, not that of the answers, which is why index i can be
    // matched with "i=" below.
    auto all = WhenAll(std::move(tasks));
    ASSERT_TRUE(PumpUntilComplete(runtime, all));
    auto responses = all.Result();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(responses[i].body, "GET /n?i=" + std::to_string(i) + "|");
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpFixture, ATaskEndedMidFlightRemovesItsTransfer) {
    server.Route("GET", "/never", Never);
    // Ended directly, through an awaiting task, and through its owner's end.
    auto direct = client.Get(server.Url("/never"));
    // This coroutine holds the inner request's task while it waits, so ending the outer one ends
    // the request too.
    auto outer = [](HttpClient* client, std::string url) -> Task<void> { co_await client->Get(url); }(&client, server.Url("/never"));
    Lifetime owner;
    client.Get(server.Url("/never")).Forget(owner);
    // All three requests have to be at the server first; otherwise the test would end transfers
    // that had not really begun.
    ASSERT_TRUE(PumpUntil(runtime, [&] { return Received() == 3; }));
    EXPECT_EQ(client.InFlight(), 3u);

    // Assigning an empty task destroys the old one, and the count drops at once, without a frame
    // in between.
    direct = {};
    EXPECT_EQ(client.InFlight(), 2u);
    outer = {};
    EXPECT_EQ(client.InFlight(), 1u);
    owner.Terminate();
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_TRUE(server.WaitForConnections([](size_t open) { return open == 0; }));
    runtime.RunFrames(5); // nothing is left to call back
}

// Does without the fixture because the runtime has to end before the task does, which the inner
// scope arranges.
TEST(HttpClient, ARequestOutlivingItsEngineEndsQuietly) {
    LocalHttpServer server;
    server.Route("GET", "/never", Never);
    Task<HttpResponse> task;
    {
        FakeTimeRuntime runtime;
        task = HttpClient::Instance().Get(server.Url("/never"));
        ASSERT_TRUE(PumpUntil(runtime, [&] { return server.Received().size() == 1; }));
    }
    // The end of the runtime does not complete the task; it stays pending until its holder lets
    // go.
    EXPECT_FALSE(task.IsCompleted());
    // Letting go after the runtime has ended still has to close the connection, as the wait below
    // confirms.
    task = {};
    EXPECT_TRUE(server.WaitForConnections([](size_t open) { return open == 0; }));
}

TEST_F(HttpFixture, HeadersThatWouldSplitTheRequestAreDropped) {
    server.Route("GET", "/echo", Echo);
    LogCapture log(true);
    HttpRequest request;
    request.url = server.Url("/echo");
    // The line break in the first value and the colon in the second name get those headers
    // dropped. An empty value is legal and has to be sent.
    request.headers = {{"X-Token", "ok\r\nX-Injected: 1"}, {"Bad:Name", "v"}, {"X-Empty", ""}, {"X-Kept", "yes"}};
    auto response = Run(client.Send(request));
    EXPECT_TRUE(response.IsSuccess());
    auto received = server.Received().at(0);
    EXPECT_EQ(received.Header("X-Injected"), "");
    EXPECT_EQ(received.Header("X-Token"), "");
    EXPECT_EQ(received.Header("X-Kept"), "yes");
    bool sentEmpty = false;
    // Header() gives an empty text for an absent header too, so the list is searched to tell "sent
    // empty" from "not sent".
    for (auto& [name, value] : received.headers) sentEmpty |= name == "X-Empty" && value.empty();
    EXPECT_TRUE(sentEmpty);
    // One warning for each of the two dropped headers, and none for the empty one.
    EXPECT_EQ(log.Count(LogType::Warning), 2u);

    // A method that is not a single word never reaches the wire.
    request.method = "GET / HTTP/1.1\r\nX-Injected: 1\r\n";
    auto task = client.Send(request);
    // Completed without a single frame: the refusal happens inside Send, and the server's count
    // below stays at the earlier request.
    ASSERT_TRUE(task.IsCompleted());
    auto refused = task.Result();
    EXPECT_TRUE(refused.isNetworkError);
    EXPECT_EQ(refused.error, "Invalid request method");
    EXPECT_EQ(server.Received().size(), 1u);
}

// TLS peers are verified: a self-signed back end is refused until its certificate is made an
// authority, and a certificate for another name is refused even then.
TEST(HttpTls, APeerIsTrustedOnlyThroughTheConfiguredAuthoritiesAndForItsOwnName) {
    StarTest::LocalTlsServer server("IP:127.0.0.1");
    StarTest::LocalTlsServer elsewhere("DNS:elsewhere.test");
    FakeTimeRuntime runtime;
    HttpClient& client = HttpClient::Instance();
    auto get = [&](const std::string& url) {
        auto task = client.Get(url);
        EXPECT_TRUE(PumpUntilComplete(runtime, task)) << "the request did not finish";
        return task.IsCompleted() ? task.Result() : HttpResponse{};
    };

    auto untrusted = get(server.Url("/"));
    EXPECT_TRUE(untrusted.isNetworkError);
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;
    // The refusal comes during the handshake, before a request is sent, so the server counts none.
    EXPECT_EQ(server.Requests(), 0);

    client.SetCertificateAuthorities(server.CertificateFile());
    auto trusted = get(server.Url("/"));
    EXPECT_TRUE(trusted.IsSuccess()) << trusted.error;
    EXPECT_EQ(trusted.body, "secure");
    EXPECT_EQ(server.Requests(), 1);

    // The second server's own certificate is made the authority first, so the name is the one
    // thing left to object to.
    client.SetCertificateAuthorities(elsewhere.CertificateFile());
    auto otherName = get(elsewhere.Url("/"));
    EXPECT_TRUE(otherName.isNetworkError);
    EXPECT_NE(otherName.error.find("127.0.0.1"), std::string::npos) << otherName.error;
    EXPECT_EQ(elsewhere.Requests(), 0);

    // The setting belongs to the shared client and would otherwise carry over into later tests.
    // The refusal that follows also shows that the earlier success is not reused through an open
    // connection.
    client.SetCertificateAuthorities("");
    EXPECT_TRUE(get(server.Url("/")).isNetworkError) << "back on the system's authorities";
    EXPECT_EQ(server.Requests(), 1);
}
