/*
 * Serves HTTP/1.1 on loopback from one thread built around poll. Each pass accepts new sockets,
 * then goes through the polled connections, reading what has arrived, answering complete requests
 * and writing what the socket takes, and last sweeps out the closed ones. While the thread runs,
 * the connections belong to it alone; the routes, the request log and the open count are shared
 * with the test under one mutex. An eventfd wakes the poll when a gate opens or the server is
 * being destroyed, since neither of these shows on a socket.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/runtime/Text.h"

namespace StarTest {
namespace {

// Gives the first match in arrival order. A missing header and one with an empty value look the
// same to the caller.
std::string FindHeader(const LocalHttpServer::Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers)
        if (Engine::Text::EqualsIgnoreCase(key, name)) return value;
    return {};
}

const char* Reason(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Binds to port 0 so that the kernel picks a free port, then reads the number back with
// getsockname. A backlog of 0 skips listen and leaves the port merely bound, as UnusedPort wants.
// The socket is non-blocking because Accept calls accept4 until it fails.
int ListenOn127(int& port, int backlog) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (backlog > 0 && ::listen(fd, backlog) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

constexpr size_t kMaxHeaderBytes = 64 * 1024;

} // namespace

// Wakes the server's poll from other threads.
struct Waker {
    // An eventfd adds up its writes, so three wakes before the server looks are cleared by a
    // single read, and a wake sent while the server is busy makes its next poll return at once.
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ~Waker() { ::close(fd); }
    void Wake() const {
        std::uint64_t one = 1;
        [[maybe_unused]] auto wrote = ::write(fd, &one, sizeof one);
    }
};

// Shared between the test thread that opens the gate and the server thread that checks it, hence
// the atomic flag. The waker is held weakly so that a gate may outlive its server: Open then sets
// the flag and wakes nobody.
struct LocalHttpServer::Gate::State {
    std::atomic<bool> open{false};
    std::weak_ptr<Waker> waker;
};

void LocalHttpServer::Gate::Open() {
    // The flag must be set before the wake; otherwise the server could wake, find the gate still
    // closed and go back to an endless poll.
    state_->open = true;
    if (auto waker = state_->waker.lock()) waker->Wake();
}

bool LocalHttpServer::Gate::IsOpen() const { return state_->open; }

std::string LocalHttpServer::Request::Header(std::string_view name) const { return FindHeader(headers, name); }

class LocalHttpServer::Impl {
public:
    // The thread starts in the constructor body, when every member is initialised, including the
    // mutex and condition variable declared after thread_.
    Impl() : listener_(ListenOn127(port_, 512)) { thread_ = std::thread([this] { Run(); }); }

    ~Impl() {
        // The order matters: the flag first, so that the woken loop sees it; then the join, after
        // which no other thread uses the connections or the listener and they can be closed.
        stopping_ = true;
        waker_->Wake();
        thread_.join();
        for (auto& connection : connections_) ::close(connection.fd);
        ::close(listener_);
    }

    void Route(std::string method, std::string path, Handler handler) {
        std::lock_guard lock(mutex_);
        routes_.push_back({std::move(method), std::move(path), std::move(handler)});
    }

    std::shared_ptr<Gate> NewGate() {
        auto gate = std::make_shared<Gate>();
        gate->state_ = std::make_shared<Gate::State>();
        gate->state_->waker = waker_;
        return gate;
    }

    int Port() const { return port_; }

    std::vector<Request> Received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

    size_t OpenConnections() const {
        std::lock_guard lock(mutex_);
        return open_;
    }

    // The condition runs with mutex_ held, so it must judge by the count it is given; a call back
    // into OpenConnections or Received would lock the same mutex again. At the limit the answer is
    // whatever the condition says then.
    bool WaitFor(const std::function<bool(size_t)>& done, std::chrono::milliseconds limit) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return done(open_); });
    }

private:
    struct RouteEntry {
        std::string method, path;
        Handler handler;
    };
    struct Connection {
        int fd = -1;
        std::string in;
        std::string out;
        // Bytes of out that the socket has already taken. While this is below out.size(), Run also
        // polls for POLLOUT.
        size_t sent = 0;
        bool closeAfterWrite = false;
        // Keeps the interim 100 reply to one per request, because TakeRequest parses the same head
        // again each time more of the body arrives.
        bool continueSent = false;
        bool neverAnswer = false;
        // The current request is a HEAD, so Render sends the headers, with the body's real length,
        // but no body.
        bool head = false;
        // An answer whose gate was closed when the handler returned it. Later requests on the
        // connection wait behind it, which keeps the answers in request order.
        std::optional<Response> held;
        bool closed = false;
    };

    void Run() {
        while (!stopping_) {
            // Rebuilt on each pass: slot 0 is the waker, slot 1 the listener, and the connections
            // follow from slot 2 in list order. No connection is removed between here and Sweep,
            // so the slots and the list stay in step.
            std::vector<pollfd> fds{{waker_->fd, POLLIN, 0}, {listener_, POLLIN, 0}};
            for (auto& c : connections_)
                fds.push_back({c.fd, static_cast<short>(POLLIN | (c.sent < c.out.size() ? POLLOUT : 0)), 0});
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents) {
                std::uint64_t count;
                [[maybe_unused]] auto got = ::read(waker_->fd, &count, sizeof count);
            }
            if (fds[1].revents & POLLIN) Accept();
            size_t index = 2;
            for (auto& c : connections_) {
                // Accept adds new connections at the end of the list, after fds was built. They
                // have no slot yet and wait for the next pass.
                if (index >= fds.size()) break;
                short events = fds[index++].revents;
                if (events & (POLLIN | POLLHUP | POLLERR)) Read(c);
                // Runs even for a connection without events, because an opened gate shows only as
                // a wake and the held answer must still be found.
                Serve(c);
                Write(c);
            }
            Sweep();
        }
    }

    // Takes all the waiting clients; accept4 fails on the non-blocking listener once the queue is
    // empty.
    void Accept() {
        for (;;) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) break;
            connections_.emplace_back().fd = fd;
            Changed(+1);
        }
    }

    // Reads until the socket has no more to give. End of stream or a real error only marks the
    // connection closed; Sweep closes the descriptor later, so that Run can finish its walk over
    // the list.
    void Read(Connection& c) {
        char buffer[65536];
        for (;;) {
            ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                c.in.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) c.closed = true;
            if (got < 0 && errno == EINTR) continue;
            return;
        }
    }

    // Answers the requests that have fully arrived, one at a time, as HTTP/1.1 asks.
    void Serve(Connection& c) {
        while (!c.closed && !c.neverAnswer && !c.closeAfterWrite) {
            if (c.held) {
                if (!c.held->gate->IsOpen()) return;
                Render(c, *c.held);
                c.held.reset();
                continue;
            }
            // The loop comes back here after each answer, so several requests that arrived
            // together are answered in one pass.
            auto request = TakeRequest(c);
            if (!request) return;
            Response response = Answer(*request);
            // neverAnswer comes before the gate: with both set, nothing is sent, and the
            // connection stays in the list until the client leaves or the server stops.
            if (response.neverAnswer) c.neverAnswer = true;
            else if (response.gate && !response.gate->IsOpen()) c.held = std::move(response);
            else Render(c, response);
        }
    }

    // Parses one request from the front of c.in. An empty result means either that bytes are still
    // missing or that the request was refused; Serve returns in both cases, and after a refusal
    // closeAfterWrite keeps it from parsing further.
    std::optional<Request> TakeRequest(Connection& c) {
        // Not HTTP at all (a TLS hello, for one): say so at once rather than wait for a header.
        if (!c.in.empty() && (c.in[0] < 'A' || c.in[0] > 'Z')) {
            Refuse(c, 400, "not an HTTP request");
            return std::nullopt;
        }
        size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (c.in.size() > kMaxHeaderBytes) Refuse(c, 431, "header too large");
            return std::nullopt;
        }
        Request request;
        std::string_view head(c.in.data(), end);
        size_t lineEnd = head.find("\r\n");
        std::string_view line = head.substr(0, lineEnd);
        // The first and last spaces delimit the target: "GET /a?b=1 HTTP/1.1" has them at 3 and
        // 10, giving the target "/a?b=1", then the path "/a" and the query "b=1". A line with no
        // space or just one is refused.
        size_t a = line.find(' '), b = line.rfind(' ');
        if (a == std::string_view::npos || a == b) {
            Refuse(c, 400, "bad request line");
            return std::nullopt;
        }
        request.method = std::string(line.substr(0, a));
        std::string target(line.substr(a + 1, b - a - 1));
        std::string_view version = line.substr(b + 1);
        size_t question = target.find('?');
        request.path = target.substr(0, question);
        if (question != std::string::npos) request.query = target.substr(question + 1);
        // at stands on the line break before a field, so the field starts two characters on.
        // Without header fields lineEnd is npos and the loop does not run. Lines without a colon
        // are skipped.
        for (size_t at = lineEnd; at != std::string_view::npos && at < head.size();) {
            size_t next = head.find("\r\n", at + 2);
            std::string_view field = head.substr(at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2);
            if (size_t colon = field.find(':'); colon != std::string_view::npos)
                request.headers.emplace_back(std::string(Engine::Text::Trim(field.substr(0, colon))),
                                             std::string(Engine::Text::Trim(field.substr(colon + 1))));
            at = next;
        }
        size_t length = 0;
        if (auto text = FindHeader(request.headers, "Content-Length"); !text.empty()) {
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
            // The whole value must be a number: "12x" stops the parser early and is refused, as is
            // a value too large for size_t.
            if (ec != std::errc() || ptr != text.data() + text.size()) {
                Refuse(c, 400, "bad Content-Length");
                return std::nullopt;
            }
        }
        // Nothing is removed from c.in until head and body are both complete; until then each pass
        // parses from the start again.
        if (c.in.size() < end + 4 + length) {
            if (!c.continueSent && Engine::Text::EqualsIgnoreCase(FindHeader(request.headers, "Expect"), "100-continue")) {
                c.out += "HTTP/1.1 100 Continue\r\n\r\n";
                c.continueSent = true;
            }
            return std::nullopt;
        }
        request.body = c.in.substr(end + 4, length);
        // The 4 is the blank line's "\r\n\r\n". With the head ending at 40 and a 5-byte body, 49
        // bytes go, and what follows is the start of the next request.
        c.in.erase(0, end + 4 + length);
        c.continueSent = false;
        c.head = request.method == "HEAD";
        // Set before the answer is rendered, so that Render can announce the close in its headers.
        if (version == "HTTP/1.0" || Engine::Text::EqualsIgnoreCase(FindHeader(request.headers, "Connection"), "close")) c.closeAfterWrite = true;
        return request;
    }

    Response Answer(const Request& request) {
        // The handler is copied under the lock and called outside it, so it may itself call Route
        // or Received. It still runs on the server thread, and one that blocks holds up every
        // connection.
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(request);
            for (const auto& route : routes_) {
                bool method = route.method == "*" || route.method == request.method;
                bool path = route.path.ends_with('*') ? request.path.starts_with(std::string_view(route.path).substr(0, route.path.size() - 1))
                                                      : route.path == request.path;
                if (method && path) handler = route.handler;
            }
        }
        if (!handler) return {404, "no route for " + request.path, {}, {}, false};
        try {
            return handler(request);
        } catch (const std::exception& e) {
            return {500, e.what(), {}, {}, false};
        }
    }

    // Answers a request that cannot be read and ends the connection.
    void Refuse(Connection& c, int status, std::string body) {
        // Must come before Render, which adds "Connection: close" only when this is set.
        c.closeAfterWrite = true;
        Render(c, {status, std::move(body), {}, {}, false});
    }

    // Appends to out rather than replacing it, since an interim 100 reply or earlier answers may
    // still be waiting there.
    void Render(Connection& c, const Response& response) {
        std::string& out = c.out;
        out += "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
        if (FindHeader(response.headers, "Content-Type").empty()) out += "Content-Type: text/plain\r\n";
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        if (c.closeAfterWrite) out += "Connection: close\r\n";
        out += "\r\n";
        if (!c.head) out += response.body;
    }

    void Write(Connection& c) {
        while (!c.closed && c.sent < c.out.size()) {
            // MSG_NOSIGNAL turns a write to a client that has gone into an error code; without it
            // SIGPIPE could end the test program.
            ssize_t wrote = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (wrote < 0) {
                if (errno == EINTR) continue;
                // A full socket buffer is no failure: sent stays below out.size() and the next
                // poll waits for room.
                if (errno != EAGAIN && errno != EWOULDBLOCK) c.closed = true;
                return;
            }
            c.sent += static_cast<size_t>(wrote);
        }
        if (c.sent == c.out.size()) {
            c.out.clear();
            c.sent = 0;
            if (c.closeAfterWrite) c.closed = true;
        }
    }

    void Sweep() {
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (!it->closed) {
                ++it;
                continue;
            }
            ::close(it->fd);
            // erase gives the next element, so the iterator moves on without an increment. The
            // count drops only after the descriptor is closed.
            it = connections_.erase(it);
            Changed(-1);
        }
    }

    void Changed(int delta) {
        {
            std::lock_guard lock(mutex_);
            // Adding -1 to a size_t wraps round to a decrement: 3 becomes 2. The count is kept
            // apart from connections_ because other threads may not touch that list.
            open_ += delta;
        }
        changed_.notify_all();
    }

    // Must be declared before listener_: ListenOn127 writes the port while listener_ is
    // initialised, and a later port_ would then be reset to 0.
    int port_ = 0;
    int listener_;
    std::shared_ptr<Waker> waker_ = std::make_shared<Waker>();
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::list<Connection> connections_; // server thread only

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<RouteEntry> routes_;
    std::vector<Request> received_;
    size_t open_ = 0;
};

LocalHttpServer::LocalHttpServer() : impl_(std::make_unique<Impl>()) {}
LocalHttpServer::~LocalHttpServer() = default;

void LocalHttpServer::Route(std::string method, std::string path, Handler handler) {
    impl_->Route(std::move(method), std::move(path), std::move(handler));
}
std::shared_ptr<LocalHttpServer::Gate> LocalHttpServer::NewGate() { return impl_->NewGate(); }
int LocalHttpServer::Port() const { return impl_->Port(); }
std::string LocalHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(Port()) + std::string(path);
}
std::vector<LocalHttpServer::Request> LocalHttpServer::Received() const { return impl_->Received(); }
size_t LocalHttpServer::OpenConnections() const { return impl_->OpenConnections(); }
bool LocalHttpServer::WaitForConnections(const std::function<bool(size_t)>& done, std::chrono::milliseconds limit) const {
    return impl_->WaitFor(done, limit);
}

int LocalHttpServer::UnusedPort() {
    // Binding without listening obtains a number from the kernel, and closing the socket releases
    // it again.
    int port = 0;
    ::close(ListenOn127(port, 0));
    return port;
}

} // namespace StarTest
