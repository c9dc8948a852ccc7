#include "framework/data/RecordWriter.h"

#include <map>
#include <memory>

#include "platform/runtime/Files.h"
#include "platform/runtime/Runtime.h"

namespace OFramework::Data {

RecordWriter& RecordWriter::For(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<RecordWriter>, std::less<>> writers;
    std::lock_guard lock(mutex);
    auto& writer = writers[path];
    if (!writer) writer.reset(new RecordWriter(path));
    return *writer;
}

// A temporary name for one write in flight, so writes of one file on two threads never share
// one; there are only as many names as writes ever overlapped (the main thread's and the
// background writer's).
class RecordWriter::Temporary {
public:
    explicit Temporary(RecordWriter& writer) : writer_(writer) {
        std::lock_guard lock(writer_.mutex_);
        if (writer_.freeTemporaries_.empty()) {
            int n = writer_.temporaries_++;
            name = n == 0 ? writer_.path_ + ".tmp" : writer_.path_ + ".tmp" + std::to_string(n);
        } else {
            name = std::move(writer_.freeTemporaries_.back());
            writer_.freeTemporaries_.pop_back();
        }
    }
    ~Temporary() {
        std::lock_guard lock(writer_.mutex_);
        writer_.freeTemporaries_.push_back(std::move(name));
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    std::string name;

private:
    RecordWriter& writer_;
};

bool RecordWriter::Write(std::uint64_t ticket, std::string_view content, std::string* error) {
    {
        std::lock_guard lock(mutex_);
        if (ticket <= written_) return true; // a later state is on disk already
    }
    Temporary temporary(*this);
    Engine::Files::AtomicWrite write(path_, temporary.name);
    if (!write.Stage(content, error)) return false;
    {
        std::lock_guard lock(mutex_);
        if (ticket <= written_) return true; // a later state reached the file while this one was written
        if (!write.Replace(error)) return false;
        written_ = ticket;
    }
    write.Persist();
    return true;
}

SaveQueue& SaveQueue::Current() { return Engine::Runtime::Current().Service<SaveQueue>(); }

void SaveQueue::FlushCurrent() {
    if (auto* queue = Engine::Runtime::Current().FindService<SaveQueue>()) queue->Flush();
}

SaveQueue::~SaveQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SaveQueue::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void SaveQueue::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

// Drains the queue, also after stopping was asked for: a save is never dropped.
void SaveQueue::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

} // namespace OFramework::Data
