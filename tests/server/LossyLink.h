#pragma once
// A forwarder on 127.0.0.1 between the game and its back end, as a mobile link is: it passes
// each HTTP request on and brings the answer back, except that it can lose the answers of the
// first requests to a path (the back end did the work; the game never hears of it). It keeps a
// copy of every request body it forwarded.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace StarTest {

class LossyLink {
public:
    explicit LossyLink(unsigned short upstreamPort);
    ~LossyLink();
    LossyLink(const LossyLink&) = delete;
    LossyLink& operator=(const LossyLink&) = delete;

    unsigned short Port() const { return port_; }
    // The answers of the next `count` requests whose path ends with `path` are lost.
    void LoseAnswers(const std::string& path, int count);
    // The bodies forwarded to paths ending with `path`, in order.
    std::vector<std::string> Bodies(const std::string& path) const;

private:
    void AcceptLoop();
    void Serve(int client);
    bool ShouldLose(const std::string& target);

    unsigned short upstreamPort_;
    unsigned short port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, int> toLose_;
    std::vector<std::pair<std::string, std::string>> forwarded_;  // target, body
    std::vector<std::thread> threads_;
    std::vector<int> sockets_;
    std::thread acceptor_;
};

} // namespace StarTest
