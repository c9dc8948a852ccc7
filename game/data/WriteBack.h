#pragma once
// The write-back of the records' observable values: every change is copied into the stored
// field and saves the record. Bound to changes only; a load saves once after binding.
#include <utility>

#include "framework/data/DataBase.h"
#include "game/data/RecordSave.h"
#include "platform/runtime/Observable.h"
#include "platform/runtime/Subscription.h"

namespace Star::Data {

template <class T, class Store>
Engine::Subscription WriteBack(const Engine::ObservableValue<T>& value, OFramework::Data::DataBase& record, Store store) {
    return value.Changes().Subscribe([&record, store = std::move(store)](const T& changed) {
        store(changed);
        SaveRecord(record);
    });
}

template <class T>
Engine::Subscription WriteBack(const Engine::ObservableValue<T>& value, OFramework::Data::DataBase& record, T& field) {
    return WriteBack(value, record, [&field](const T& changed) { field = changed; });
}

// Starts `value` from the stored field, then binds its write-back.
template <class T>
Engine::Subscription BindStored(Engine::ObservableValue<T>& value, OFramework::Data::DataBase& record, T& field) {
    value = field;
    return WriteBack(value, record, field);
}

} // namespace Star::Data
