/*
 * Fans each log line out to the console and to the registered sinks, and holds the file sink and
 * the sink that captures lines in memory. All the state sits in one function-local LogState.
 * Debug::Write reads it under its mutex, then calls the sinks after letting the mutex go. Because
 * of that, a sink that more than one thread may reach has to lock for itself, as FileLogSink and
 * LogCapture::Sink do.
 */
#include "platform/runtime/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<ILogSink>> sinks;
    ConsoleLogSink console;
    std::atomic<bool> consoleEnabled{true};
    std::atomic<int> silencingCaptures{0}; // nested captures keep the console quiet until the last ends
};

LogState& State() {
    // Built on the first call, so code that logs during static initialisation finds it ready.
    static LogState state;
    return state;
}

} // namespace

std::string_view LogTypeName(LogType type) {
    switch (type) {
    case LogType::Log: return "Log";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    }
    // Reached only by a value outside the enumerators, such as one cast from an int.
    return "Log";
}

void ConsoleLogSink::Write(LogType type, std::string_view message) {
    // A string_view need not end in a zero byte, so the length goes in as the precision, which
    // printf expects as an int.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogTypeName(type).size()), LogTypeName(type).data(),
                 static_cast<int>(message.size()), message.data());
    // A buffered console (a busy server's) still shows trouble at once.
    if (type != LogType::Log) std::fflush(stderr);
}

FileLogSink::FileLogSink(std::string path, long maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) { Open(); }

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Open() {
    // The mode counts only when the file is created, so an existing file keeps its own. O_NOFOLLOW
    // makes the open fail when the last part of the path is a symbolic link.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "a");
    // When fdopen succeeds, fclose also closes the descriptor. When it fails, nothing else would.
    if (fd >= 0 && !file_) ::close(fd);
    struct stat info {};
    // Starts from the length already on disk, so lines from earlier runs count towards the limit.
    size_ = file_ && ::fstat(fd, &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

void FileLogSink::Write(LogType type, std::string_view message) {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    std::string line;
    line.append("[").append(LogTypeName(type)).append("] ").append(message).append("\n");
    // With a limit of 100 and 90 bytes written, a 10-byte line still fits and an 11-byte one moves
    // the file first. An empty file takes a line of any length, since moving it would gain
    // nothing.
    if (maxBytes_ > 0 && size_ > 0 && size_ + static_cast<long>(line.size()) > maxBytes_) {
        std::fclose(file_);
        ::rename(path_.c_str(), (path_ + ".1").c_str());
        Open();
        // If the reopen fails, this line is dropped, and so are later ones by the check at the
        // top.
        if (!file_) return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
    size_ += static_cast<long>(line.size());
}

void Debug::Write(LogType type, std::string_view message) {
    auto& state = State();
    std::vector<std::shared_ptr<ILogSink>> sinks;
    {
        std::lock_guard lock(state.mutex);
        // The copied pointers keep each sink alive through its call and let a sink add or remove
        // sinks without deadlock. A sink removed by another thread meanwhile can still get this
        // line.
        sinks = state.sinks;
        if (state.consoleEnabled && state.silencingCaptures == 0) state.console.Write(type, message);
    }
    for (auto& sink : sinks) sink->Write(type, message);
}

void Debug::AddSink(std::shared_ptr<ILogSink> sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.push_back(std::move(sink));
}

void Debug::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Drops each entry equal to the pointer, so a sink added twice goes in one call and an unknown
    // one changes nothing.
    std::erase(state.sinks, sink);
}

void Debug::SetConsoleEnabled(bool enabled) { State().consoleEnabled = enabled; }

class LogCapture::Sink final : public ILogSink {
public:
    void Write(LogType type, std::string_view message) override {
        std::lock_guard lock(mutex);
        // Copies the text, as the view may point at a buffer that ends with the logging call.
        entries.push_back({type, std::string(message)});
    }
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

LogCapture::LogCapture(bool silenceConsole) : sink_(std::make_shared<Sink>()), silenced_(silenceConsole) {
    Debug::AddSink(sink_);
    if (silenced_) ++State().silencingCaptures;
}

LogCapture::~LogCapture() {
    // A write already under way on another thread may still hold the sink. Shared ownership keeps
    // it valid until that call returns.
    Debug::RemoveSink(sink_);
    if (silenced_) --State().silencingCaptures;
}

std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard lock(sink_->mutex);
    // Answers a copy made under the lock, so the queries below can search it while other threads
    // go on logging.
    return sink_->entries;
}

std::vector<std::string> LogCapture::Lines(LogType type) const {
    std::vector<std::string> out;
    for (auto& e : Entries())
        if (e.type == type) out.push_back(e.message);
    return out;
}

bool LogCapture::Contains(std::string_view message) const {
    auto entries = Entries();
    return std::any_of(entries.begin(), entries.end(), [&](auto& e) { return e.message == message; });
}

bool LogCapture::Contains(LogType type, std::string_view message) const {
    auto entries = Entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](auto& e) { return e.type == type && e.message == message; });
}

bool LogCapture::ContainsFragment(LogType type, std::string_view fragment) const {
    auto entries = Entries();
    return std::any_of(entries.begin(), entries.end(), [&](auto& e) {
        return e.type == type && e.message.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(LogType type) const { return Lines(type).size(); }

void LogCapture::Clear() {
    std::lock_guard lock(sink_->mutex);
    sink_->entries.clear();
}

} // namespace Engine
