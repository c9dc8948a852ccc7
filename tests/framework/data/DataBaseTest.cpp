#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "framework/core/ManagerBase.h"
#include "framework/core/Ossel.h"
#include "framework/data/RecordWriter.h"
#include "framework/data/SecurityUtils.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/Files.h"
#include "tests/framework/data/DataFixture.h"

using namespace OFramework;
using namespace OFramework::Data;
using namespace StarTest;
using Engine::LogType;
namespace fs = std::filesystem;

namespace {

class RenamedData : public DataRecord<RenamedData> {
public:
    static constexpr std::string_view kClassName = "RenamedData";
    std::string DataPath() const override { return "PlayerInfo"; }
    int value = 0;
    STAR_JSON_FIELDS(RenamedData, value)
};

std::string Hex(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Runs a command and answers what it printed.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(DataTest, AFirstStartCreatesAnEmptyFileAndKeepsTheDefaults) {
    auto record = Ossel::LoadData<SampleData>();
    EXPECT_EQ(record->coins, 10);
    EXPECT_EQ(record->title, "new");
    EXPECT_EQ(record->loads, 1);
    EXPECT_TRUE(fs::is_regular_file(FileOf("SampleData")));
    EXPECT_EQ(fs::file_size(FileOf("SampleData")), 0u);
    EXPECT_EQ(record->FilePath(), FileOf("SampleData"));
    EXPECT_EQ(RenamedData().FilePath(), FileOf("PlayerInfo"));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(DataTest, AnEncryptedSaveLoadsBackAndDecryptsWithOpenssl) {
    auto record = Ossel::LoadData<SampleData>();
    record->coins = 1234;
    record->title = "明星";
    record->pets = {{3, "Ann"}, {5, "Bo"}};
    record->Save();

    std::string file = ReadFile("SampleData");
    EXPECT_EQ(file.find('\n'), std::string::npos); // one line of Base64
    auto cipher = Engine::Crypto::Base64Decode(file);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size() % 16, 0u);
    EXPECT_EQ(fs::status(FileOf("SampleData")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    std::string plain = Output("openssl enc -d -aes-128-ecb -a -A -K " + Hex(kTestKey) + " -in '" + FileOf("SampleData") + "'");
    EXPECT_EQ(plain, R"({"coins":1234,"title":"明星","pets":[{"level":3,"name":"Ann"},{"level":5,"name":"Bo"}]})");

    auto again = Ossel::LoadData<SampleData>();
    EXPECT_EQ(again->coins, 1234);
    EXPECT_EQ(again->title, "明星");
    EXPECT_EQ(again->pets, record->pets);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(DataTest, APlainJsonFileLoadsAfterTheDecryptionNotice) {
    WriteFile("SampleData", R"({"coins": 7, "unknown": true})");
    auto record = Ossel::LoadData<SampleData>();
    EXPECT_EQ(record->coins, 7);
    EXPECT_EQ(record->title, "new"); // missing members keep their defaults
    auto lines = log.Lines(LogType::Log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("解密失败，使用存档源文件:", 0), 0u) << lines[0];
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

TEST_F(DataTest, WithoutEncryptionTheFileIsTheJsonText) {
    WriteDataSettings(false);
    auto record = Ossel::LoadData<SampleData>();
    record->coins = 3;
    record->Save();
    EXPECT_EQ(ReadFile("SampleData"), R"({"coins":3,"title":"new","pets":[]})");
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 3);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(DataTest, AnUnreadableFileResetsToDefaultsAndIsKeptAside) {
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"garbage", "this is not a save \x01\x02"},
        {"json of another shape", R"(["a", "list"])"},
        {"torn json", R"({"coins": 12, "title": "ha)"},
        {"encrypted garbage", SecurityUtils::AesEncrypt("{not json", kTestKey)},
    };
    for (const auto& c : cases) {
        fs::remove_all(data.Path() / "Saves");
        WriteFile("SampleData", c.content);
        log.Clear();
        auto record = Ossel::LoadData<SampleData>();
        EXPECT_EQ(record->coins, 10) << c.name;
        EXPECT_EQ(record->loads, 1) << c.name;
        auto warnings = log.Lines(LogType::Warning);
        ASSERT_EQ(warnings.size(), 2u) << c.name;
        EXPECT_EQ(warnings[0].rfind("直接解析失败，清档:", 0), 0u) << warnings[0];
        EXPECT_EQ(warnings[1].rfind("Unreadable save kept as " + FileOf("SampleData.unreadable-"), 0), 0u) << warnings[1];

        // The file itself is left for the next save; the copy beside it keeps the bytes.
        auto names = FilesIn(data.Path() / "Saves");
        ASSERT_EQ(names.size(), 2u) << c.name;
        EXPECT_EQ(ReadFile(names[0]), c.content);
        EXPECT_EQ(ReadFile(names[1]), c.content);
        record->Save();
        EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 10);
        EXPECT_EQ(ReadFile(names[1]), c.content) << "the kept copy is never overwritten";
    }
}

// Until the next save the unreadable file is met at every load: its bytes are kept once, and
// other unreadable bytes get a copy of their own.
TEST_F(DataTest, AnUnreadableFileIsKeptAsideOncePerDistinctContent) {
    WriteFile("SampleData", "not a save");
    for (int load = 0; load < 3; ++load) EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 10);
    EXPECT_EQ(FilesIn(data.Path() / "Saves").size(), 2u) << "the file and one copy";
    WriteFile("SampleData", "another broken save");
    Ossel::LoadData<SampleData>();
    Ossel::LoadData<SampleData>();
    auto names = FilesIn(data.Path() / "Saves");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(ReadFile(names[1]), "not a save");
    EXPECT_EQ(ReadFile(names[2]), "another broken save");
}

// The rest is read; the file is kept aside, since the next save would store the default over
// the member that could not be read.
TEST_F(DataTest, AWrongTypedMemberKeepsItsDefaultAndTheRestAndTheFileIsKeptAside) {
    const std::string content = SecurityUtils::AesEncrypt(R"({"coins": "lots", "title": "kept"})", kTestKey);
    WriteFile("SampleData", content);
    auto record = Ossel::LoadData<SampleData>();
    EXPECT_EQ(record->coins, 10);
    EXPECT_EQ(record->title, "kept");
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "has members that cannot be read"));
    auto names = FilesIn(data.Path() / "Saves");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(ReadFile(names[1]), content);

