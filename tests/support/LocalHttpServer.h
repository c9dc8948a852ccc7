#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests, on a port the OS picks, with its own thread.
// Routes answer with handlers; an answer can be held back until the test opens a gate (a late
// answer), or never sent at all. Handlers run on the server's thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace StarTest {

class LocalHttpServer {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string method;
        std::string path;  // without the query
        std::string query; // after '?', or ""
        Headers headers;
        std::string body;
        // The first header of that name (names compare without case), or "".
        std::string Header(std::string_view name) const;
    };

    // Opened once by the test; answers held behind it go out then.
    class Gate {
    public:
        void Open();
        bool IsOpen() const;

    private:
        friend class LocalHttpServer;
        struct State;
        std::shared_ptr<State> state_;
    };

    struct Response {
        int status = 200;
        std::string body;
        Headers headers; // Content-Type is "text/plain" unless given; Content-Length is added
        std::shared_ptr<Gate> gate; // when set, the answer waits until the gate opens
        bool neverAnswer = false;   // when set, the connection stays open and unanswered
    };
    using Handler = std::function<Response(const Request&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Routes by method ("*" for any) and path; a path ending in '*' matches every path that
    // starts with the rest. When several routes match, the one added last answers, so a test
    // can re-route a path. Unrouted requests get 404.
    void Route(std::string method, std::string path, Handler handler);
    std::shared_ptr<Gate> NewGate();

    int Port() const;
    std::string Url(std::string_view path = "/") const;
    // Every request received so far, in order.
    std::vector<Request> Received() const;
    size_t OpenConnections() const;
    // Waits (on the server's notices, up to `limit`) until `done` answers true for the number of
    // open connections.
    bool WaitForConnections(const std::function<bool(size_t)>& done,
                            std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) const;

    // A port on 127.0.0.1 with nothing listening on it.
    static int UnusedPort();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace StarTest
