/*
 * Moves a record between its fields and its file. Saving turns the fields into JSON, encrypts it
 * when the settings say so and hands it to the file's RecordWriter under a ticket, either directly
 * or from the SaveQueue thread. Loading first drains that queue, then decrypts, parses and fills
 * the fields. Folder, encryption flag and key all come from one DataSettings object cached per
 * engine, without which neither loading nor saving can proceed. SaveBatch holds back Save calls
 * through the record's depth counter.
 */
#include "framework/data/DataBase.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "framework/core/ManagerBase.h"
#include "framework/core/ODebug.h"
#include "framework/data/RecordWriter.h"
#include "framework/data/SecurityUtils.h"
#include "platform/json/JsonFields.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Runtime.h"

namespace OFramework::Data {
namespace {

struct SettingsCache {
    std::shared_ptr<DataSettings> settings;
};

std::string Join(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

} // namespace

std::shared_ptr<DataSettings> DataBase::Settings() {
    auto& cache = Engine::Runtime::Current().Service<SettingsCache>();
    // A failed load leaves the cache null, so the next call tries the asset again.
    if (!cache.settings) cache.settings = SettingsBase::GetSettings<DataSettings>();
    return cache.settings;
}

// The reference stays valid after the local pointer is gone because the engine's cache still holds
// the settings object.
const DataSettings& DataBase::RequireSettings() const {
    auto settings = Settings();
    if (!settings) throw NullReferenceException("The settings asset Ossel/Settings/DataSettings is missing");
    return *settings;
}

std::string DataBase::DirectoryPath() const {
    return Join(Engine::Application::persistentDataPath(), RequireSettings().dataRootPath);
}

std::string DataBase::FilePath() const { return Join(DirectoryPath(), DataPath()); }

std::string DataBase::CreateSaveString() const {
    const auto& settings = RequireSettings();
    std::string json = Engine::ToJsonText(WriteFields());
    return settings.isAesCrypted ? SecurityUtils::AesEncrypt(json, settings.aesCryptKey) : json;
}

// The file's text, decrypted when the settings say so; a file that does not decrypt (one
// written without encryption, say) is used as it is.
std::string DataBase::ReadText(const DataSettings& settings) const {
    auto read = Engine::Files::ReadAll(FilePath());
    if (!read) {
        ODebug::LogError("Save file {0} cannot be read", FilePath());
        return {};
    }
    std::string raw = std::move(*read);
    if (!settings.isAesCrypted) return raw;
    // AesDecrypt reports bad Base64 and a failed decryption alike by throwing, so both end in the
    // raw text.
    try {
        return SecurityUtils::AesDecrypt(raw, settings.aesCryptKey);
    } catch (const std::exception& e) {
        ODebug::Log("解密失败，使用存档源文件:{0}", e.what());
        return raw;
    }
}

// The next Save replaces the file: keep the player's save for recovery.
void DataBase::KeepAside(const std::string& path) {
    std::string copy;
    if (Engine::Files::CopyAside(path, ".unreadable-", &copy)) ODebug::LogWarning("Unreadable save kept as {0}", copy);
}

void DataBase::LoadData() {
    const auto& settings = RequireSettings();
    const std::string path = FilePath();
    // Background saves still on their way go first: the load reads the latest state, and the
    // empty file made for a new record must not overtake (and so cancel) its first save.
    SaveQueue::FlushCurrent();
    Engine::Files::CreateDirectories(DirectoryPath());
    if (!Engine::Files::Exists(path)) {
        auto& writer = RecordWriter::For(path);
        writer.Write(writer.Ticket(), "", nullptr);
    }

    std::string text = ReadText(settings);
    // Text is empty for a file just created above and for one that could not be read. The record's
    // present fields then go through the same parse, so a new record does not count as unreadable.
    if (text.empty()) text = Engine::ToJsonText(WriteFields());
    std::string error;
    auto json = Engine::ParseJson(text, &error);
    // The counter is cumulative, so its value before ReadFields is needed to tell whether this
    // load added any wrong types.
    const std::size_t wrongTypes = Engine::JsonFields::WrongTypeCount();
    if (!json || !ReadFields(*json, &error)) {
        ODebug::LogWarning("直接解析失败，清档:{0}", error);
        KeepAside(path);
    } else if (Engine::JsonFields::WrongTypeCount() != wrongTypes) {
        // Members that cannot be read keep their defaults, which the next save would store over them.
        ODebug::LogWarning("Save file {0} has members that cannot be read; they keep their defaults", path);
        KeepAside(path);
    }
    OnLoad();
}

void DataBase::Save() {
    // Nothing is serialised here; the state written later is the one the record has when the
    // batch's owner saves it.
    if (batchDepth_ > 0) {
        batchedSave_ = true;
        return;
    }
    std::string content = CreateSaveString();
    std::string path = FilePath();
    auto& writer = RecordWriter::For(path);
    // Taken right after the content is captured and before any write, so ticket order follows the
    // order of the states.
    auto ticket = writer.Ticket();
    Engine::Files::CreateDirectories(DirectoryPath());
    std::string error;
    if (!writer.Write(ticket, content, &error)) throw std::runtime_error(error);
}

Engine::Task<void> DataBase::SaveAsync() {
    std::string content;
    std::string path;
    // Failures while preparing the save also reach the caller through the task, not as a throw
    // from this call.
    try {
        content = CreateSaveString();
        path = FilePath();
        Engine::Files::CreateDirectories(DirectoryPath());
    } catch (...) {
        return Engine::FromException(std::current_exception());
    }
    auto& writer = RecordWriter::For(path);
    // Drawn here, not inside the job, so a later Save outranks this one. If this save holds ticket
    // 5 and a Save with ticket 6 reaches the file first, the job finds 5 <= 6, skips its write and
    // still completes successfully.
    auto ticket = writer.Ticket();
    Engine::TaskCompletionSource<void> done;
    auto& loop = Engine::Runtime::Current().Loop();
    // The writer can be captured by reference because writers live in a static map that never
    // drops them. The content is moved in, so later changes to the record do not affect this save.
    SaveQueue::Current().Enqueue([&writer, &loop, ticket, content = std::move(content), done] {
        std::string error;
        bool ok = writer.Write(ticket, content, &error);
        // Completed on the main thread, where the awaiting code runs.
        loop.Post(Engine::PlayerLoopTiming::Update, [done, ok, error]() mutable {
            if (ok) done.TrySetResult();
            else done.TrySetException(std::make_exception_ptr(std::runtime_error(error)));
        });
    });
    return done.GetTask();
}

SaveBatch::SaveBatch(DataBase& record) : record_(&record) { ++record.batchDepth_; }

// With two nested batches the inner End takes the depth from 2 to 1 and returns false; the outer
// takes it to 0, returns the noted request and clears it. A second End on the same batch returns
// false without touching the depth.
bool SaveBatch::End() {
    if (!record_) return false;
    DataBase& record = *std::exchange(record_, nullptr);
    if (--record.batchDepth_ > 0) return false;
    return std::exchange(record.batchedSave_, false);
}

SaveBatch::~SaveBatch() {
    if (!record_) return;
    // Fetched before End, which sets record_ to null.
    DataBase& record = *record_;
    if (!End()) return;
    // An exception leaving a destructor would terminate the program, so a failed write is only
    // logged.
    try {
        record.Save();
    } catch (const std::exception& e) {
        ODebug::LogError("Save of {0} failed: {1}", record.ClassName(), e.what());
    }
}

} // namespace OFramework::Data