    WriteFile("SampleData", SecurityUtils::AesEncrypt(R"({"coins": 3})", kTestKey));
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 3);
    EXPECT_EQ(FilesIn(data.Path() / "Saves").size(), 2u) << "a file read whole is not copied";
}

TEST_F(DataTest, SaveAsyncWritesOnTheBackgroundWriterAndCompletesOnTheMainThread) {
    auto record = Ossel::LoadData<SampleData>();
    record->coins = 42;
    auto saved = record->SaveAsync();
    record->coins = 43; // a change after the call is not part of that save
    SaveQueue::Current().Flush();
    EXPECT_FALSE(saved.IsCompleted()); // the completion waits for the main thread
    rt.RunFrames(1);
    ASSERT_TRUE(saved.IsCompleted());
    EXPECT_FALSE(saved.IsFaulted());
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 42);
}

// Holds the background writer until the promise is kept: what is queued after it waits.
std::promise<void> HoldTheSaveQueue() {
    std::promise<void> gate;
    SaveQueue::Current().Enqueue([held = gate.get_future().share()] { held.wait(); });
    return gate;
}

// The background writer is held while the main thread saves, so an older background write
// always reaches the file after a newer one: it must be skipped, whatever the threads do.
TEST_F(DataTest, WritesOfOneRecordAreOrderedAndTheLaterStateWins) {
    auto record = Ossel::LoadData<SampleData>();
    auto finish = [&](std::promise<void>& gate) {
        gate.set_value();
        SaveQueue::Current().Flush();
        rt.RunFrames(1);
    };

    std::promise<void> gate = HoldTheSaveQueue();
    record->coins = 1;
    auto stale = record->SaveAsync();
    record->coins = 2;
    record->Save(); // on disk before the background write of 1
    finish(gate);
    ASSERT_TRUE(stale.IsCompleted());
    EXPECT_FALSE(stale.IsFaulted()) << "a skipped write is no failure";
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 2);

    gate = HoldTheSaveQueue();
    record->coins = 3;
    auto first = record->SaveAsync();
    record->coins = 4;
    record->Save();
    record->coins = 5;
    auto last = record->SaveAsync();
    finish(gate);
    ASSERT_TRUE(first.IsCompleted() && last.IsCompleted());
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 5);
}

