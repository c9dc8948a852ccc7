#pragma once
// The class family of the configuration tables. A table is a data asset (JSON under
// "Ossel/Cfgs/<Table>") that holds its authoring facts and `_entryList`, the rows in spreadsheet
// order with their stored field names. Every table is keyed by an integer column.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "framework/cfg/SystemLanguage.h"

namespace Engine::JsonFields {
struct Path;
}

namespace OFramework::Cfg {

using Json = nlohmann::ordered_json;

// Base of every table asset.
class CfgResObj {
public:
    virtual ~CfgResObj() = default;
    // Called once after the asset is read.
    virtual void OnCfgLoad() {}
    // Fills the table from its asset's JSON; false, with the reason, when the JSON is no table.
    virtual bool ReadAsset(const Json& data, std::string& error) = 0;

    // The asset name the table was loaded by ("TaskCfg", "TaskCfg_English").
    const std::string& CfgName() const { return cfgName_; }
    void SetCfgName(std::string name) { cfgName_ = std::move(name); }

private:
    std::string cfgName_;
};

// Base of a row. A row class with stored fields declares its own ReadFields, defined beside its
// table, which reads them with Engine::JsonFields::ReadMember; rows without fields (the
// companions') read nothing.
class EERowData {
public:
    virtual ~EERowData() = default;
    virtual void OnEntryLoad() {}
    // The value of the row's key column (0 for rows without one).
    virtual int GetKeyProtertyValue() const { return 0; }

    static void ReadFields(const Json&, EERowData&, const Engine::JsonFields::Path*) {}
};

class EERowDataCollection : public CfgResObj {
public:
    // The source spreadsheet, its sheet and the key column: authoring information.
    std::string ExcelFileName;
    std::string ExcelSheetName;
    std::string KeyFieldName;

    virtual void AddEntry(std::shared_ptr<EERowData> row) = 0;
    virtual int GetEntryCount() const = 0;
};

// A main table.
class CfgBase : public EERowDataCollection {
public:
    virtual void SetLanguage(SystemLanguage language) = 0;
};

// The per-language companion of a main table, matched to it row by row.
class LocalizationCfgBase : public EERowDataCollection {};

} // namespace OFramework::Cfg
