#pragma once
// A program run beside this one (the reference back end for the play-testing bot and the tests,
// the Python interop server): started with its output on a pipe that a thread drains, so the
// child never blocks on a full pipe; the caller waits for a line it prints. Ended with SIGTERM
// when the object goes, or when this process ends.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

class ChildProcess {
public:
    // Runs `argv[0]` (a path) with its standard output and error on one pipe; a program that
    // cannot be run ends at once with status 127.
    explicit ChildProcess(std::vector<std::string> argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The first line `match` accepts (answering a value), waiting up to `limit` for it; nothing
    // when the child ends or the time passes first.
    std::optional<std::string> WaitForLine(const std::function<std::optional<std::string>(const std::string&)>& match,
                                           std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Everything the child printed so far.
    std::string Output() const;
    // Ends the child at once with SIGKILL (no chance to clean up) and waits for it.
    void Kill();
    // Whether the child still runs (it has not ended, or not been waited for).
    bool Running() const;
    pid_t Pid() const { return pid_; }
    // Waits for the child to end by itself; its exit status, or -1 after `limit`.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    void Drain(int fd);

    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::string partial_;
    bool ended_ = false;
};

} // namespace Engine
