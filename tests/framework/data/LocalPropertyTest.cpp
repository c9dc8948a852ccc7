/*
 * Exercises properties bound to a PlayerPrefs key: how a stored value or the default is read, when
 * a change is written, and what survives into a second runtime. The second runtime is pointed at
 * the same data folder, so its values can come only from the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/LocalProperty.h"
#include "platform/runtime/PlayerPrefs.h"
#include "tests/framework/data/DataFixture.h"

using namespace OFramework::Data;
using Engine::PlayerPrefs;

namespace {
class LocalPropertyTest : public StarTest::DataTest {};
} // namespace

TEST_F(LocalPropertyTest, ABoolReadsOnlyOneAsTrueAndWritesOnlyChanges) {
    PlayerPrefs::SetInt("flag", 2);
    LocalBoolProperty flag("flag", true);
    EXPECT_FALSE(flag.Value());
    flag.SetValue(false); // the value it already has: nothing is written
    // The 2 is still there, which shows the write was skipped: storing false would have replaced
    // it.
    EXPECT_EQ(PlayerPrefs::GetInt("flag"), 2);

    std::vector<bool> seen;
    auto subscription = flag.Changes().Subscribe([&](const bool& v) {
        seen.push_back(v);
        EXPECT_EQ(PlayerPrefs::GetInt("flag"), 1); // stored before the others hear of it
    });
    flag.SetValue(true);
    // Subscribing does not replay the current value, or a false would come first.
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_TRUE(LocalBoolProperty::GetBool("flag", false));
    EXPECT_TRUE(LocalBoolProperty("absent", true).Value());

    LocalBoolProperty::SetBool("quiet", true);
    EXPECT_EQ(PlayerPrefs::GetInt("quiet"), 1);
}

TEST_F(LocalPropertyTest, ChangesReachTheStoreOnDiskAtOnce) {
    LocalIntProperty count("count", 3);
    LocalFloatProperty volume("volume", 0.5f);
    LocalStringProperty token("token", "");
    LocalBoolProperty mute("mute", false);
    EXPECT_EQ(count.Value(), 3);
    EXPECT_EQ(token.Key(), "token");
    count.SetValue(4);
    volume.SetValue(0.25f);
    token.SetValue("abc");
    mute.SetValue(true);
    LocalStringProperty unbound;
    unbound.SetValue("nowhere");

    // A new engine reads the store from its file.
    Engine::FakeTimeRuntime next;
    Engine::Application::SetPersistentDataPath(data.Path().string());
    // Each default here differs from the stored value (0 against 4, 1 against 0.25), so falling
    // back to a default would fail the check.
    EXPECT_EQ(LocalIntProperty("count", 0).Value(), 4);
    EXPECT_EQ(LocalFloatProperty("volume", 1).Value(), 0.25f);
    EXPECT_EQ(LocalStringProperty("token", "none").Value(), "abc");
    EXPECT_TRUE(LocalBoolProperty("mute", false).Value());
    EXPECT_FALSE(PlayerPrefs::HasKey(""));
}
