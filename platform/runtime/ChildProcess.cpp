/*
 * Forks and execs a program, then has a reader thread cut its piped output into lines. Drain fills
 * lines_, partial_ and ended_ under mutex_ and signals changed_, on which WaitForLine and Wait
 * sleep. Kill and Wait set pid_ to -1 once the child is reaped, so no later call signals a reused
 * process id.
 */
#include "platform/runtime/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace Engine {

ChildProcess::ChildProcess(std::vector<std::string> argv) {
    int fds[2];
    // Close-on-exec drops both original ends in the child; the dup2 copies lack the flag and
    // survive.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec. The child ends with this process, even one
        // that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come, so the child quits
        // here.
        if (getppid() != parent) _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    // Left open here, this write end would keep Drain from ever reading end of file.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    reader_ = std::thread([this, fd = fds[0]] { Drain(fd); });
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
}

void ChildProcess::Drain(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        partial_.append(buffer, static_cast<size_t>(n));
        // After "ab", a newline and "cd", this stores "ab" and keeps "cd" for the next read.
        for (size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1)) {
            lines_.push_back(partial_.substr(0, end));
        }
        changed_.notify_all();
    }
    close(fd);
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

std::optional<std::string> ChildProcess::WaitForLine(const std::function<std::optional<std::string>(const std::string&)>& match,
                                                     std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Kept across wake-ups, so one call offers a line only once. match runs with mutex_ held and
    // must not call methods that lock it.
    size_t seen = 0;
    std::optional<std::string> found;
    changed_.wait_for(lock, limit, [&] {
        for (; seen < lines_.size() && !found; ++seen) found = match(lines_[seen]);
        return found.has_value() || ended_;
    });
    return found;
}

void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, limit, [this] { return ended_; })) return -1;
    }
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    // Death by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ChildProcess::Running() const {
    std::lock_guard lock(mutex_);
    return pid_ > 0 && !ended_;
}

std::string ChildProcess::Output() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& line : lines_) all += line + '\n';
    return all + partial_;
}

} // namespace Engine
