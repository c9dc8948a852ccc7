/*
 * Accepts loopback connections on a port chosen by the system and gives each client its own thread
 * and its own upstream connection. Serve then alternates: one whole request in, recorded and
 * passed on, one whole answer back, unless ShouldLose says to drop it, which ends the connection.
 * The mutex guards the loss counters, the recorded bodies, and the thread and socket lists filled
 * by the acceptor. The destructor relies on a strict order to wake and join the threads.
 */
#include "tests/server/LossyLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace StarTest {
namespace {

// Reads one HTTP message (header and a Content-Length body) from `fd` into `message`, keeping
// what follows it in `buffer`. False when the peer closed first.
bool ReadMessage(int fd, std::string& buffer, std::string& message) {
    // The buffer is examined before each read, since the previous read may already have brought in
    // the next message.
    char chunk[16384];
    for (;;) {
        const size_t headerEnd = buffer.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            size_t length = 0;
            std::string header = buffer.substr(0, headerEnd);
            // Header names are case-insensitive, so a lower-case copy is searched. The unsigned
            // char parameter matters, as std::tolower is undefined for negative values.
            std::transform(header.begin(), header.end(), header.begin(), [](unsigned char c) { return std::tolower(c); });
            // 15 is the length of "content-length:", and std::stoul skips the space after it.
            // Without the header the body counts as empty.
            if (const size_t at = header.find("content-length:"); at != std::string::npos) length = std::stoul(header.substr(at + 15));
            // The 4 is the blank line that ends the header: with headerEnd at 60 and a length of
            // 20, the message is complete at 84 bytes.
            if (buffer.size() >= headerEnd + 4 + length) {
                message = buffer.substr(0, headerEnd + 4 + length);
                buffer.erase(0, message.size());
                return true;
            }
        }
        const ssize_t n = read(fd, chunk, sizeof chunk);
        // Zero is the peer's close and a negative value an error; an incomplete message is given
        // up in both cases.
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, const std::string& data) {
    // write may take just part of the data, so the loop goes on from the first byte not yet sent.
    for (size_t sent = 0; sent < data.size();) {
        const ssize_t n = write(fd, data.data() + sent, data.size() - sent);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

int ConnectLoopback(unsigned short port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

LossyLink::LossyLink(unsigned short upstreamPort) : upstreamPort_(upstreamPort) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in `address` is still 0, so bind lets the system choose a free one, and getsockname
    // writes the choice back for Port().
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 64) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(listener_);
        throw std::runtime_error("the lossy link cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, when the listener is ready for the loop to use.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

LossyLink::~LossyLink() {
    stopping_ = true;
    // Wakes the acceptor from a blocking accept4. Once it is joined, no more threads or sockets
    // can be added to the lists.
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
    {
        std::lock_guard lock(mutex_);
        // Shut down but not yet closed: this wakes the threads reading from clients, while the
        // descriptor numbers stay reserved until those threads have ended.
        for (int fd : sockets_) shutdown(fd, SHUT_RDWR);
    }
    // Joined without holding the mutex, because Serve takes it and would otherwise never finish.
    for (auto& thread : threads_) thread.join();
    for (int fd : sockets_) close(fd);
}

void LossyLink::LoseAnswers(const std::string& path, int count) {
    std::lock_guard lock(mutex_);
    // Replaces what is left of an earlier count for this path; it does not add to it.
    toLose_[path] = count;
}

std::vector<std::string> LossyLink::Bodies(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> bodies;
    for (const auto& [target, body] : forwarded_) {
        if (target.ends_with(path)) bodies.push_back(body);
    }
    return bodies;
}

void LossyLink::AcceptLoop() {
    while (!stopping_) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        std::lock_guard lock(mutex_);
        sockets_.push_back(client);
        threads_.emplace_back([this, client] { Serve(client); });
    }
}

bool LossyLink::ShouldLose(const std::string& target) {
    std::lock_guard lock(mutex_);
    for (auto& [path, count] : toLose_) {
        // Uses up one loss per match: a count of 2 drops two answers, and the third goes through.
        if (count > 0 && target.ends_with(path)) return count-- > 0;
    }
    return false;
}

// One client connection, with its own connection upstream.
void LossyLink::Serve(int client) {
    const int upstream = ConnectLoopback(upstreamPort_);
    std::string fromClient, fromUpstream, request, answer;
    while (upstream >= 0 && ReadMessage(client, fromClient, request)) {
        // In "POST /prod/api/x HTTP/1.1" the first space is at 4, so the target starts at 5 and
        // runs to the next space.
        const size_t pathStart = request.find(' ') + 1;
        const std::string target = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        {
            std::lock_guard lock(mutex_);
            // Recorded before it is forwarded, so a request whose answer is lost is in the list
            // too.
            forwarded_.emplace_back(target, request.substr(request.find("\r\n\r\n") + 4));
        }
        if (!WriteAll(upstream, request) || !ReadMessage(upstream, fromUpstream, answer)) break;
        if (ShouldLose(target)) break;  // the back end answered; the answer is lost on the way
        if (!WriteAll(client, answer)) break;
    }
    if (upstream >= 0) close(upstream);
    // The descriptor is shut down but not closed, since sockets_ still holds it and the destructor
    // closes it.
    shutdown(client, SHUT_RDWR);
}

} // namespace StarTest
