/*
 * Checks that ODebug replaces placeholders only when values follow a text, and logs each message
 * under its type.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/core/ODebug.h"

using namespace OFramework;
using Engine::LogType;

TEST(ODebug, FormatsTextMessagesOnlyWhenGivenValues) {
    Engine::LogCapture log(true);
    ODebug::Log("a{0}");
    // Without values the braces above stay as written; here {0} becomes 1.
    ODebug::Log("a{0}", 1);
    ODebug::LogWarning("{0} and {1:N2}", "x", 1234.5);
    ODebug::LogError(42);
    // A message that is not text has no placeholders, so the extra value is dropped.
    ODebug::LogError(42, "ignored");
    ODebug::Log(std::runtime_error("broken"));

    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].message, "a{0}");
    EXPECT_EQ(entries[1].message, "a1");
    EXPECT_EQ(entries[2].message, "x and 1,234.50");
    EXPECT_EQ(entries[2].type, LogType::Warning);
    EXPECT_EQ(entries[3].message, "42");
    EXPECT_EQ(entries[3].type, LogType::Error);
    EXPECT_EQ(entries[4].message, "42");
    EXPECT_EQ(entries[5].message, "broken");
}