// Runs `action` once, in the middle of the first file write made on the test's thread (or,
// with `elsewhere`, on another thread): between its two halves, before its disk sync.
class MidWrite {
public:
    MidWrite(bool elsewhere, std::function<void()> action) {
        std::lock_guard lock(mutex_);
        testThread_ = std::this_thread::get_id();
        elsewhere_ = elsewhere;
        action_ = std::move(action);
        Engine::Files::SetWriteStageHook([](Engine::Files::WriteStage stage, const std::string&, const std::string&) {
            std::function<void()> action;
            {
                std::lock_guard lock(mutex_);
                if (stage != Engine::Files::WriteStage::HalfWritten || (std::this_thread::get_id() != testThread_) != elsewhere_)
                    return;
                action = std::exchange(action_, {});
            }
            if (action) action();
        });
    }
    ~MidWrite() { Engine::Files::SetWriteStageHook(nullptr); }
    MidWrite(const MidWrite&) = delete;
    MidWrite& operator=(const MidWrite&) = delete;

private:
    // The hook is a plain function: what it shares with the test is static.
    static inline std::mutex mutex_;
    static inline std::thread::id testThread_;
    static inline bool elsewhere_ = false;
    static inline std::function<void()> action_;
};

// The main thread saves (asynchronously and at once) while a background write of the same file
// is still on its way to the disk: it waits for none of it, and the older write, finishing
// last, leaves the file to the later state.
TEST_F(DataTest, MainThreadSavesNeverWaitForABackgroundWriteInFlight) {
    auto record = Ossel::LoadData<SampleData>();
    std::promise<void> reached, release;
    MidWrite held(true, [&reached, released = release.get_future().share()] {
        reached.set_value();
        released.wait();
    });
    record->coins = 1;
    auto stale = record->SaveAsync();
    reached.get_future().wait();

    // Should the main thread wait, it is let go after a while, and the test fails.
    std::promise<void> saved;
    bool waited = false;
    std::thread watchdog([&, done = saved.get_future()] {
        waited = done.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
        release.set_value();
    });
    record->coins = 2;
    auto queued = record->SaveAsync();
    record->coins = 3;
    record->Save();
    saved.set_value();
    watchdog.join();
    EXPECT_FALSE(waited) << "the main thread waited for the background write";

    SaveQueue::Current().Flush();
    rt.RunFrames(1);
    ASSERT_TRUE(stale.IsCompleted() && queued.IsCompleted());
    EXPECT_FALSE(stale.IsFaulted() || queued.IsFaulted()) << "a skipped write is no failure";
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 3);
    EXPECT_EQ(FilesIn(data.Path() / "Saves"), std::vector<std::string>{"SampleData"}) << "no temporary is left";
}

// A background write that runs whole while a main-thread save is half written has a temporary
// of its own: neither takes the other's bytes, and the later state stays.
TEST_F(DataTest, ABackgroundWriteDuringAMainThreadSaveKeepsToItsOwnTemporary) {
    auto record = Ossel::LoadData<SampleData>();
    std::promise<void> gate = HoldTheSaveQueue();
    record->coins = 1;
    auto older = record->SaveAsync();
    std::promise<void> olderWritten;
    SaveQueue::Current().Enqueue([&olderWritten] { olderWritten.set_value(); });
    record->coins = 2;
    bool waited = false;
    {
        MidWrite during(false, [&] {
            gate.set_value(); // the older write, start to end
            waited = olderWritten.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready;
        });
        EXPECT_NO_THROW(record->Save());
    }
    EXPECT_FALSE(waited) << "the background write waited for the main thread's";
    SaveQueue::Current().Flush();
    rt.RunFrames(1);
    ASSERT_TRUE(older.IsCompleted());
    EXPECT_FALSE(older.IsFaulted());
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 2);
    EXPECT_EQ(FilesIn(data.Path() / "Saves"), std::vector<std::string>{"SampleData"}) << "no temporary is left";
}

