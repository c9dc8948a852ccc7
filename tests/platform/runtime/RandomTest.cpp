/*
 * Checks the random rolls in three ways: a seed repeats its sequence, results stay within their
 * range, and a scripted source fixes the outcome. Integer ranges exclude their maximum while float
 * ranges may reach it. The generator belongs to the current engine, so the tests create a
 * FakeTimeRuntime before rolling.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"

using namespace Engine;

namespace {
std::vector<int> Rolls(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(Random::Range(0, 1000000));
    return out;
}
} // namespace

TEST(Random, TheSameSeedGivesTheSameRolls) {
    FakeTimeRuntime runtime;
    Random::InitState(42);
    auto first = Rolls(20);
    Random::InitState(42);
    EXPECT_EQ(Rolls(20), first);
    Random::InitState(43);
    EXPECT_NE(Rolls(20), first);
}

TEST(Random, RangesStayInsideTheirBounds) {
    FakeTimeRuntime runtime;
    struct Case {
        int min, max;
    };
    for (auto c : std::vector<Case>{{0, 4}, {-3, 2}, {7, 8}, {INT_MIN, INT_MAX}}) {
        SCOPED_TRACE(c.min);
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            int roll = Random::Range(c.min, c.max);
            ASSERT_GE(roll, c.min);
            ASSERT_LT(roll, c.max);
            seen.insert(roll);
        }
        // Widened first because INT_MAX - INT_MIN overflows an int. Only the narrow ranges, of at
        // most 5 values, can be expected to show every value in 400 rolls.
        if (static_cast<long long>(c.max) - c.min <= 5) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min)); // every value turns up
        }
    }
    // An empty or reversed range returns its minimum.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 3), 5);
    for (int i = 0; i < 400; ++i) {
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, AScriptedSourceDecidesEveryRoll) {
    FakeTimeRuntime runtime;
    std::vector<double> script = {0.0, 0.999, 1.0, 0.5, -3, 7, 0.25, 1.0};
    size_t next = 0;
    // Each roll takes exactly one number from the script; at() throws if a roll asks for more than
    // the eight given.
    Random::SetSource([&] { return script.at(next++); });
    EXPECT_EQ(Random::Range(0, 10), 0);
    EXPECT_EQ(Random::Range(0, 10), 9);
    EXPECT_EQ(Random::Range(0, 10), 9); // 1 is the top value, never past it
    // 0.5 of the 30 values from 1 to 30 is 15, and 1 + 15 = 16.
    EXPECT_EQ(Random::Range(1, 31), 16);
    EXPECT_EQ(Random::Range(0, 10), 0); // out-of-range answers are held to [0, 1]
    EXPECT_EQ(Random::Range(0, 10), 9);
    EXPECT_FLOAT_EQ(Random::value(), 0.25f);
    EXPECT_FLOAT_EQ(Random::Range(1.0f, 2.0f), 2.0f);

    // Clearing the source hands the rolls back to the seeded generator.
    Random::SetSource(nullptr);
    Random::InitState(1);
    auto seeded = Rolls(5);
    Random::InitState(1);
    EXPECT_EQ(Rolls(5), seeded);
}

TEST(Random, EachEngineStartsWithItsOwnSource) {
    {
        FakeTimeRuntime runtime;
        Random::SetSource([] { return 0.0; });
        EXPECT_EQ(Random::Range(0, 100), 0);
    }
    FakeTimeRuntime runtime;
    std::set<int> seen;
    for (int i = 0; i < 20; ++i) seen.insert(Random::Range(0, 1000000));
    // Had the constant source outlived its engine, the set would hold a single value. The bound of
    // 15 out of 20 leaves room for chance repeats.
    EXPECT_GT(seen.size(), 15u);
}
