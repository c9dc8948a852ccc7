#pragma once
// The game's log file: while an engine that ran its start-up hooks lives, every line logged also
// goes to "logs/star.log" in the private data folder, for a player to send with a report. It is
// kept under kMaxBytes: past that the older lines move to "star.log.1".
#include <memory>
#include <string>

namespace Engine {

class FileLogSink;

class LogFile {
public:
    static constexpr long kMaxBytes = 1024 * 1024;

    LogFile();
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // The running engine's log file, opened on first use in the current data folder.
    static LogFile& Current();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::shared_ptr<FileLogSink> sink_;
};

} // namespace Engine
