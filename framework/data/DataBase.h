#pragma once
// A saved record: one file in the private data folder holding the record's fields as JSON,
// normally AES-encrypted and Base64-encoded (DataSettings). Load once, change, Save after each
// change. Records derive from DataRecord<T> and name their fields for the field serialiser:
//
//     class TaskData : public DataRecord<TaskData> {
//     public:
//         static constexpr std::string_view kClassName = "TaskData";
//         std::vector<int> claimed;
//         STAR_JSON_FIELDS(TaskData, claimed)
//     };
#include <memory>
#include <string>

#include "framework/data/DataSettings.h"
#include "platform/json/Json.h"
#include "platform/runtime/Task.h"

namespace OFramework::Data {

class DataBase {
public:
    virtual ~DataBase() = default;

    // The record class's name without namespace.
    virtual std::string ClassName() const = 0;
    // The record's file name; the class name unless a record says otherwise.
    virtual std::string DataPath() const { return ClassName(); }
    std::string DirectoryPath() const;
    std::string FilePath() const;

    // Runs after every load; records fix up derived state here and may Save.
    virtual void OnLoad() {}

    // Fills the record from its file, once the pending background saves are written. A missing
    // file starts the record from its defaults; an unreadable one is logged, kept aside, and the
    // defaults stay. A file with members that cannot be read is kept aside too; those members
    // keep their defaults and the others are read.
    void LoadData();
    // Writes the whole record, crash-safe; throws std::runtime_error when the write fails.
    // While a SaveBatch of the record is open it only notes that the record wants saving.
    void Save();
    // The same on the background writer; the task fails with the write's error.
    Engine::Task<void> SaveAsync();
    // The file content for the current state.
    std::string CreateSaveString() const;

    // The settings asset, loaded once per engine. Null when the asset is missing.
    static std::shared_ptr<DataSettings> Settings();

protected:
    virtual Engine::Json WriteFields() const = 0;
    // False, with the reason, when the JSON is not an object.
    virtual bool ReadFields(const Engine::Json& json, std::string* error) = 0;

private:
    friend class SaveBatch;
    const DataSettings& RequireSettings() const;
    static void KeepAside(const std::string& path);
    std::string ReadText(const DataSettings& settings) const;

    int batchDepth_ = 0;
    bool batchedSave_ = false;
};

// Gathers the saves of a burst of changes into one write: while the batch is open the record's
// Save() calls only take note, and End() tells whether one was asked for, so the caller writes
// the record once (Save, or SaveAsync to keep the main thread off the file sync). Batches of one
// record nest; only the outermost reports. A batch left open (an exception) saves at once.
class SaveBatch {
public:
    explicit SaveBatch(DataBase& record);
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // Ends the batch: true when the outermost batch ends and a save was asked for meanwhile.
    bool End();

private:
    DataBase* record_;
};

// Connects a record class to the field serialiser.
template <class T>
class DataRecord : public DataBase {
public:
    std::string ClassName() const override { return std::string(T::kClassName); }

protected:
    Engine::Json WriteFields() const override { return Engine::ToJson(static_cast<const T&>(*this)); }
    bool ReadFields(const Engine::Json& json, std::string* error) override {
        return Engine::FromJson(json, static_cast<T&>(*this), error);
    }
};

} // namespace OFramework::Data
