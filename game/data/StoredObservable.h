#pragma once
// An observable value that a saved record keeps as a nested object holding its current value:
// "dayCountRc": {"value": 7}.
#include <utility>

#include "platform/json/JsonFields.h"
#include "platform/runtime/Observable.h"

namespace Star::Data {

template <class T>
class StoredObservable : public Engine::ObservableValue<T> {
public:
    using Engine::ObservableValue<T>::ObservableValue;
    using Engine::ObservableValue<T>::operator=;

    template <Engine::JsonFields::JsonType J>
    friend void StarJsonWriteFields(J& json, const StoredObservable& stored) {
        Engine::JsonFields::WriteMember(json, "value", stored.Value());
    }
    template <Engine::JsonFields::JsonType J>
    friend void StarJsonReadFields(const J& json, StoredObservable& stored, const Engine::JsonFields::Path* path) {
        T value = stored.Value();
        Engine::JsonFields::ReadMember(json, "value", value, path);
        stored.SetValue(std::move(value));
    }
};

} // namespace Star::Data
