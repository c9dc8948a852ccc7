/*
 * Ties the log file to the runtime's LogFile service: the start-up hook asks for it, the
 * constructor opens the file and adds it as a sink, and the destructor removes it.
 */
#include "platform/runtime/LogFile.h"

#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace Engine {
namespace {
// First among the start-up hooks, so the log file holds what the others log.
const bool registered = Application::RegisterStartupHook("log file", [] { LogFile::Current(); }, -1000);
} // namespace

LogFile::LogFile() {
    std::string folder = Application::persistentDataPath() + "/logs";
    path_ = folder + "/star.log";
    if (!Files::CreateDirectories(folder)) {
        Debug::LogWarning("Cannot create the log folder " + folder);
        return;
    }
    sink_ = std::make_shared<FileLogSink>(path_, kMaxBytes);
    // A file that did not open is not added, and removing it later does nothing.
    if (sink_->IsOpen()) Debug::AddSink(sink_);
    else Debug::LogWarning("Cannot open the log file " + path_);
}

LogFile::~LogFile() {
    if (sink_) Debug::RemoveSink(sink_);
}

LogFile& LogFile::Current() { return Runtime::Current().Service<LogFile>(); }

} // namespace Engine
