// The game's own layout components read their members one by one, as the engine's do: a member
// of the wrong kind is logged with the layout, node and component, and the others still apply.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/star/PageStage.h"
#include "game/roster/main/ChangeBGToggle.h"
#include "game/roster/main/ImgRound.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"

namespace {

using Engine::LogType;

// Each case builds a small layout with one component under Row/element, then checks both sides of
// the rule: the warnings that the bad members cause and the values that the component ends up
// with.
TEST(GameLayoutMembers, EachBadMemberIsLoggedAndTheOthersApply) {
    struct Case {
        const char* what;
        const char* component; // the component's JSON
        // Fragments of the expected warnings, one for each bad member. Their number matters too,
        // since it is compared with the count of all warnings.
        std::vector<std::string> logged;
        // Checks the component after loading, for both the good members and the defaults left by
        // the bad ones.
        std::function<void(Engine::Node&)> applied;
    };
    // In the first two cases one member is bad: IsNativeSize must still be true after the bad
    // OnSprite, and segements keeps 36 when it is given a word.
    const Case cases[] = {
        {"a toggle's sprite that is a number",
         R"({"type": "Star.ChangeBGToggle", "OnSprite": 7, "IsNativeSize": true})",
         {R"(Layout Test/Game: Star.ChangeBGToggle on Row/element: "OnSprite" is 7, not a texture path)"},
         [](Engine::Node& node) { EXPECT_TRUE(node.GetComponent<Star::ChangeBGToggle>()->IsNativeSize); }},
        {"a disc's segments that are a word", R"({"type": "Star.ImgRound", "segements": "many"})",
         {R"(Star.ImgRound on Row/element: "segements" is "many", not a whole number)"},
         [](Engine::Node& node) { EXPECT_EQ(node.GetComponent<Star::ImgRound>()->segements, 36); }},
        {"a stage's page that is a number and a new player's bad levels and red packet",
         R"({"type": "Star.App.PageStage", "pages": ["Train/UITrain", 3, "Invest/UIInvest"],
             "player": {"levels": "ten", "redPackets": [2, "three"], "money": "12000"}})",
         {R"(Star.App.PageStage on Row/element: "pages[1]" is 3, not a text)",
          R"(Star.App.PageStage on Row/element: "player.levels" is "ten", not a whole number)",
          R"(Star.App.PageStage on Row/element: "player.redPackets[1]" is "three", not a whole number)"},
         [](Engine::Node& node) {
             const auto* stage = node.GetComponent<Star::App::PageStage>();
             // The bad entry is dropped and the list closes up: three entries with a number at
             // index 1 leave two pages. The warning names the index in the JSON, not in the
             // result.
             EXPECT_EQ(stage->Pages(), (std::vector<std::string>{"Train/UITrain", "Invest/UIInvest"}));
             ASSERT_TRUE(stage->Player());
             // A bad member inside player costs only itself: levels stays 0, redPackets keeps its
             // 2, and the money is still read.
             EXPECT_EQ(stage->Player()->levels, 0);
             EXPECT_EQ(stage->Player()->redPackets, std::vector<int>{2});
             EXPECT_EQ(stage->Player()->money.ToString(), "12000");
         }},
        {"a new player's money that is no amount and a list that is a text",
         R"({"type": "Star.App.PageStage", "pages": "Train/UITrain", "player": {"money": "lots", "levels": 4}})",
         {R"("pages" is "Train/UITrain", not a list of texts)", R"("player.money" is "lots", not a whole amount as text)"},
         [](Engine::Node& node) {
             const auto* stage = node.GetComponent<Star::App::PageStage>();
             // A text is not taken as a list of one page; the whole member is refused and the list
             // stays empty.
             EXPECT_TRUE(stage->Pages().empty());
             ASSERT_TRUE(stage->Player());
             EXPECT_EQ(stage->Player()->levels, 4);
             // Money that cannot be read stays at zero, while levels beside it is still applied.
             EXPECT_EQ(stage->Player()->money.ToString(), "0");
         }},
        {"a new player that is no object", R"({"type": "Star.App.PageStage", "pages": ["Train/UITrain"], "player": 8})",
         {R"("player" is 8, not an object)"},
         [](Engine::Node& node) {
             const auto* stage = node.GetComponent<Star::App::PageStage>();
             EXPECT_EQ(stage->Pages().size(), 1u);
             // With no object to read there is no player at all, unlike the cases above, where a
             // player with defaults exists. The pages are not affected.
             EXPECT_FALSE(stage->Player());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh runtime and log capture for each case, so warnings of one case cannot be counted
        // in the next.
        Engine::FakeTimeRuntime runtime;
        Engine::LogCapture log(true);
        const std::string text = std::string(R"({"name": "Row", "children": [{"name": "element", "components": [)") + c.component + "]}]}";
        auto doc = std::make_shared<const Engine::Json>(Engine::Json::parse(text));
        // The row is the root of the document that doc owns, so both arguments refer to the same
        // JSON.
        Engine::Node* row = Engine::Layouts::Instantiate(doc, *doc, nullptr, "Test/Game");
        ASSERT_NE(row, nullptr);
        for (const auto& line : c.logged) EXPECT_TRUE(log.ContainsFragment(LogType::Warning, line)) << line;
        // The fragments prove that the expected warnings came; the equal count proves that no
        // others did.
        EXPECT_EQ(log.Count(LogType::Warning), c.logged.size());
        EXPECT_EQ(log.Count(LogType::Error), 0u);
        c.applied(*row->Find("element"));
    }
}

} // namespace
