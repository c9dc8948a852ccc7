/*
 * Checks the file helpers, above all that WriteAtomic replaces a file completely or leaves it as
 * it was. The tests provoke this with failing targets, a write cut short by a size limit,
 * competing threads and child processes killed during a write, then read the file back and look
 * for stray temporaries beside it. The last tests cover folder creation, removal and the keeping
 * of copies under time-stamped names.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Files.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/KilledWriter.h"
#include "tests/support/TempDir.h"

using namespace Engine;
using StarTest::TempDir;
namespace fs = std::filesystem;

namespace {

// Permission bits only. The zeroed struct makes a path that stat can't read come out as 0, which
// matches none of the expected modes.
unsigned Mode(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Files in `folder` other than `keep`.
std::vector<std::string> Others(const fs::path& folder, const std::string& keep) {
    // Looks at this folder alone, without descending, and lists subfolders too; an empty result
    // means that no temporary was left behind.
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST(Files, WriteAtomicReplacesTheFileAsAPrivateFile) {
    TempDir dir;
    auto path = dir / "record.txt";
    // The file first exists with wider permissions, so the later 0600 shows that a replacement
    // doesn't inherit the old file's mode.
    ASSERT_EQ(::close(::creat(path.c_str(), 0644)), 0);
    std::string error;
    ASSERT_TRUE(Files::WriteAtomic(path, "first", &error)) << error;
    ASSERT_TRUE(Files::WriteAtomic(path, "second, longer"));
    EXPECT_EQ(Files::ReadAll(path), "second, longer");
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_TRUE(Files::WriteAtomic(path, ""));
    // An empty file reads as an empty text, which is distinct from the nullopt of a file that
    // can't be read.
    EXPECT_EQ(Files::ReadAll(path), "");
    EXPECT_TRUE(Others(dir.Path(), "record.txt").empty());
}

TEST(Files, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    auto path = dir / "record.txt";
    ASSERT_TRUE(Files::WriteAtomic(path, "old content"));
    fs::create_directory(dir / "folder");
    ASSERT_TRUE(Files::WriteAtomic(dir / "folder/inner", "x"));

    struct Case {
        std::string name, path;
    };
    for (const auto& c : std::vector<Case>{{"missing folder", dir / "no/such/file"}, {"target is a folder", dir / "folder"}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Files::WriteAtomic(c.path, "new", &error));
        // The message must name the path the caller asked for.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));

    // A full disk: the file-size limit makes the write fail part way.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process; when it is ignored, the write past the limit returns an
    // error that WriteAtomic can report.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. Keeping the hard limit lets the process raise the soft one
    // again afterwards. The 64 KiB content can't fit into 1024 bytes.
    struct rlimit tiny = {1024, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    std::string error;
    // The result is stored and checked only after the limit and the handler are back, because the
    // limit holds for the whole process and would also cut a test log written to a file.
    bool wrote = Files::WriteAtomic(path, std::string(64 * 1024, 'n'), &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Files::ReadAll(path), "old content");
    // The one other entry is the folder made above, so the failed writes left no temporary.
    EXPECT_EQ(Others(dir.Path(), "record.txt"), std::vector<std::string>{"folder"});
}

TEST(Files, WritersOnTwoThreadsNeverInterleave) {
    TempDir dir;
    auto path = dir / "shared.txt";
    const std::string a(200000, 'a'), b(100000, 'b');
    auto writer = [&](const std::string* content) {
        // In a thread, a failed ASSERT leaves only this lambda; the other writer and the test
        // itself go on.
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(Files::WriteAtomic(path, *content));
    };
    std::thread first(writer, &a), second(writer, &b);
    first.join();
    second.join();
    auto content = Files::ReadAll(path);
    ASSERT_TRUE(content);
    // Either thread may finish last, so both contents are right. The different lengths and letters
    // expose a mixture or a shortened file.
    EXPECT_TRUE(*content == a || *content == b);
    ASSERT_TRUE(Files::WriteAtomic(path, "last"));
    EXPECT_EQ(Files::ReadAll(path), "last");
    EXPECT_TRUE(Others(dir.Path(), "shared.txt").empty());
}

// A child rewrites one file in a loop with alternating contents and is killed at random moments;
// every time, the file holds exactly one of the complete contents.
TEST(Files, AKilledWriterLeavesACompleteFile) {
    TempDir dir;
    auto path = dir / "record.txt";
    // Lengths of 24581 and 9221 bytes with different end marks mean that a cut file, or a short
    // text followed by the tail of a long one, equals neither.
    const std::string contents[2] = {std::string(24 * 1024, 'A') + "end-A", std::string(9 * 1024, 'B') + "end-B"};
    ASSERT_TRUE(Files::WriteAtomic(path, contents[0]));
    StarTest::KilledWriter writer(12345);
    // The file is not reset between rounds, so each writer starts with whatever the killed one
    // before it left in the folder.
    for (int round = 0; round < 200; ++round) {
        auto writeForever = [&](const std::function<void()>& wrote) {
            for (int i = 0;; ++i) {
                // The loop has no end of its own: it stops when a write fails or the process is
                // killed. Calling wrote() after each success tells the helper that a write was
                // completed.
                if (!Files::WriteAtomic(path, contents[i % 2])) return;
                wrote();
            }
        };
        ASSERT_TRUE(writer.KillDuring(writeForever, 1)) << "round " << round;
        auto content = Files::ReadAll(path);
        ASSERT_TRUE(content) << "round " << round;
        ASSERT_TRUE(*content == contents[0] || *content == contents[1]) << "torn file in round " << round;
    }
    EXPECT_EQ(Mode(path), 0600u);
}

// Killed at the two moments that matter, in the middle of the new content and just before it
// takes the old one's place, a writer leaves the old content whole, and the next write goes
// through without what the killed one left.
TEST(Files, AWriterKilledInsideItsWriteLeavesTheOldContent) {
    for (auto stage : {Files::WriteStage::HalfWritten, Files::WriteStage::BeforeRename}) {
        SCOPED_TRACE(stage == Files::WriteStage::HalfWritten ? "half written" : "before the rename");
        TempDir dir;
        auto path = dir / "record.txt";
        const std::string old = std::string(24 * 1024, 'A') + "end-A", next = std::string(9 * 1024, 'B') + "end-B";
        ASSERT_TRUE(Files::WriteAtomic(path, old));
        ASSERT_TRUE(StarTest::KilledWriter::KillAt(stage, [&] { Files::WriteAtomic(path, next); }));
        EXPECT_EQ(Files::ReadAll(path), old);
        ASSERT_TRUE(Files::WriteAtomic(path, next));
        EXPECT_EQ(Files::ReadAll(path), next);
        // Checked only after the second write, since a killed process can't clean up after itself.
        EXPECT_TRUE(Others(dir.Path(), "record.txt").empty());
    }
}

TEST(Files, SmallHelpers) {
    TempDir dir;
    auto nested = dir / "a/b/c";
    // Every missing level gets 0700, not just the last one, and a folder that already exists
    // counts as success.
    EXPECT_TRUE(Files::CreateDirectories(nested));
    EXPECT_TRUE(Files::CreateDirectories(nested)); // already there
    EXPECT_EQ(Mode(dir / "a"), 0700u);
    EXPECT_EQ(Mode(nested), 0700u);
    EXPECT_TRUE(Files::Exists(nested));
    EXPECT_FALSE(Files::Exists(dir / "nothing"));
    EXPECT_FALSE(Files::Exists(""));
    EXPECT_EQ(Files::ReadAll(dir / "nothing"), std::nullopt);
    EXPECT_EQ(Files::ReadAll(nested), std::nullopt); // a folder is not a file

    auto file = nested + "/f";
    ASSERT_TRUE(Files::WriteAtomic(file, "x"));
    EXPECT_FALSE(Files::CreateDirectories(file + "/under-a-file"));
    // Remove doesn't descend into folders. It answers whether the path is gone afterwards, so
    // removing a missing file succeeds.
    EXPECT_FALSE(Files::Remove(dir / "a")); // not empty
    EXPECT_TRUE(Files::Remove(file));
    EXPECT_TRUE(Files::Remove(file)); // already gone
    EXPECT_FALSE(Files::Exists(file));
}

// Each distinct content is kept once, under its own name; the same bytes met again (a file that
// stays unreadable load after load) answer the copy made before.
TEST(Files, CopyAsideKeepsEachDistinctContentOnceUnderItsOwnName) {
    // 3723000 ms is 1 h 2 min 3 s, which gives the stamp 010203. The clock stands still, so two
    // different contents want the same name and the second one gets "-1".
    FakeTimeRuntime runtime(1767225600000 + 3723000); // 2026-01-01 01:02:03 UTC
    TempDir dir;
    auto path = dir / "prefs.json";
    ASSERT_TRUE(Files::WriteAtomic(path, "{broken"));
    std::string first, again, second, third;
    ASSERT_TRUE(Files::CopyAside(path, ".corrupt-", &first));
    ASSERT_TRUE(Files::CopyAside(path, ".corrupt-", &again));
    ASSERT_TRUE(Files::WriteAtomic(path, "{broken too"));
    ASSERT_TRUE(Files::CopyAside(path, ".corrupt-", &second));
    // Going back to the first content must find the first copy again, although a newer copy has
    // been made since; comparing with the latest copy alone would not be enough.
    ASSERT_TRUE(Files::WriteAtomic(path, "{broken"));
    ASSERT_TRUE(Files::CopyAside(path, ".corrupt-", &third));
    EXPECT_EQ(first, path + ".corrupt-20260101-010203");
    EXPECT_EQ(again, first);
    EXPECT_EQ(second, first + "-1");
    EXPECT_EQ(third, first);
    EXPECT_EQ(Files::ReadAll(first), "{broken");
    EXPECT_EQ(Files::ReadAll(second), "{broken too");
    EXPECT_EQ(Mode(first), 0600u);
    // Another suffix keeps its own copies.
    std::string other;
    ASSERT_TRUE(Files::CopyAside(path, ".unreadable-", &other));
    EXPECT_EQ(other, path + ".unreadable-20260101-010203");
    EXPECT_FALSE(Files::CopyAside(dir / "missing", ".bak"));
}
