/*
 * Checks how a table is loaded through Ossel::GetCfg and how a language's font and materials are
 * chosen, using asset files written into the fixture's folder. A request reads the table's JSON
 * into rows, indexes them by key, applies the current language's companion table and caches the
 * result. Bad input shows up as log lines plus a null table, a null row or a default value. The
 * test table reports loads and languages through a shared trace, so each test clears it in SetUp.
 * Assets must be in place before the request that reads them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/cfg/CfgManager.h"
#include "framework/cfg/CfgTable.h"
#include "framework/cfg/LanguageFont.h"
#include "framework/core/Ossel.h"
#include "platform/json/Json.h"
#include "platform/scene/Node.h"
#include "platform/ui/RichText.h"
#include "tests/framework/res/FrameworkFixture.h"

using namespace OFramework;
using namespace OFramework::Cfg;
using Engine::LogType;

namespace {

// A small table of the generated kind, counting its loads and the languages it is given.
class ItemCfgLocalBaseEntry : public EERowData {};
class ItemCfgLocalBase : public LocalTable<ItemCfgLocalBaseEntry> {};

class ItemCfgEntry : public EERowData {
public:
    int Id() const { return _id; }
    const std::string& Name() const { return _name; }
    // GetEntryByKey finds a row through this value, so two rows with the same _id make the whole
    // table fail to load.
    int GetKeyProtertyValue() const override { return _id; }
    // Only the number of calls is kept, so a test can tell a row that met its companion (1) from
    // one that had none (0).
    void ChangeLocalProperties(const ItemCfgLocalBaseEntry&) { ++localised; }
    // The path is handed on with each member so that a type mismatch can be reported with its full
    // place, such as ItemCfg._entryList[0]._name.
    static void ReadFields(const Json& data, ItemCfgEntry& row, const Engine::JsonFields::Path* at) {
        Engine::JsonFields::ReadMember(data, "_id", row._id, at);
        Engine::JsonFields::ReadMember(data, "_name", row._name, at);
    }
    int localised = 0;

private:
    int _id = 0;
    std::string _name;
};

// Kept outside the table because the framework makes the tables itself, and the counts must
// outlive any one of them.
struct Trace {
    int loads = 0;
    std::vector<SystemLanguage> languages;
};
Trace trace;

class ItemCfg : public CfgTable<ItemCfgEntry, ItemCfgLocalBase> {
public:
    // The short name picks the asset (ItemCfg.json, ItemCfg_English.json) and the cache entry; the
    // full name appears in the message for a missing asset.
    static constexpr std::string_view kClassName = "ItemCfg";
    static constexpr std::string_view kFullName = "Tests.Cfg.ItemCfg";
    // Counts first and then runs the base step, so a load is recorded even if the base step fails.
    void OnCfgLoad() override {
        ++trace.loads;
        CfgTable::OnCfgLoad();
    }
    void SetLanguage(SystemLanguage language) override {
        trace.languages.push_back(language);
        CfgTable::SetLanguage(language);
    }
};

// Wraps the given rows in the header fields of a table asset. An empty string gives an empty
// _entryList, which is still a valid table.
std::string Table(const std::string& rows) {
    return R"({"ExcelFileName": "Item.xlsx", "ExcelSheetName": "Item", "KeyFieldName": "Id", "_entryList": [)" + rows + "]}";
}

class CfgManagerTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    void SetUp() override {
        trace = {};
        // The companion has three rows without content, enough for the largest table used here;
        // the tests only count that rows are matched, not what they receive.
        Write("resources/Ossel/Cfgs/ItemCfg_English.json", Table("{}, {}, {}"));
    }
    // Writes the table before the managers start, then starts the resource manager along with the
    // table manager that loads through it.
    void StartWith(const std::string& rows) {
        Write("resources/Ossel/Cfgs/ItemCfg.json", Table(rows));
        Start({"OFramework.Res.AAResManager", "OFramework.Cfg.CfgManager"});
    }
};

} // namespace

TEST_F(CfgManagerTest, ATableLoadsOnceIsCachedAndLoadsAgainAfterClearAll) {
    // The keys are deliberately out of order, so an index lookup and a key lookup give different
    // rows.
    StartWith(R"({"_id": 3, "_name": "c"}, {"_id": 1, "_name": "a"}, {"_id": 2, "_name": "b"})");
    auto first = Ossel::GetCfg<ItemCfg>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Ossel::GetCfg<ItemCfg>(), first);
    EXPECT_EQ(trace.loads, 1);
    EXPECT_EQ(first->ExcelSheetName, "Item");
    EXPECT_EQ(trace.languages, std::vector<SystemLanguage>{SystemLanguage::English});
    EXPECT_EQ(first->GetEntryByIndex(0)->localised, 1); // each row met its companion row

    Ossel::ClearAll();
    auto second = Ossel::GetCfg<ItemCfg>();
    // The first table is still in use here, so a different pointer really means a newly built
    // table.
    EXPECT_NE(second, first);
    EXPECT_EQ(trace.loads, 2);
    EXPECT_EQ(first->GetEntryByKey(1)->Name(), "a"); // an old table stays usable
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(CfgManagerTest, RowsAreFoundByKeyOrBySpreadsheetIndex) {
    StartWith(R"({"_id": 3, "_name": "c"}, {"_id": 1, "_name": "a"}, {"_id": 2, "_name": "b"})");
    auto table = Ossel::GetCfg<ItemCfg>();
    EXPECT_EQ(table->GetEntryCount(), 3);
    EXPECT_EQ(table->GetEntryByIndex(0)->Id(), 3);
    EXPECT_EQ(table->GetEntryByKey(2)->Name(), "b");
    EXPECT_EQ(table->GetEntryByKey(4), nullptr);
    // Rows 0 to 2 exist, so index 3 is the first one past the end. A bad index throws, whereas an
    // unknown key merely answers null.
    EXPECT_THROW(table->GetEntryByIndex(table->GetEntryCount()), std::out_of_range);
    EXPECT_THROW(table->GetEntryByIndex(-1), std::out_of_range);
}

TEST_F(CfgManagerTest, BadTablesAreLoggedAndYieldNoTable) {
    struct Case {
        const char* what;
        std::string asset; // empty: no asset at all
        std::string logged;
    } cases[] = {
        {"missing", "", "No Language Cfg Asset of Tests.Cfg.ItemCfg"},
        {"duplicate keys", Table(R"({"_id": 7}, {"_id": 8}, {"_id": 7})"), "Table ItemCfg has two rows with the key 7"},
        {"not a table", "[1, 2]", "Table asset Ossel/Cfgs/ItemCfg is not readable"},
        {"rows not a list", R"({"_entryList": 5})", "its _entryList is number"},
    };
    // Started without StartWith, because each case below puts its own asset in place, or none.
    Start({"OFramework.Res.AAResManager", "OFramework.Cfg.CfgManager"});
    for (auto& c : cases) {
        Engine::AssetDatabase::Current().SetRoot(AssetRoot()); // forget what was read before
        // Removes what the previous case left behind; for the first case there is no file and the
        // call simply returns false.
        std::filesystem::remove(AssetRoot() / "resources/Ossel/Cfgs/ItemCfg.json");
        if (!c.asset.empty()) Write("resources/Ossel/Cfgs/ItemCfg.json", c.asset);
        // Without this, an error from an earlier case could satisfy the check below.
        log.Clear();
        EXPECT_EQ(Ossel::GetCfg<ItemCfg>(), nullptr) << c.what;
        EXPECT_TRUE(log.ContainsFragment(LogType::Error, c.logged)) << c.what;
        // A failed load must leave nothing in the cache, or the retry after the loop would get the
        // failure back.
        EXPECT_FALSE(Ossel::CfgMgr()->IsCached("ItemCfg")) << c.what;
    }
    // The next request tries again.
    Engine::AssetDatabase::Current().SetRoot(AssetRoot());
    Write("resources/Ossel/Cfgs/ItemCfg.json", Table(R"({"_id": 1})"));
    EXPECT_NE(Ossel::GetCfg<ItemCfg>(), nullptr);
}

TEST_F(CfgManagerTest, BadRowsKeepTheirDefaultsWithAWarningNamingTheField) {
    // Row 0 has a number for its name, row 1 is no object at all and row 2 is sound but has no
    // name.
    StartWith(R"({"_id": 1, "_name": 5}, "row", {"_id": 2})");
    auto table = Ossel::GetCfg<ItemCfg>();
    ASSERT_NE(table, nullptr);
    // The unreadable row still takes up its place as null, so the rows behind it keep their
    // spreadsheet index. Callers that walk by index must expect null.
    EXPECT_EQ(table->GetEntryCount(), 3);
    EXPECT_EQ(table->GetEntryByIndex(0)->Name(), "");
    EXPECT_EQ(table->GetEntryByIndex(1), nullptr);
    // Key 2 lies behind the null row, which shows that building the key index passes over it.
    EXPECT_NE(table->GetEntryByKey(2), nullptr);
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "ItemCfg._entryList[0]._name has the wrong type"));
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "Table ItemCfg: row 1 is string"));
}

TEST_F(CfgManagerTest, AnEmptyTableAnswersEveryKeyWithNull) {
    StartWith("");
    auto table = Ossel::GetCfg<ItemCfg>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetEntryCount(), 0);
    EXPECT_EQ(table->GetEntryByKey(0), nullptr);
}

TEST_F(CfgManagerTest, AMissingCompanionIsAWarningAndTheTableStaysUsable) {
    // SetUp wrote the companion, so it has to go before the table is requested.
    std::filesystem::remove(AssetRoot() / "resources/Ossel/Cfgs/ItemCfg_English.json");
    StartWith(R"({"_id": 1, "_name": "a"})");
    auto table = Ossel::GetCfg<ItemCfg>();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Load LocalCfg Asset Error ItemCfg_English"));
    EXPECT_EQ(table->GetEntryByKey(1)->localised, 0);
}

TEST_F(CfgManagerTest, ALanguageChangeReachesEveryCachedTable) {
    StartWith(R"({"_id": 1, "_name": "a"})");
    EXPECT_EQ(Ossel::Language().Value(), SystemLanguage::English);
    auto table = Ossel::GetCfg<ItemCfg>();
    // There is no second GetCfg here: the change itself must reach the table already cached. No
    // Chinese companion exists, hence the warning, and the language is still passed on.
    Ossel::Language().SetValue(SystemLanguage::Chinese);
    EXPECT_EQ(trace.languages, (std::vector<SystemLanguage>{SystemLanguage::English, SystemLanguage::Chinese}));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Load LocalCfg Asset Error ItemCfg_Chinese"));
}

// ---- Per-language fonts --------------------------------------------------------------------

class LanguageFontTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    // English gets one font, a material with the suffix "Outline", a bare material as fallback and
    // a text file that must not be taken for a material. Other languages have no folder.
    void SetUp() override {
        Write("resources/Ossel/Fonts/English/WenQuanYi.ttf", "font");
        Write("resources/Ossel/Fonts/English/WenQuanYi - Outline.mat.json", R"({"outline": 0.2})");
        Write("resources/Ossel/Fonts/English/WenQuanYi.mat.json", "{}");
        Write("resources/Ossel/Fonts/English/readme.txt", "not a material");
        Start({"OFramework.Res.AAResManager", "OFramework.Cfg.CfgManager"});
    }
};

TEST_F(LanguageFontTest, MaterialsAreFoundByTheirSuffixWithTheBareOneAsFallback) {
    // This has to come first: with no font loaded yet there is nothing to fall back on, so the
    // answer is null. After English has loaded, the same call below returns the English font.
    EXPECT_EQ(LanguageFont::GetLanguageFont(SystemLanguage::Japanese), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "No Such Language Font"));

    log.Clear();
    auto font = LanguageFont::GetLanguageFont(SystemLanguage::English);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Path(), "Ossel/Fonts/English/WenQuanYi");
    EXPECT_EQ(LanguageFont::GetLanguageMaterial("Outline")->Name(), "WenQuanYi - Outline");
    // No material ends in "Glow", so the one without a suffix is returned.
    EXPECT_EQ(LanguageFont::GetLanguageMaterial("Glow")->Name(), "WenQuanYi");

    // A language without fonts keeps the font there is.
    EXPECT_EQ(LanguageFont::GetLanguageFont(SystemLanguage::Japanese), font);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(LanguageFontTest, ATextTakesTheLanguagesFontAndItsMaterialWhenItAwakes) {
    auto* node = Engine::Node::Create("title_txtpro");
    // Kept inactive while it is put together, so that fontMaterial is already set when the
    // component awakes on activation.
    node->SetActive(false);
    auto* text = node->AddComponent<Engine::RichText>();
    auto* swap = node->AddComponent<LanguageFont>();
    // Names a material of another font. Only the part after " - " counts, so "Outline" leads to
    // "WenQuanYi - Outline" in the language's own font.
    swap->fontMaterial = "MicroHei - Outline";
    node->SetActive(true);
    EXPECT_EQ(text->font, "Ossel/Fonts/English/WenQuanYi");
    EXPECT_EQ(swap->FontMaterialName(), "Outline");
    ASSERT_NE(swap->AppliedMaterial(), nullptr);
    EXPECT_EQ(swap->AppliedMaterial()->Name(), "WenQuanYi - Outline");
}
