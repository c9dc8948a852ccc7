#pragma once
// The engine log: three levels, any number of sinks, composite formatting.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Format.h"

namespace Engine {

enum class LogType { Log, Warning, Error };

std::string_view LogTypeName(LogType type);

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(LogType type, std::string_view message) = 0;
};

// Writes "[Warning] text" lines to standard error.
class ConsoleLogSink final : public ILogSink {
public:
    void Write(LogType type, std::string_view message) override;
};

// Appends "[Warning] text" lines to a file (mode 0600), flushed after every line so a crash
// keeps the log. With a size limit, a line that would take the file past it first moves the
// file to path + ".1" (replacing the one there) and starts a new one, so the log takes at most
// twice the limit.
class FileLogSink final : public ILogSink {
public:
    explicit FileLogSink(std::string path, long maxBytes = 0);
    ~FileLogSink() override;
    void Write(LogType type, std::string_view message) override;
    bool IsOpen() const { return file_ != nullptr; }

private:
    void Open();

    std::string path_;
    long maxBytes_;
    long size_ = 0;
    std::FILE* file_ = nullptr;
    std::mutex mutex_;
};

// The log entry point. Safe to call from any thread; sinks see whole lines.
class Debug {
public:
    static void Log(std::string_view message) { Write(LogType::Log, message); }
    static void LogWarning(std::string_view message) { Write(LogType::Warning, message); }
    static void LogError(std::string_view message) { Write(LogType::Error, message); }

    template <class... A>
    static void LogFormat(std::string_view format, const A&... args) {
        Write(LogType::Log, Format(format, args...));
    }
    template <class... A>
    static void LogWarningFormat(std::string_view format, const A&... args) {
        Write(LogType::Warning, Format(format, args...));
    }
    template <class... A>
    static void LogErrorFormat(std::string_view format, const A&... args) {
        Write(LogType::Error, Format(format, args...));
    }

    static void Write(LogType type, std::string_view message);

    static void AddSink(std::shared_ptr<ILogSink> sink);
    static void RemoveSink(const std::shared_ptr<ILogSink>& sink);
    // Whether the default console sink writes; tests that capture lines usually turn it off.
    static void SetConsoleEnabled(bool enabled);
};

// Records every line logged while it is alive. Tests assert on exact lines with it.
class LogCapture final {
public:
    struct Entry {
        LogType type;
        std::string message;
    };

    explicit LogCapture(bool silenceConsole = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Lines(LogType type) const;
    bool Contains(std::string_view message) const;
    bool Contains(LogType type, std::string_view message) const;
    // Whether some line of that level contains `fragment`.
    bool ContainsFragment(LogType type, std::string_view fragment) const;
    size_t Count(LogType type) const;
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
    bool silenced_;
};

} // namespace Engine
