/*
 * Checks the small helpers for numbers, files, strings, collections and time, mostly at their
 * edges: null input, missing folders, callbacks that throw, lists that change during a walk and
 * values that overflow. File tests work in a temporary folder, and the time test fixes the clock
 * and the zone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/Extensions.h"
#include "framework/core/FileUtil.h"
#include "framework/core/NumberUtil.h"
#include "framework/core/TimeUtil.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TempDir.h"

using namespace OFramework;
namespace fs = std::filesystem;

TEST(NumberUtil, GetNumberWithDot) {
    struct Case {
        float number;
        bool showFloatValue;
        const char* expected;
    };
    // Two decimals appear when the number has a fraction or when the flag asks for them. So 1234.5
    // shows them without the flag, while 1234 gives "1,234.00" with it and "1,234" without.
    const Case cases[] = {
        {1234.5f, false, "1,234.50"}, {1234.0f, true, "1,234.00"}, {1234.0f, false, "1,234"},
        {0.25f, false, "0.25"},       {-1234567.0f, false, "-1,234,567"}, {0.0f, true, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberUtil::GetNumberWithDot(c.number, c.showFloatValue), c.expected) << c.number;
}

TEST(FileUtil, ClearsCreatesAndWrites) {
    StarTest::TempDir dir;
    auto root = dir / "cache";
    FileUtil::CreateDirectory(root);
    FileUtil::CreateDirectory(root); // already there
    FileUtil::CreateDirectory(root + "/a/b");
    std::ofstream(root + "/a/b/file.txt") << "x";
    const std::uint8_t bytes[] = {1, 2, 3};
    FileUtil::WriteFile(root + "/top.bin", bytes);
    EXPECT_EQ(fs::file_size(root + "/top.bin"), 3u);
    // Writes only the first byte over a file of three; the size of 1 shows that old content is
    // replaced, not overwritten in part.
    FileUtil::WriteFile(root + "/top.bin", std::span<const std::uint8_t>(bytes, 1));
    EXPECT_EQ(fs::file_size(root + "/top.bin"), 1u);

    // Empties the folder, nested folders included, but keeps the folder itself.
    FileUtil::ClearDirectory(root);
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(fs::is_empty(root));
    FileUtil::ClearDirectory(dir / "missing"); // nothing to clear
    // WriteFile does not create the parent folder. This also shows that clearing a missing folder
    // did not create it.
    EXPECT_THROW(FileUtil::WriteFile(dir / "missing/x.bin", bytes), std::runtime_error);
}

TEST(Extensions, StringsAndArrays) {
    EXPECT_TRUE(StringExtensions::IsNullOrEmpty(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(StringExtensions::IsNullOrEmpty(""));
    EXPECT_FALSE(StringExtensions::IsNullOrEmpty(std::string("a")));

    std::vector<std::string> names{"a", "b"};
    EXPECT_TRUE(ArrayExtension::Contains(&names, std::string("b")));
    EXPECT_FALSE(ArrayExtension::Contains(&names, std::string("c")));
    // A null collection contains nothing and does not fail.
    EXPECT_FALSE(ArrayExtension::Contains(static_cast<std::vector<std::string>*>(nullptr), std::string("a")));
}

TEST(CollectionExtensions, ForEachGoesOnAfterAThrow) {
    std::vector<int> items{1, 2, 3};
    std::vector<int> seen;
    std::vector<std::string> failures;
    CollectionExtensions::ForEach(
        &items,
        [&](const int& item) {
            if (item == 2) throw std::runtime_error("two");
            seen.push_back(item);
        },
        [&](const int& item, const std::exception& e) { failures.push_back(std::to_string(item) + e.what()); });
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    // The handler receives the item together with the exception, here 2 and "two".
    EXPECT_EQ(failures, std::vector<std::string>{"2two"});

    // Without a handler the throw is swallowed; a null sequence or action does nothing.
    CollectionExtensions::ForEach(&items, [](const int&) { throw std::runtime_error("x"); });
    // If this action ran even once it would empty seen, so the size checked below proves that it
    // did not.
    CollectionExtensions::ForEach(static_cast<std::vector<int>*>(nullptr), [&](const int&) { seen.clear(); });
    CollectionExtensions::ForEach(&items, nullptr);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(CollectionExtensions, ForIndexFollowsAListThatChanges) {
    // Growing: elements appended during the walk are visited too.
    std::vector<int> growing{1, 2};
    std::vector<int> visited;
    CollectionExtensions::ForIndex(&growing, [&](int index, const int& item) {
        visited.push_back(item);
        // 1 appends 3, 2 appends 4 and 3 appends 5; from 4 on nothing is added, so the walk ends.
        // The item is not used after the append, which may move the list's storage.
        if (item < 4) growing.push_back(item + 2);
        (void)index;
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5}));

    // Shrinking: removing the current element skips the one that moves into its place.
    std::vector<int> shrinking{10, 20, 30, 40};
    std::vector<int> indices;
    std::vector<int> thrown;
    CollectionExtensions::ForIndex(
        &shrinking,
        [&](int index, const int& item) {
            indices.push_back(index);
            // Erasing 20 at index 1 leaves 10, 30, 40. The walk goes on with index 2, which is now
            // 40, so 30 is never visited and the throw is reported for index 2.
            if (item == 20) shrinking.erase(shrinking.begin() + index);
            if (item == 40) throw std::runtime_error("last");
        },
        [&](int index, const std::exception&) { thrown.push_back(index); });
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(thrown, std::vector<int>{2});
}

TEST(CollectionExtensions, GetOrCreateAndLast) {
    std::map<std::string, int> counts;
    int created = 0;
    // A second run would return 20, so getting 10 twice shows that the stored value was used.
    auto make = [&] { return ++created * 10; };
    EXPECT_EQ(CollectionExtensions::GetOrCreate(counts, "a", make), 10);
    EXPECT_EQ(CollectionExtensions::GetOrCreate(counts, "a", make), 10);
    EXPECT_EQ(created, 1);
    std::vector<int> list{1, 2, 3};
    EXPECT_EQ(CollectionExtensions::Last(list), 3);
}

TEST(TimeUtil, UnixTimeStampsAndElapsedTime) {
    Engine::FakeTimeRuntime rt(1767225600000, 8 * 3600); // 2026-01-01 00:00 UTC, UTC+8
    using Engine::DateTime;
    using Engine::DateTimeKind;
    EXPECT_EQ(TimeUtil::UnixTimeStampToDateTime(0), TimeUtil::Epoch());
    // 43200 seconds after the midnight set above, which is twelve hours.
    auto noon = TimeUtil::UnixTimeStampToDateTime(1767268800);
    EXPECT_EQ(noon, DateTime(2026, 1, 1, 12, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(noon.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(TimeUtil::DateTimeToUnixTimeStamp(noon), 1767268800);
    // A local reading is converted to UTC first: 20:00 at UTC+8 is noon UTC.
    EXPECT_EQ(TimeUtil::DateTimeToUnixTimeStamp(DateTime(2026, 1, 1, 20, 0, 0, DateTimeKind::Local)), 1767268800);
    // The 900 milliseconds are dropped, not rounded up to the next second.
    EXPECT_EQ(TimeUtil::DateTimeToUnixTimeStamp(DateTime(2026, 1, 1, 12, 0, 0, 900, DateTimeKind::Utc)), 1767268800);
    // 2208988800 is above the 32-bit limit of 2147483647, so the result is 2208988800 - 4294967296
    // = -2085978496.
    EXPECT_EQ(TimeUtil::DateTimeToUnixTimeStamp(DateTime(2040, 1, 1, 0, 0, 0, DateTimeKind::Utc)),
              static_cast<std::int32_t>(static_cast<std::uint32_t>(2208988800u))); // past 2038: wraps

    auto earlier = DateTime(2026, 1, 1, 8, 0, 0, DateTimeKind::Utc);
    auto later = earlier.AddMinutes(90);
    // TimePast subtracts its second argument from its first and stops at zero: 8:00 less 9:30
    // gives zero, the other way round 90 minutes.
    EXPECT_EQ(TimeUtil::TimePast(earlier, later), Engine::TimeSpan::Zero);
    EXPECT_EQ(TimeUtil::TimePast(later, earlier).TotalMinutes(), 90);
}
