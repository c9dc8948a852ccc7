/*
 * Checks how Arguments, a list of values of mixed types, gives each one back as the type the
 * caller asks for. Get converts where it can; where it can't, it logs one warning and returns the
 * type's default. Reading past the end also gives the default but logs nothing, so the tests count
 * warnings as well as comparing values. Copies of the list share one array.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/Arguments.h"
#include "platform/runtime/Log.h"

using namespace OFramework;

namespace {

// Red is zero and so doubles as the default that a failed conversion yields.
enum class Colour { Red = 0, Green = 1, Blue = 2 };
// The gap between 0 and 7 shows that the number itself is converted, not a position in the list.
enum Plain { ePlainA = 0, ePlainB = 7 };

struct Payload {
    int id = 0;
};

} // namespace

TEST(Arguments, ReadsConvertibleValuesAndDefaultsBeyondTheEnd) {
    Engine::LogCapture log(true);
    // Indices 0 to 6 are in use; the text at 5 has blanks around its number, which the conversion
    // must ignore.
    Arguments args{std::int64_t{5}, "12", 2, 2.5, true, std::string(" -7 "), 3.5f};

    EXPECT_EQ(args.Count(), 7);
    EXPECT_EQ(args.Get<int>(0), 5);
    EXPECT_EQ(args.Get<int>(1), 12);
    EXPECT_EQ(args.Get<Colour>(2), Colour::Blue);
    EXPECT_EQ(args.Get<double>(3), 2.5);
    EXPECT_EQ(args.Get<int>(3), 2); // halves go to the even neighbour
    // 3.5 lies between 3 and 4 and goes to the even 4, just as 2.5 above goes to 2.
    EXPECT_EQ(args.Get<int>(6), 4);
    EXPECT_TRUE(args.Get<bool>(4));
    EXPECT_EQ(args.Get<int>(4), 1);
    EXPECT_EQ(args.Get<long>(5), -7);
    EXPECT_EQ(args.Get<std::string>(1), "12");
    // Index 7 is the first past the end. Optional trailing arguments can therefore be read without
    // a check, while a negative index counts as a failure and warns.
    EXPECT_EQ(args.Get<int>(7), 0);
    EXPECT_EQ(args.Get<std::string>(30), "");
    EXPECT_EQ(Arguments().Get<int>(0), 0);
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);
}

TEST(Arguments, EnumerationsComeFromIntegralValues) {
    Engine::LogCapture log(true);
    Arguments args{7, Colour::Green, std::uint8_t{2}, "Blue", 1.0};
    EXPECT_EQ(args.Get<Plain>(0), ePlainB);
    EXPECT_EQ(args.Get<Colour>(1), Colour::Green);
    EXPECT_EQ(args.Get<int>(1), 1);
    EXPECT_EQ(args.Get<Colour>(2), Colour::Blue);
    // Checked before the two failing reads, so the count of 2 at the end belongs to them alone.
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);
    EXPECT_EQ(args.Get<Colour>(3), Colour::Red); // a text is no enumeration value
    EXPECT_EQ(args.Get<Colour>(4), Colour::Red); // nor is a fraction
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 2u);
}

TEST(Arguments, ObjectsComeBackAsStoredAndNullStaysNull) {
    Engine::LogCapture log(true);
    auto payload = std::make_shared<Payload>(Payload{42});
    Arguments args{payload, nullptr, Payload{3}};
    // Comparing the pointers shows that the same object comes back, not a copy of it.
    EXPECT_EQ(args.Get<std::shared_ptr<Payload>>(0), payload);
    // Null is a proper value for a pointer type, so no warning follows; asked for as an int, null
    // is a failed conversion.
    EXPECT_EQ(args.Get<std::shared_ptr<Payload>>(1), nullptr);
    EXPECT_EQ(args.Get<Payload>(2).id, 3);
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);
}

// Every failed conversion warns with the failure's text and yields T's default.
TEST(Arguments, FailedConversionsWarnAndYieldTheDefault) {
    struct Case {
        const char* name;
        // Each read is wrapped with its own comparison, so cases with different result types fit
        // into one table.
        std::function<bool()> readsDefault;
        const char* reason;
    };
    // The cases refer to these by index. 5000000000 exceeds the int limit of 2147483647, and -1 at
    // index 4 serves both as a negative for unsigned and as a number asked for as text.
    Arguments args{"x", std::int64_t{5000000000}, nullptr, "1.5", -1, std::make_shared<Payload>(), "yes", 1e300};
    const Case cases[] = {
        {"text as int", [&] { return args.Get<int>(0) == 0; }, "Input string was not in a correct format."},
        {"too large for int", [&] { return args.Get<int>(1) == 0; }, "too large or too small for an Int32"},
        {"null as int", [&] { return args.Get<int>(2) == 0; }, "Null object cannot be converted"},
        {"fraction text as int", [&] { return args.Get<int>(3) == 0; }, "not in a correct format"},
        {"negative as unsigned", [&] { return args.Get<unsigned>(4) == 0u; }, "UInt32"},
        {"object as int", [&] { return args.Get<int>(5) == 0; }, "Invalid cast"},
        {"object as text", [&] { return args.Get<std::string>(5).empty(); }, "Invalid cast"},
        {"int as text", [&] { return args.Get<std::string>(4).empty(); }, "Invalid cast"},
        {"text as bool", [&] { return args.Get<bool>(6) == false; }, "valid Boolean"},
        {"huge as int", [&] { return args.Get<int>(7) == 0; }, "Int32"},
        {"negative index", [&] { return args.Get<int>(-1) == 0; }, "outside the bounds"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case makes the count of exactly one warning meaningful.
        Engine::LogCapture log(true);
        EXPECT_TRUE(c.readsDefault()) << c.name;
        auto warnings = log.Lines(Engine::LogType::Warning);
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        // rfind from position 0 can only match at the start, so this tests the prefix.
        EXPECT_EQ(warnings[0].rfind("Conver Error:", 0), 0u) << c.name << ": " << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << c.name << ": " << warnings[0];
    }
}

TEST(Arguments, CopiesShareOneValueArray) {
    Arguments args{1, "a"};
    Arguments copy = args;
    EXPECT_TRUE(copy.SharesValuesWith(args));
    // Equal addresses prove that copying an Arguments does not copy its values.
    EXPECT_EQ(&copy.args(), &args.args());
    EXPECT_EQ(Arguments().Count(), 0);
    EXPECT_TRUE(Arguments().args().empty());
}
