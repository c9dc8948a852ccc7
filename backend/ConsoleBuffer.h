#pragma once
// The service logs a line for every request. Written one at a time, each line is a system call
// made under the log's lock, which under load cost more than the request itself. While a
// ConsoleBuffer lives, the console's lines gather in a buffer written out every `every` (and
// whenever it fills); warnings and errors still reach the console at once, since the log flushes
// after them. At the end everything is written and the console writes each line again.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Star::Backend {

class ConsoleBuffer {
public:
    explicit ConsoleBuffer(std::chrono::milliseconds every);
    ~ConsoleBuffer();
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

    // Writes what is gathered now (a line others wait for, such as the listening address).
    static void Flush();

private:
    void FlushLoop(std::chrono::milliseconds every);

    std::vector<char> buffer_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread flusher_;
};

} // namespace Star::Backend
