#pragma once
// The optional parameter object of an analytics event: nothing, an argument record (its public
// fields), a 32-bit float, a text, or a map from name to value.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/json/Json.h"

namespace OFramework::SdkBridge {

using Json = Engine::Json;

// A value of an event parameter map; `std::monostate` is an absent value.
using EventValue = std::variant<std::monostate, bool, float, std::int32_t, std::int64_t, double, std::string, Json>;
// A parameter map in its own order.
using EventDict = std::vector<std::pair<std::string, EventValue>>;

class EventObject {
public:
    EventObject() = default;
    EventObject(std::nullptr_t) {}
    EventObject(float value) : value_(value) {}
    EventObject(std::string text) : value_(std::move(text)) {}
    EventObject(const char* text) : value_(std::string(text ? text : "")) {}
    EventObject(EventDict dict) : value_(std::move(dict)) {}
    // An argument record: its public fields (named with STAR_JSON_FIELDS).
    template <class R>
        requires Engine::JsonFields::Record<R, Json>
    EventObject(const R& record) : EventObject(Fields(Engine::ToJson(record))) {}
    // An argument record, given as the JSON object of its public fields.
    static EventObject Fields(Json fields);

    bool HasValue() const { return !std::holds_alternative<std::monostate>(value_); }
    const float* AsFloat() const { return std::get_if<float>(&value_); }
    const std::string* AsString() const { return std::get_if<std::string>(&value_); }
    const EventDict* AsDict() const { return std::get_if<EventDict>(&value_); }
    // The JSON object of its public fields: a record's fields, or no fields for other values.
    Json FieldsObject() const;
    // Its compact text; empty when there is no object.
    std::string FieldsJson() const;

private:
    struct Record {
        Json fields;
    };
    std::variant<std::monostate, float, std::string, EventDict, Record> value_;
};

} // namespace OFramework::SdkBridge
