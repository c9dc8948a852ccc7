/*
 * Does the part of table loading that needs no row type: it checks the JSON's shape, reads the
 * authoring members and builds rows through the function the typed table passes in. Companions are
 * read through the same CfgManager::LoadTable as main tables.
 */
#include "framework/cfg/CfgTable.h"

#include "framework/cfg/CfgManager.h"
#include "framework/core/ODebug.h"
#include "platform/json/Json.h"

namespace OFramework::Cfg::detail {

// A table without `_entryList` has no rows.
bool ReadTableAsset(EERowDataCollection& table, const Json& data, std::string& error, MakeRow makeRow,
                    std::vector<std::shared_ptr<EERowData>>& rows) {
    if (!data.is_object()) {
        error = std::string("the asset is ") + data.type_name() + ", not a table object";
        return false;
    }
    using Engine::JsonFields::Path;
    using Engine::JsonFields::ReadMember;
    const Path root{nullptr, table.CfgName()};
    auto list = data.find("_entryList");
    // Both shape checks come before any write, so a refused asset leaves the table and `rows` as
    // they were.
    if (list != data.end() && !list->is_array()) {
        error = std::string("its _entryList is ") + list->type_name() + ", not a list of rows";
        return false;
    }
    ReadMember(data, "ExcelFileName", table.ExcelFileName, &root);
    ReadMember(data, "ExcelSheetName", table.ExcelSheetName, &root);
    ReadMember(data, "KeyFieldName", table.KeyFieldName, &root);
    rows.clear();
    if (list == data.end()) return true;
    const Path entries{&root, "_entryList"};
    rows.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& element = (*list)[i];
        if (!element.is_object()) {
            ODebug::LogWarning("Table {0}: row {1} is {2}, not an object; its slot stays empty", table.CfgName(), i,
                               element.type_name());
            // Companion rows are matched by index, so the slot must remain: dropping row 1 would
            // pair main row 2 with companion row 1.
            rows.push_back(nullptr);
            continue;
        }
        // Links to parent paths on this stack, so it is valid only during the call.
        const Path at{&entries, {}, i};
        rows.push_back(makeRow(element, &at));
    }
    return true;
}

bool LoadCompanion(const std::string& tableName, SystemLanguage language, LocalizationCfgBase& companion) {
    std::string localName = tableName + "_" + LanguageName(language);
    if (CfgManager::Require().LoadTable(localName, companion) == CfgManager::LoadResult::Loaded) return true;
    // On false SetLanguage returns early, and the rows keep the local values they had.
    ODebug::LogWarning("Load LocalCfg Asset Error " + localName);
    return false;
}

void ThrowDuplicateKey(const std::string& tableName, int key) {
    throw std::runtime_error(Engine::Format("Table {0} has two rows with the key {1}", tableName, key));
}

} // namespace OFramework::Cfg::detail