TEST_F(DataTest, ALoadReadsWhatAPendingBackgroundSaveWrites) {
    // The writer is held up while the load starts, so the first save of the record is pending.
    std::promise<void> gate;
    SaveQueue::Current().Enqueue([held = gate.get_future().share()] { held.wait(); });
    SampleData record;
    record.coins = 42;
    auto saved = record.SaveAsync();
    std::thread release([&gate] { gate.set_value(); });
    auto loaded = Ossel::LoadData<SampleData>();
    release.join();
    EXPECT_EQ(loaded->coins, 42);
    SaveQueue::Current().Flush();
    rt.RunFrames(1);
    EXPECT_FALSE(saved.IsFaulted());
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 42) << "the save was not lost";
}

TEST_F(DataTest, WriteFailuresReachTheCaller) {
    auto record = Ossel::LoadData<SampleData>();
    fs::remove(FileOf("SampleData"));
    fs::create_directory(FileOf("SampleData")); // nothing can be renamed over a folder
    EXPECT_THROW(record->Save(), std::runtime_error);
    auto saved = record->SaveAsync();
    SaveQueue::Current().Flush();
    rt.RunFrames(1);
    ASSERT_TRUE(saved.IsFaulted());
    EXPECT_THROW(saved.Result(), std::runtime_error);
}

TEST_F(DataTest, AKeyOfTheWrongLengthFailsSavesAndLoadsAsPlainText) {
    WriteDataSettings(true, "short key");
    WriteFile("SampleData", R"({"coins": 5})");
    auto record = Ossel::LoadData<SampleData>();
    EXPECT_EQ(record->coins, 5);
    ASSERT_EQ(log.Lines(LogType::Log).size(), 1u);
    EXPECT_EQ(log.Lines(LogType::Log)[0].rfind("解密失败，使用存档源文件:", 0), 0u);
    EXPECT_THROW(record->Save(), std::invalid_argument);
    EXPECT_TRUE(record->SaveAsync().IsFaulted());
    EXPECT_EQ(ReadFile("SampleData"), R"({"coins": 5})");
}

TEST_F(DataTest, WithoutTheSettingsAssetRecordsCannotLoad) {
    fs::remove(assets.Path() / "resources/Ossel/Settings/DataSettings.json");
    EXPECT_EQ(DataBase::Settings(), nullptr);
    SampleData record;
    EXPECT_THROW(record.LoadData(), NullReferenceException);
    EXPECT_THROW(record.Save(), NullReferenceException);
}

TEST_F(DataTest, ASaveBeforeAnyLoadMakesTheFolder) {
    SampleData record;
    record.coins = 8;
    record.Save();
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 8);
}

TEST(SecurityUtils, CipherAndEncodings) {
    const std::string key = kTestKey;
    EXPECT_EQ(SecurityUtils::AesEncrypt("", key), "");
    EXPECT_EQ(SecurityUtils::AesDecrypt("", key), "");
    auto cipher = SecurityUtils::AesEncrypt("{\"a\":1}", key);
    EXPECT_EQ(SecurityUtils::AesDecrypt(cipher, key), "{\"a\":1}");
    EXPECT_THROW(SecurityUtils::AesDecrypt("not base64!", key), std::runtime_error);
    EXPECT_THROW(SecurityUtils::AesDecrypt(cipher, "AnotherKey123456"), std::runtime_error);
    EXPECT_THROW(SecurityUtils::AesEncrypt("x", "short"), std::invalid_argument);

    EXPECT_EQ(SecurityUtils::Base64Encode("明星"), "5piO5pif");
    EXPECT_EQ(SecurityUtils::Base64Dncode("5piO5pif"), "明星");
    EXPECT_THROW(SecurityUtils::Base64Dncode("***"), std::runtime_error);
    EXPECT_EQ(SecurityUtils::GetMd5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
}
