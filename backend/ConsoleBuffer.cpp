#include "backend/ConsoleBuffer.h"

#include <cstdio>

namespace Star::Backend {

ConsoleBuffer::ConsoleBuffer(std::chrono::milliseconds every) : buffer_(64 * 1024) {
    std::setvbuf(stderr, buffer_.data(), _IOFBF, buffer_.size());
    flusher_ = std::thread([this, every] { FlushLoop(every); });
}

ConsoleBuffer::~ConsoleBuffer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_one();
    flusher_.join();
    Flush();
    std::setvbuf(stderr, nullptr, _IONBF, 0);  // the buffer goes with this object
}

void ConsoleBuffer::Flush() { std::fflush(stderr); }

void ConsoleBuffer::FlushLoop(std::chrono::milliseconds every) {
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, every, [this] { return stopping_; })) Flush();
}

} // namespace Star::Backend
