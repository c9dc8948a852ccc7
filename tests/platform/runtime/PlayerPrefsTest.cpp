/*
 * Checks that preferences survive from one run of the game to the next through prefs.json in the
 * data folder, and that a damaged or unwritable store loses no data. A run is modelled by a
 * FakeTimeRuntime in its own scope: ending the scope ends the engine, and a second runtime on the
 * same folder must get its values from disk. The data path has to be set before the first
 * preference is touched, because the file is loaded on first use. LogCapture lets the tests check
 * the errors and warnings that loading and saving report.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TempDir.h"

using namespace Engine;
using StarTest::TempDir;
namespace fs = std::filesystem;

namespace {

// A fresh engine on a data folder, as one run of the game.
struct GameRun {
    // The runtime member is constructed before this body runs, so the path is set on a live
    // engine.
    explicit GameRun(const TempDir& dir) { Application::SetPersistentDataPath(dir.Path().string()); }
    FakeTimeRuntime runtime;
};

// Matches on the file name but returns full paths, so that callers can read the backups directly.
std::vector<std::string> Backups(const TempDir& dir) {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(dir.Path())) {
        auto name = entry.path().filename().string();
        if (name.starts_with("prefs.json.corrupt-")) names.push_back(entry.path().string());
    }
    return names;
}

} // namespace

TEST(PlayerPrefs, ValuesSurviveARestartAfterSave) {
    TempDir dir;
    {
        FakeTimeRuntime runtime;
        Application::SetPersistentDataPath(dir.Path().string());
        PlayerPrefs::SetInt("TutorialStep", 3);
        // The smallest int, written as a subtraction because 2147483648 does not fit an int
        // literal.
        PlayerPrefs::SetInt("negative", -2147483647 - 1);
        PlayerPrefs::SetFloat("audio_main_volume", 0.3f);
        PlayerPrefs::SetString("token", "abc\"def\n中文");
        EXPECT_FALSE(Files::Exists(dir / "prefs.json")); // nothing is written before a save
        EXPECT_TRUE(PlayerPrefs::Save());
    }
    // The first engine has ended with its scope, so the values read below can only come from the
    // file.
    FakeTimeRuntime runtime;
    Application::SetPersistentDataPath(dir.Path().string());
    EXPECT_EQ(PlayerPrefs::GetInt("TutorialStep"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("negative"), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("audio_main_volume"), 0.3f);
    EXPECT_EQ(PlayerPrefs::GetString("token"), "abc\"def\n中文");

    struct stat info {};
    ::stat((dir / "prefs.json").c_str(), &info);
    // The mask keeps the permission bits alone: read and write for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto stored = nlohmann::json::parse(*Files::ReadAll(dir / "prefs.json"));
    // Widened to a double, 0.3f would be stored as 0.30000001192092896.
    EXPECT_EQ(stored["audio_main_volume"].dump(), "0.3"); // the float as written, not its double expansion
    EXPECT_EQ(stored["TutorialStep"], 3);
}

TEST(PlayerPrefs, EachKeyHoldsOneTypeAtATime) {
    TempDir dir;
    GameRun run(dir);
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_EQ(PlayerPrefs::GetInt("k", 7), 7);
    PlayerPrefs::SetInt("k", 5);
    EXPECT_TRUE(PlayerPrefs::HasKey("k"));
    // The key holds the int 5. A read as another type returns the caller's default, not a
    // converted 5.0.
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k", "none"), "none");
    PlayerPrefs::SetString("k", "text");
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "text");
    PlayerPrefs::SetFloat("f", 2.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 2.0f);
    // With no default given, a read of the wrong type yields 0; the stored 2.0f is not turned into
    // 2.
    EXPECT_EQ(PlayerPrefs::GetInt("f"), 0);

    PlayerPrefs::DeleteKey("k");
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_TRUE(PlayerPrefs::HasKey("f"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("f"));
    ASSERT_TRUE(PlayerPrefs::Save());
    // Saving after DeleteAll writes an empty object rather than removing the file.
    EXPECT_EQ(nlohmann::json::parse(*Files::ReadAll(dir / "prefs.json")), nlohmann::json::object());
}

TEST(PlayerPrefs, PauseAndQuitSaveUnsavedChanges) {
    struct Case {
        std::string name;
        void (*notify)();
    };
    const std::vector<Case> cases = {
        {"pause", [] { Application::NotifyPause(true); }},
        {"quit", [] { Application::NotifyQuit(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            GameRun run(dir);
            PlayerPrefs::SetString("firstLogin", c.name);
            Application::NotifyPause(false); // resuming saves nothing
            EXPECT_FALSE(Files::Exists(dir / "prefs.json"));
            c.notify();
            // Checked while the engine is still alive, so the file must come from the notice and
            // not from the engine's end. The test never calls Save itself.
            EXPECT_TRUE(Files::Exists(dir / "prefs.json"));
        }
        GameRun run(dir);
        EXPECT_EQ(PlayerPrefs::GetString("firstLogin"), c.name);
    }
}

TEST(PlayerPrefs, AnUnreadableStoreIsKeptAsideAndTheGameStartsEmpty) {
    // Well-formed JSON, but nested 100,000 arrays deep, enough to exhaust the stack of code that
    // recurses once per level. It has to be refused like the malformed texts.
    const std::string deep = "{\"token\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::vector<std::string> damaged = {"{\"token\": \"abc", "", "[1, 2, 3]", "\x01\x02garbage", deep};
    for (const auto& text : damaged) {
        SCOPED_TRACE(text.substr(0, 40));
        TempDir dir;
        ASSERT_TRUE(Files::WriteAtomic(dir / "prefs.json", text));
        {
            GameRun run(dir);
            LogCapture log(true);
            // This first access triggers the load, so the capture must already be in place to see
            // the error.
            EXPECT_FALSE(PlayerPrefs::HasKey("token"));
            EXPECT_TRUE(log.ContainsFragment(LogType::Error, "is unreadable"));
            auto backups = Backups(dir);
            ASSERT_EQ(backups.size(), 1u);
            // The backup must match the damaged file byte for byte, so nothing is lost by starting
            // empty.
            EXPECT_EQ(Files::ReadAll(backups[0]), text);
            PlayerPrefs::SetString("token", "new");
            EXPECT_TRUE(PlayerPrefs::Save());
        }
        GameRun run(dir);
        EXPECT_EQ(PlayerPrefs::GetString("token"), "new");
        // The second run loads the file saved by the first without trouble, so no further backup
        // appears.
        EXPECT_EQ(Backups(dir).size(), 1u);
    }
}

TEST(PlayerPrefs, StoredValuesOfOtherKindsAreKeptButNotRead) {
    TempDir dir;
    ASSERT_TRUE(Files::WriteAtomic(dir / "prefs.json", R"({"flag": true, "big": 9999999999, "nested": {"a": 1}, "ok": 4})"));
    {
        GameRun run(dir);
        LogCapture log(true);
        EXPECT_EQ(PlayerPrefs::GetInt("ok"), 4);
        // One warning each for the boolean, the nested object and 9999999999, which exceeds the
        // int maximum of 2147483647. The plain 4 loads silently.
        EXPECT_EQ(log.Count(LogType::Warning), 3u);
        EXPECT_TRUE(PlayerPrefs::HasKey("big"));
        EXPECT_EQ(PlayerPrefs::GetInt("big", -1), -1);
        EXPECT_EQ(PlayerPrefs::GetString("flag", "d"), "d");
        PlayerPrefs::SetInt("flag", 1); // replaced by a value of ours
        ASSERT_TRUE(PlayerPrefs::Save());
    }
    auto stored = nlohmann::json::parse(*Files::ReadAll(dir / "prefs.json"));
    // Saving writes the unread values back unchanged; only flag, which was set explicitly,
    // differs.
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"flag": 1, "big": 9999999999, "nested": {"a": 1}, "ok": 4})"));
}

TEST(PlayerPrefs, AFailedSaveIsReportedAndRetried) {
    TempDir dir;
    // A folder inside the temporary one, so that it can be removed and recreated without touching
    // the TempDir itself.
    auto folder = dir / "data";
    FakeTimeRuntime runtime;
    Application::SetPersistentDataPath(folder);
    PlayerPrefs::SetInt("a", 1);
    fs::remove_all(folder); // the folder vanished under the game
    {
        LogCapture log(true);
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_TRUE(log.ContainsFragment(LogType::Error, "PlayerPrefs: cannot save"));
    }
    fs::create_directory(folder);
    // No value is set between the two saves. A failed save must leave the change pending, or this
    // one would have nothing to write.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(nlohmann::json::parse(*Files::ReadAll(folder + "/prefs.json"))["a"], 1);
}

TEST(PlayerPrefs, AStoreThatCannotBeKeptAsideIsNeverWrittenOver) {
    TempDir dir;
    fs::create_directory(dir / "prefs.json"); // unreadable, and no copy can be made of it
    GameRun run(dir);
    LogCapture log(true);
    PlayerPrefs::SetInt("a", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1); // the session still works from memory
    // With no copy of the old store made, saving is refused: the value stays in memory and the
    // entry on disk is left as it was.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "could not be kept aside"));
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "not saving over"));
    EXPECT_TRUE(fs::is_directory(dir / "prefs.json"));
}
