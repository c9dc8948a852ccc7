#pragma once
// Writes of record files, strictly ordered per file. Every save takes a ticket when it captures
// the record's state (on the main thread); a write whose ticket is older than the one already on
// disk is skipped, so the later state always wins, whichever thread gets to the file first. Each
// write is crash-safe (Engine::Files::AtomicWrite) into a temporary of its own, and the lock is
// held only for the rename: a save on the main thread never waits for another write's disk sync.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace OFramework::Data {

class RecordWriter {
public:
    // The writer of one file; the same for every record saved there, for the whole process.
    static RecordWriter& For(const std::string& path);

    std::uint64_t Ticket() { return ++issued_; }
    // Writes content captured under `ticket`; false, with the reason in `error`, on failure.
    // Any thread.
    bool Write(std::uint64_t ticket, std::string_view content, std::string* error);

private:
    explicit RecordWriter(std::string path) : path_(std::move(path)) {}
    class Temporary;

    std::string path_;
    std::atomic<std::uint64_t> issued_{0};
    std::mutex mutex_; // guards what follows; never held across a disk sync
    std::uint64_t written_ = 0;
    std::vector<std::string> freeTemporaries_;
    int temporaries_ = 0;
};

// The running engine's background writer for asynchronous saves: one thread, jobs in order.
// Pending jobs finish before the engine ends.
class SaveQueue {
public:
    SaveQueue() = default;
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    static SaveQueue& Current();
    // Waits for the running engine's pending writes, when it has a writer at all.
    static void FlushCurrent();

    void Enqueue(std::function<void()> job);
    // Blocks until every job queued so far has run (for shutdown and tests).
    void Flush();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace OFramework::Data
