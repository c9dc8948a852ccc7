/*
 * Defines sample records with the field macros and checks how they turn into JSON text and back.
 * Writing is compared with exact text, since field order and number format are part of the result.
 * Reading works on a record that already holds values: present members are replaced, absent ones
 * stay, and a member of the wrong type is skipped with a warning that names its path. The table
 * tests build the expected record by copying the starting one and applying a single change, so
 * unintended changes to other fields show too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/bigint/BigInteger.h"
#include "platform/json/Json.h"
#include "platform/runtime/Log.h"

using Engine::BigInteger;
using Engine::FromJsonText;
using Engine::Json;
using Engine::ToJsonText;

namespace Fixture {

// Travels as its number, so Female is written as 1.
enum class Sex { Male = 0, Female = 1 };

// The default level of 1 differs from zero, which lets tests tell an absent member from one that
// was cleared. The order in the macro is the order in the text.
struct Skill {
    std::string name;
    int level = 1;
    bool operator==(const Skill&) const = default;
    STAR_JSON_FIELDS(Skill, name, level)
};

// Private fields, declared inside the class.
class Pet {
public:
    // Reading a list creates default pets and then fills them, so this constructor decides what
    // absent members hold.
    Pet() = default;
    Pet(int id, Sex sex, std::string profit) : _petID(id), _sex(sex), _profitNum(std::move(profit)) {}
    void AddSkill(Skill skill) { _skills.push_back(std::move(skill)); }
    bool operator==(const Pet&) const = default;

private:
    int _petID = 0;
    int _level = 1;
    Sex _sex = Sex::Male;
    std::string _profitNum = "0";
    bool _hasReward = false;
    std::vector<Skill> _skills;
    // Placed inside the class, so the generated code can reach the private fields.
    STAR_JSON_FIELDS(Pet, _petID, _level, _sex, _profitNum, _hasReward, _skills)
};

// Public fields, declared after the struct.
struct Player {
    // Covers one kind of member after another: integers of several widths, floating point, a big
    // integer, and containers, some of them nested. A field has to be listed in the macro below as
    // well, or it is neither written nor read.
    int totalCount = 0;
    BigInteger _money;
    double _coin = 20000.0;
    float _volume = 0.5f;
    std::uint8_t _small = 0;
    std::int64_t _stamp = 0;
    std::vector<Pet> _pets;
    std::map<std::string, int> _counters;
    std::optional<Skill> _best;
    std::array<int, 3> _slots{};
    std::vector<std::vector<int>> _grid;
    bool operator==(const Player&) const = default;
};
STAR_JSON_FIELDS_NON_INTRUSIVE(Player, totalCount, _money, _coin, _volume, _small, _stamp, _pets, _counters, _best,
                               _slots, _grid)

// A class template record, as a typed server answer is.
template <class T>
struct Response {
    int code = 0;
    std::string message;
    std::optional<T> data;
    STAR_JSON_FIELDS(Response, code, message, data)
};

// Gives each field of Player a value other than its default, so one that is lost on the way cannot
// go unnoticed. 255 is the largest value of its type, and the time stamp does not fit in 32 bits.
Player Filled() {
    Player p;
    p.totalCount = 3;
    p._money = BigInteger::Parse("123456789012345678901234567890");
    p._coin = 1.25;
    p._volume = 0.1f;
    p._small = 255;
    p._stamp = -1700000000000;
    Pet pet(101, Sex::Female, "5000");
    pet.AddSkill({"sing", 2});
    p._pets = {pet, Pet()};
    // Inserted as b, a; the map sorts its keys, so the text has a first.
    p._counters = {{"b", 2}, {"a", 1}};
    p._best = Skill{"dance", 9};
    p._slots = {7, 8, 9};
    p._grid = {{1, 2}, {}};
    return p;
}

} // namespace Fixture

using Fixture::Player;

TEST(JsonFields, WritesFieldsInDeclarationOrder) {
    // The big integer is written as a string to keep its 30 digits, and the float 0.1f as 0.1, not
    // with the extra digits it would show as a double.
    EXPECT_EQ(ToJsonText(Fixture::Filled()),
              R"({"totalCount":3,"_money":"123456789012345678901234567890","_coin":1.25,"_volume":0.1,"_small":255,)"
              R"("_stamp":-1700000000000,"_pets":[{"_petID":101,"_level":1,"_sex":1,"_profitNum":"5000",)"
              R"("_hasReward":false,"_skills":[{"name":"sing","level":2}]},{"_petID":0,"_level":1,"_sex":0,)"
              R"("_profitNum":"0","_hasReward":false,"_skills":[]}],"_counters":{"a":1,"b":2},)"
              R"("_best":{"name":"dance","level":9},"_slots":[7,8,9],"_grid":[[1,2],[]]})");
    // An empty optional becomes null, and a whole double keeps its ".0".
    EXPECT_EQ(ToJsonText(Player()),
              R"({"totalCount":0,"_money":"0","_coin":20000.0,"_volume":0.5,"_small":0,"_stamp":0,"_pets":[],)"
              R"("_counters":{},"_best":null,"_slots":[0,0,0],"_grid":[]})");
    EXPECT_EQ(ToJsonText(Fixture::Skill{"a", 1}, true), "{\n    \"name\": \"a\",\n    \"level\": 1\n}");
}

TEST(JsonFields, RoundTripsThroughBothObjectModels) {
    const Player original = Fixture::Filled();
    Player back;
    std::string error;
    ASSERT_TRUE(FromJsonText(ToJsonText(original), back, &error)) << error;
    EXPECT_EQ(back, original);
    EXPECT_EQ(ToJsonText(back, true), ToJsonText(original, true));

    // This model sorts members by name while Json keeps their order, so reading must find members
    // by name and not by place.
    const nlohmann::json plain = original;
    EXPECT_EQ(plain.get<Player>(), original);
    const Json ordered = original;
    EXPECT_EQ(ordered.get<Player>(), original);
    EXPECT_EQ(Engine::ToJson(original), ordered);
}

TEST(JsonFields, MissingMembersKeepValuesAndUnknownOnesAreIgnored) {
    // Starts from a filled record, so a member wrongly reset to its default would be seen.
    Player p = Fixture::Filled();
    Engine::LogCapture log(true);
    ASSERT_TRUE(FromJsonText(R"({"unknown":{"deep":[1]},"totalCount":42,"_extra":"x"})", p));
    Player expected = Fixture::Filled();
    expected.totalCount = 42;
    EXPECT_EQ(p, expected);
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);

    // A nested record read from a partial object keeps the defaults of the absent members.
    ASSERT_TRUE(FromJsonText(R"({"_pets":[{"_petID":7}],"_best":{"level":4}})", p));
    // A list is rebuilt: the new pet has default values, with nothing left of pet 101, which was
    // there before.
    EXPECT_EQ(p._pets, std::vector<Fixture::Pet>{Fixture::Pet(7, Fixture::Sex::Male, "0")});
    // An optional that already holds a record is updated in place: the level becomes 4 and the
    // name "dance" stays.
    EXPECT_EQ(p._best, (Fixture::Skill{"dance", 4}));
}

TEST(JsonFields, AcceptsEquivalentNumberForms) {
    struct Case {
        const char* json;
        std::function<void(Player&)> expect;
    };
    // A number with no fractional part is accepted for an integer however it is written, so 3.0
    // and 1e15 pass. A short array fills the first slots and leaves the others; surplus elements
    // are ignored.
    const Case cases[] = {
        {R"({"totalCount":3.0})", [](Player& p) { p.totalCount = 3; }},
        {R"({"totalCount":-2147483648})", [](Player& p) { p.totalCount = -2147483648; }},
        {R"({"_coin":7})", [](Player& p) { p._coin = 7; }},
        {R"({"_stamp":1e15})", [](Player& p) { p._stamp = 1000000000000000; }},
        {R"({"_money":42})", [](Player& p) { p._money = 42; }},
        {R"({"_money":""})", [](Player& p) { p._money = 0; }},
        {R"({"_pets":[{"_sex":1}]})", [](Player& p) { p._pets = {Fixture::Pet(0, Fixture::Sex::Female, "0")}; }},
        {R"({"_best":null})", [](Player& p) { p._best.reset(); }},
        {R"({"_slots":[4]})", [](Player& p) { p._slots[0] = 4; }},
        {R"({"_slots":[4,5,6,7,8]})", [](Player& p) { p._slots = {4, 5, 6}; }},
    };
    for (const auto& c : cases) {
        Engine::LogCapture log(true);
        Player p;
        // Non-default starting values, so that reading "" as zero or null as empty makes a visible
        // change.
        p._money = 5;
        p._best = Fixture::Skill{"x", 2};
        Player expected = p;
        c.expect(expected);
        ASSERT_TRUE(FromJsonText(c.json, p)) << c.json;
        EXPECT_EQ(p, expected) << c.json << " read as " << ToJsonText(p);
        EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u) << c.json;
    }
}

TEST(JsonFields, WrongTypedMembersKeepTheirDefaultAndAreNamed) {
    struct Case {
        const char* json;
        const char* path; // named in the warning
        std::function<void(Player&)> expect;
    };
    const auto unchanged = [](Player&) {};
    // The numbers sit just outside their types: 4294967296 is 2 to the 32nd and would wrap to 0 in
    // an int, 256 would do so in a byte, and 9223372036854775808 is one above the largest 64-bit
    // signed value. In a container, a bad element keeps its place with a default value: [1,"x",3]
    // reads as 1, 0, 3.
    const Case cases[] = {
        {R"({"totalCount":"3"})", "totalCount", unchanged},
        {R"({"totalCount":1.5})", "totalCount", unchanged},
        {R"({"totalCount":4294967296})", "totalCount", unchanged},
        {R"({"totalCount":null})", "totalCount", unchanged},
        {R"({"_small":256})", "_small", unchanged},
        {R"({"_small":-1})", "_small", unchanged},
        {R"({"_stamp":9223372036854775808})", "_stamp", unchanged},
        {R"({"_volume":1e300})", "_volume", unchanged},
        {R"({"_coin":"1.5"})", "_coin", unchanged},
        {R"({"_money":"12x"})", "_money", unchanged},
        {R"({"_money":1.5})", "_money", unchanged},
        {R"({"_money":[1]})", "_money", unchanged},
        {R"({"_pets":{}})", "_pets", unchanged},
        {R"({"_best":5})", "_best", unchanged},
        {R"({"_slots":"abc"})", "_slots", unchanged},
        {R"({"_pets":[{"_level":"x","_petID":3}]})", "_pets[0]._level",
         [](Player& p) { p._pets = {Fixture::Pet(3, Fixture::Sex::Male, "0")}; }},
        {R"({"_pets":[{"_petID":2},7]})", "_pets[1]",
         [](Player& p) { p._pets = {Fixture::Pet(2, Fixture::Sex::Male, "0"), Fixture::Pet()}; }},
        {R"({"_pets":[{"_skills":[{"name":false}]}]})", "_pets[0]._skills[0].name",
         [](Player& p) {
             // The skill with the bad name is still added, holding its defaults.
             Fixture::Pet pet;
             pet.AddSkill({});
             p._pets = {pet};
         }},
        {R"({"_counters":{"a":true,"b":2}})", "_counters.a", [](Player& p) { p._counters = {{"a", 0}, {"b", 2}}; }},
        {R"({"_slots":[1,"x",3]})", "_slots[1]", [](Player& p) { p._slots = {1, 0, 3}; }},
        {R"({"_grid":[[1],["y",2]]})", "_grid[1][0]", [](Player& p) { p._grid = {{1}, {0, 2}}; }},
    };
    for (const auto& c : cases) {
        Engine::LogCapture log(true);
        Player p;
        p._money = 5;
        Player expected = p;
        c.expect(expected);
        // Reading still succeeds; a bad member costs itself and not the record.
        ASSERT_TRUE(FromJsonText(c.json, p)) << c.json;
        EXPECT_EQ(p, expected) << c.json << " read as " << ToJsonText(p);
        const auto warnings = log.Lines(Engine::LogType::Warning);
        ASSERT_EQ(warnings.size(), 1u) << c.json;
        // The space after the path stops a longer path from matching: a warning about "_pets[1]"
        // would not pass for "_pets".
        EXPECT_NE(warnings[0].find(std::string("member ") + c.path + " "), std::string::npos) << warnings[0];
    }
}

TEST(JsonFields, RecordFromNonObjectFailsAndLeavesTheRecord) {
    // The first four are valid JSON but not objects; the last two do not parse. Both kinds have to
    // fail before a field is touched.
    const char* texts[] = {"[1,2]", "7", "\"text\"", "null", "{bad json", ""};
    for (const char* text : texts) {
        Player p = Fixture::Filled();
        std::string error;
        EXPECT_FALSE(FromJsonText(text, p, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(p, Fixture::Filled()) << text;
    }
    // The library's own interface has no error argument, so the same failure arrives as an
    // exception.
    EXPECT_THROW(nlohmann::json::parse("[1]").get<Player>(), std::invalid_argument);
}

TEST(JsonFields, ClassTemplateRecordsReadEachInstantiation) {
    Fixture::Response<Fixture::Skill> skill;
    ASSERT_TRUE(FromJsonText(R"({"code":0,"message":"ok","data":{"name":"sing","level":2}})", skill));
    EXPECT_EQ(skill.message, "ok");
    EXPECT_EQ(skill.data, (Fixture::Skill{"sing", 2}));

    Fixture::Response<BigInteger> money;
    ASSERT_TRUE(FromJsonText(R"({"code":20101,"message":"no","data":null})", money));
    EXPECT_EQ(money.code, 20101);
    EXPECT_FALSE(money.data);
    // 10 to the 20th is beyond 64 bits, so the digits survive just because the template uses the
    // big integer's string form.
    money.data = BigInteger::Pow(10, 20);
    EXPECT_EQ(ToJsonText(money), R"({"code":20101,"message":"no","data":"100000000000000000000"})");
}
