#pragma once
// The generic tables the game's table classes derive from:
//   class TaskCfg : public CfgTable<TaskCfgEntry, TaskCfgLocalBase> { kClassName, kFullName };
// The row class reads its own stored fields (EERowData::ReadFields).
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/cfg/CfgBase.h"

namespace OFramework::Cfg {

namespace detail {
using MakeRow = std::shared_ptr<EERowData> (*)(const Json& row, const Engine::JsonFields::Path* at);
// Reads a table asset: the authoring members into `table`, then one row per `_entryList` entry
// (null for an entry that is no object, logged). False, with the reason, for JSON that is no table.
bool ReadTableAsset(EERowDataCollection& table, const Json& data, std::string& error, MakeRow makeRow,
                    std::vector<std::shared_ptr<EERowData>>& rows);
// Reads the companion "<table>_<language>"; false (with the warning) when it cannot be had.
bool LoadCompanion(const std::string& tableName, SystemLanguage language, LocalizationCfgBase& companion);
[[noreturn]] void ThrowDuplicateKey(const std::string& tableName, int key);
} // namespace detail

// The rows of a table in spreadsheet order.
template <class Base, class Entry>
class RowTable : public Base {
public:
    using EntryType = Entry;

    // Appends the row; a row of another class takes an empty slot.
    void AddEntry(std::shared_ptr<EERowData> row) override { _entryList.push_back(std::dynamic_pointer_cast<Entry>(row)); }
    int GetEntryCount() const override { return static_cast<int>(_entryList.size()); }
    // The row at `index` in spreadsheet order (null for an empty slot); out of range throws.
    Entry* GetEntryByIndex(int index) const {
        if (index < 0 || index >= GetEntryCount())
            throw std::out_of_range("Table " + this->CfgName() + " has no row at index " + std::to_string(index));
        return _entryList[static_cast<size_t>(index)].get();
    }
    const std::vector<std::shared_ptr<Entry>>& EntryList() const { return _entryList; }

    bool ReadAsset(const Json& data, std::string& error) override {
        std::vector<std::shared_ptr<EERowData>> rows;
        if (!detail::ReadTableAsset(*this, data, error, &MakeRow, rows)) return false;
        _entryList.clear();
        for (auto& row : rows) AddEntry(std::move(row));
        return true;
    }

protected:
    std::vector<std::shared_ptr<Entry>> _entryList;

private:
    static std::shared_ptr<EERowData> MakeRow(const Json& data, const Engine::JsonFields::Path* at) {
        auto row = std::make_shared<Entry>();
        Entry::ReadFields(data, *row, at);
        return row;
    }
};

// A per-language companion table.
template <class Entry>
class LocalTable : public RowTable<LocalizationCfgBase, Entry> {
public:
    void OnCfgLoad() override {
        for (auto& row : this->_entryList)
            if (row) row->OnEntryLoad();
    }
};

// A main table, keyed by its integer column; `LocalBase` is its companion table class.
template <class Entry, class LocalBase>
class CfgTable : public RowTable<CfgBase, Entry> {
public:
    // The row with that key, or null.
    Entry* GetEntryByKey(int key) const { return EntryByKey(key).get(); }
    // The same row, shared: it outlives a ClearAll of the table's cache.
    std::shared_ptr<Entry> EntryByKey(int key) const {
        auto it = _entryDic.find(key);
        return it == _entryDic.end() ? nullptr : it->second;
    }
    // Indexes the rows by key; two rows with one key throw std::runtime_error naming the key.
    void OnCfgLoad() override {
        _entryDic.clear();
        if (this->_entryList.empty()) return;
        _entryDic.reserve(this->_entryList.size());
        for (auto& row : this->_entryList)
            if (row && !_entryDic.emplace(row->GetKeyProtertyValue(), row).second)
                detail::ThrowDuplicateKey(this->CfgName(), row->GetKeyProtertyValue());
        for (auto& row : this->_entryList)
            if (row) row->OnEntryLoad();
    }
    // Loads the companion "<Table>_<Language>" and hands each row its companion row.
    void SetLanguage(SystemLanguage language) override {
        LocalBase companion;
        if (!detail::LoadCompanion(this->CfgName(), language, companion)) return;
        companion.OnCfgLoad();
        const auto& local = companion.EntryList();
        for (size_t i = 0; i < this->_entryList.size() && i < local.size(); ++i)
            if (this->_entryList[i] && local[i]) this->_entryList[i]->ChangeLocalProperties(*local[i]);
    }

protected:
    std::unordered_map<int, std::shared_ptr<Entry>> _entryDic;
};

} // namespace OFramework::Cfg
