/*
 * Spells out a chain of Path segments for the wrong-type warning and counts those reports per
 * thread, so concurrent readers do not disturb each other's count.
 */
#include "platform/json/JsonFields.h"

#include "platform/runtime/Log.h"

namespace Engine::JsonFields {

std::string PathText(const Path* path) {
    if (!path) return "(top level)";
    std::string parent = path->parent ? PathText(path->parent) : std::string();
    // The parent is spelled first, so the text grows as _pets, _pets[3], _pets[3]._level.
    if (path->name.empty()) return parent + "[" + std::to_string(path->index) + "]";
    return parent.empty() ? std::string(path->name) : parent + "." + std::string(path->name);
}

namespace {
thread_local std::size_t wrongTypes = 0;
} // namespace

std::size_t WrongTypeCount() { return wrongTypes; }

void ReportWrongType(const Path& path, std::string_view jsonType) {
    ++wrongTypes;
    Debug::LogWarningFormat("JSON member {0} has the wrong type ({1}); it keeps its default", PathText(&path),
                            jsonType);
}

} // namespace Engine::JsonFields
