/*
 * Checks that JSON text survives parsing and printing, and that bad or too deeply nested text is
 * refused. ParseJson gives a value that tests as false on failure and can write the reason to an
 * optional string; ToJsonText prints compactly, or indented when its second argument is true.
 */
#include <gtest/gtest.h>

#include "platform/json/Json.h"

using Engine::Json;
using Engine::ParseJson;
using Engine::ToJsonText;

TEST(Json, ParsesAndPrintsInInsertionOrder) {
    const auto json = ParseJson(R"({"zeta":1,"alpha":[1,2,{"b":true,"a":null}],"名字":"艺人"})");
    ASSERT_TRUE(json);
    EXPECT_EQ(ToJsonText(*json), R"({"zeta":1,"alpha":[1,2,{"b":true,"a":null}],"名字":"艺人"})");
    EXPECT_EQ(ToJsonText(*json, true),
              "{\n"
              "    \"zeta\": 1,\n"
              "    \"alpha\": [\n"
              "        1,\n"
              "        2,\n"
              "        {\n"
              "            \"b\": true,\n"
              "            \"a\": null\n"
              "        }\n"
              "    ],\n"
              "    \"名字\": \"艺人\"\n"
              "}");
    Json built;
    built["b"] = 1;
    built["a"] = std::vector<int>{1, 2};
    EXPECT_EQ(ToJsonText(built), R"({"b":1,"a":[1,2]})");
}

TEST(Json, BadTextGivesAReasonAndNoValue) {
    // The rows include empty text, trailing commas, a cut-off escape, a lone invalid byte, a
    // comment and text left over after a complete value.
    const char* bad[] = {"", "   ", "{", "[1,]", R"({"a":})", "nul", "1 2", R"("\u12")", "\xff", R"({"a":1,})",
                         "// comment\n1", "[1]]", R"({'a':1})"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(ParseJson(text, &error)) << text;
        EXPECT_NE(error.find("parse error"), std::string::npos) << text << ": " << error;
        EXPECT_FALSE(ParseJson(text)) << "works without an error slot too";
    }
}

TEST(Json, RefusesDeepNestingButNotBracketsInStrings) {
    const int limit = Engine::kMaxJsonDepth;
    std::string error;
    // One level past the limit must fail, while exactly the limit parses below, so the bound is
    // inclusive.
    EXPECT_FALSE(ParseJson(std::string(limit + 1, '[') + std::string(limit + 1, ']'), &error));
    EXPECT_NE(error.find("deeper than"), std::string::npos) << error;
    EXPECT_FALSE(ParseJson(std::string(100000, '{'), &error)) << "an unclosed run stops the scan early";

    EXPECT_TRUE(ParseJson(std::string(limit, '[') + std::string(limit, ']')));
    // Brackets inside a string add no depth. The escaped quote must not end the string: 2000
    // brackets, one quote and one brace make 2002 characters.
    const std::string bracketsInString = "[\"" + std::string(2000, '[') + "\\\"{\"]";
    const auto parsed = ParseJson(bracketsInString, &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ((*parsed)[0].get<std::string>().size(), 2002u);
}

TEST(Json, PrintsBadUtf8WithReplacementCharacters) {
    const Json json = std::string("ok\xff\xfe") + "!";
    EXPECT_EQ(ToJsonText(json), "\"ok\xEF\xBF\xBD\xEF\xBF\xBD!\"");
}
