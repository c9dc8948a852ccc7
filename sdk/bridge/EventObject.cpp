/*
 * Wraps JSON as the record form of an event parameter and reads the fields back as JSON or text.
 */
#include "sdk/bridge/EventObject.h"

namespace OFramework::SdkBridge {

EventObject EventObject::Fields(Json fields) {
    EventObject object;
    // An array, number or null becomes an empty object.
    object.value_ = Record{fields.is_object() ? std::move(fields) : Json::object()};
    return object;
}

Json EventObject::FieldsObject() const {
    if (auto* record = std::get_if<Record>(&value_)) return record->fields;
    return Json::object();
}

std::string EventObject::FieldsJson() const { return HasValue() ? Engine::ToJsonText(FieldsObject()) : std::string(); }

} // namespace OFramework::SdkBridge
