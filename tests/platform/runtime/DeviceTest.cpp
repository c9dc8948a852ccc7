/*
 * Checks what the runtime reports about its host and application: the data folder, device
 * identifier, screen size, identity texts and the opening of web addresses. Each test works inside
 * a FakeTimeRuntime, and several create a second one after the first has ended to see which state
 * survives on disk and which starts afresh. Files go to temporary folders, and changed environment
 * variables are put back when their scope ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/SystemInfo.h"
#include "tests/support/TempDir.h"

using namespace Engine;
using StarTest::TempDir;

namespace {

// Permission bits only, without the file type. The struct starts zeroed, so a path that stat can't
// read shows up as 0 and fails the comparisons with 0700 and 0600.
unsigned Mode(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    // A nullopt value removes the variable for the scope, which is different from setting it to an
    // empty text.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied because the pointer from getenv may not outlive the setenv or
        // unsetenv that follows. If the variable was not set, old_ stays empty and the destructor
        // unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The length check matters by itself, since an empty text also has no character outside the set.
// Uppercase digits are refused.
bool IsHexIdentifier(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

TEST(Application, DataFolderDefaultsAndOverride) {
    TempDir dir;
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {dir / "xdg", dir / "home", dir / "xdg/star-agency"},
        {std::nullopt, dir / "home", dir / "home/.local/share/star-agency"},
        {"relative/xdg", dir / "home", dir / "home/.local/share/star-agency"}, // not absolute: ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The variables are set before the runtime is made and restored after it has gone, so it
        // sees this case's values for its whole life.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        FakeTimeRuntime runtime;
        EXPECT_EQ(Application::persistentDataPath(), c.expected);
        // The folder must exist with owner-only access by the time the path has been returned;
        // nothing in the test creates it.
        EXPECT_EQ(Mode(c.expected), 0700u);
    }
    FakeTimeRuntime runtime;
    Application::SetPersistentDataPath(dir / "custom/data");
    EXPECT_EQ(Application::persistentDataPath(), dir / "custom/data");
    EXPECT_EQ(Mode(dir / "custom/data"), 0700u);
}

// Three runtimes live one after another. The first makes the identifier and stores it in
// device_id, the second finds it in the same folder, and the third, given an empty folder, must
// make a different one. The identifier therefore belongs to the data folder and is not computed
// from the machine.
TEST(SystemInfo, TheDeviceIdentifierIsMadeOnceAndKept) {
    TempDir dir, other;
    std::string id;
    {
        FakeTimeRuntime runtime;
        Application::SetPersistentDataPath(dir.Path().string());
        id = SystemInfo::deviceUniqueIdentifier();
        EXPECT_TRUE(IsHexIdentifier(id)) << id;
        EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
        EXPECT_EQ(Mode(dir / "device_id"), 0600u);
    }
    {
        FakeTimeRuntime runtime;
        Application::SetPersistentDataPath(dir.Path().string());
        EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    }
    FakeTimeRuntime runtime;
    Application::SetPersistentDataPath(other.Path().string());
    auto second = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(IsHexIdentifier(second));
    EXPECT_NE(second, id);
}

// Damaged content is neither used nor lost: it is copied under a name stamped with the engine
// clock, an error is logged, and a fresh identifier is written with a closing newline. The
// expected stamp 20260101-000000 is the fake clock's default start.
TEST(SystemInfo, AnUnreadableIdentifierIsKeptAsideAndReplaced) {
    TempDir dir;
    ASSERT_TRUE(Files::WriteAtomic(dir / "device_id", "not-an-id"));
    FakeTimeRuntime runtime;
    Application::SetPersistentDataPath(dir.Path().string());
    LogCapture log(true);
    auto id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(IsHexIdentifier(id));
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "device identifier is unreadable"));
    EXPECT_EQ(Files::ReadAll(dir / "device_id"), id + "\n");
    EXPECT_EQ(Files::ReadAll(dir / "device_id.corrupt-20260101-000000"), "not-an-id");
}

TEST(SystemInfo, DeviceTexts) {
    EXPECT_FALSE(SystemInfo::deviceModel().empty());
    EXPECT_TRUE(SystemInfo::operatingSystem().starts_with("Linux")) << SystemInfo::operatingSystem();
}

TEST(Screen, SizeIsPerEngineWithThePortraitDefault) {
    {
        FakeTimeRuntime runtime;
        EXPECT_EQ(Screen::width(), 720);
        EXPECT_EQ(Screen::height(), 1280);
        Screen::SetSize(1080, 1920);
        // A size with either side not positive is dropped as a whole, so the valid 500 here must
        // not reach the height.
        Screen::SetSize(0, 500); // ignored
        Screen::SetSize(500, -1);
        EXPECT_EQ(Screen::width(), 1080);
        EXPECT_EQ(Screen::height(), 1920);
    }
    FakeTimeRuntime runtime;
    EXPECT_EQ(Screen::width(), 720);
}

TEST(Application, PlatformIdentityAndVersionTexts) {
    FakeTimeRuntime runtime;
    EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
    EXPECT_FALSE(Application::isMobilePlatform());
    EXPECT_EQ(Application::nativeSdkMode(), NativeSdkMode::None);
    EXPECT_FALSE(Application::version().empty());
    EXPECT_FALSE(Application::engineVersion().empty());
    EXPECT_EQ(Application::identifier(), "com.star.agency");

    Application::SetPlatform(RuntimePlatform::Android);
    Application::SetNativeSdkMode(NativeSdkMode::Simulator);
    Application::SetVersion("2.3.4");
    Application::SetEngineVersion("9.9");
    Application::SetIdentifier("com.star.test");
    // The mobile flag follows the platform that was set, not the Linux host the test runs on.
    EXPECT_TRUE(Application::isMobilePlatform());
    EXPECT_EQ(Application::nativeSdkMode(), NativeSdkMode::Simulator);
    EXPECT_EQ(Application::version(), "2.3.4");
    EXPECT_EQ(Application::engineVersion(), "9.9");
    EXPECT_EQ(Application::identifier(), "com.star.test");
}

TEST(Application, OpenUrlTakesOnlyWebAddresses) {
    FakeTimeRuntime runtime;
    std::vector<std::string> opened;
    Application::SetUrlLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    LogCapture log(true);
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://star.example/privacy.html", true},
        {"http://star.example/agreement?lang=zh", true},
        {"HTTPS://STAR.EXAMPLE/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://star.example/", false},
        {"https://star.example/a b", false},
        {"https://star.example/\nx", false},
        {"", false},
        {"-https://star.example/", false},
    };
    std::vector<std::string> expected;
    for (const auto& [url, accepted] : cases) {
        EXPECT_EQ(Application::OpenURL(url), accepted) << url;
        if (accepted) expected.push_back(url);
    }
    EXPECT_EQ(opened, expected);
    // Each refused address logs one warning: ten cases less three accepted leaves seven.
    EXPECT_EQ(log.Count(LogType::Warning), cases.size() - expected.size());
}

// The default launcher runs xdg-open with the URL as one argument: no shell ever reads it.
TEST(Application, TheDefaultLauncherPassesTheUrlAsOneArgument) {
    TempDir dir;
    auto script = dir / "xdg-open";
    // The script records the number of its arguments and the first one. It writes to opened.tmp
    // and then renames it, so the loop below can't read a half-written result.
    ASSERT_TRUE(Files::WriteAtomic(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/opened.tmp\"\n"
                                           "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n"));
    ::chmod(script.c_str(), 0700);
    // The folder with the script comes first so that it hides any real xdg-open; the system
    // folders stay because the script itself calls dirname and mv.
    ScopedEnv path("PATH", dir.Path().string() + ":/usr/bin:/bin");
    FakeTimeRuntime runtime;
    // Were a shell to read it, this would create the two files.
    std::string url = "https://star.example/?a=1&b=$(touch${IFS}" + (dir / "pwned") + ");touch${IFS}" + (dir / "pwned2");
    // The address uses ${IFS} where a shell command would have spaces, since OpenURL refuses
    // addresses that contain a space.
    ASSERT_TRUE(Application::OpenURL(url));
    // OpenURL may return before the launched program has finished, so the result is awaited for at
    // most ten seconds.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Files::Exists(dir / "opened") && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    EXPECT_EQ(Files::ReadAll(dir / "opened"), "1|" + url);
    EXPECT_FALSE(Files::Exists(dir / "pwned"));
    EXPECT_FALSE(Files::Exists(dir / "pwned2"));
}
