#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/LogFile.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TempDir.h"

using namespace Engine;

namespace {

std::string Read(const std::string& path) { return Files::ReadAll(path).value_or("(missing)"); }

unsigned Mode(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

} // namespace

// Past its limit the log starts afresh and the older lines move aside once: it never holds more
// than twice the limit, and the latest lines are always there.
TEST(FileLogSink, RotatesAtItsSizeKeepingThePreviousFileOnce) {
    StarTest::TempDir dir;
    const std::string path = dir / "star.log";
    auto line = [](int i) { return std::string(i < 10 ? "line 0" : "line ") + std::to_string(i) + std::string(20, '.'); };
    FileLogSink sink(path, 102);
    for (int i = 0; i < 12; ++i) sink.Write(LogType::Log, line(i)); // 34 bytes a line, three to the file
    EXPECT_EQ(Read(path), "[Log] " + line(9) + "\n[Log] " + line(10) + "\n[Log] " + line(11) + "\n");
    EXPECT_EQ(Read(path + ".1"), "[Log] " + line(6) + "\n[Log] " + line(7) + "\n[Log] " + line(8) + "\n");
    EXPECT_FALSE(Files::Exists(path + ".2"));
    EXPECT_EQ(Mode(path), 0600u);

    // A later run appends to what is there and counts it toward the limit.
    FileLogSink again(path, 102);
    again.Write(LogType::Warning, "next run");
    EXPECT_EQ(Read(path), "[Warning] next run\n");
    EXPECT_EQ(Read(path + ".1").find("[Log] " + line(9)), 0u);
}

TEST(LogFile, TheStartUpHooksOpenItInTheDataFolderForTheEnginesLife) {
    StarTest::TempDir data;
    std::string path;
    {
        FakeTimeRuntime runtime;
        Application::SetPersistentDataPath(data.Path().string());
        runtime.RunStartupHooks();
        path = LogFile::Current().Path();
        EXPECT_EQ(path, data / "logs/star.log");
        Debug::LogWarning("written to the file");
    }
    Debug::Log("after the engine ended");
    std::string text = Read(path);
    EXPECT_NE(text.find("[Warning] written to the file\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("after the engine ended"), std::string::npos);
}
