/*
 * Turns a std::exception thrown by a record's save into a false result, with a per-engine set of
 * failing paths deciding what is logged.
 */
#include "game/data/RecordSave.h"

#include <exception>
#include <set>
#include <string>

#include "framework/core/ODebug.h"
#include "platform/runtime/Runtime.h"

namespace Star::Data {
namespace {

// The record files whose last save failed, per engine.
struct FailedSaves {
    std::set<std::string> paths;
};

} // namespace

bool SaveRecord(OFramework::Data::DataBase& record) {
    auto& failed = Engine::Runtime::Current().Service<FailedSaves>().paths;
    const std::string name = record.DataPath();
    try {
        record.Save();
    } catch (const std::exception& e) {
        // Only a newly inserted path logs, so three failures in a row give one error.
        if (failed.insert(name).second)
            OFramework::ODebug::LogError("Saving {0} failed: {1}; the game keeps it in memory and saves it again at its next change",
                                         name, e.what());
        return false;
    }
    // Erase gives 0 for a path that had not failed, so ordinary saves log nothing.
    if (failed.erase(name)) OFramework::ODebug::Log("{0} is saved again", name);
    return true;
}

} // namespace Star::Data
