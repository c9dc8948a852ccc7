#pragma once
// The lists of the earning pages (tasks, withdrawal options and records, rank rows) make their
// rows from layout templates loaded by path, one after the other as each load ends.
#include <string>
#include <vector>

#include "framework/core/ODebug.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"

namespace Star {

// Loads the template at `path` and makes one row of it under `parent`. Null (logged) when the
// template does not load, or when `parent` went meanwhile. The template is released again at
// once: a row keeps what it was made from.
Engine::Task<Engine::Node*> MakeRow(std::string path, Engine::WeakRef<Engine::Node> parent);

// The same, answering the row's component T; a row without one is logged and destroyed.
template <class T>
Engine::Task<T*> MakeRowOf(std::string path, Engine::WeakRef<Engine::Node> parent) {
    auto make = MakeRow(path, parent);
    Engine::Node* row = co_await make;
    if (!row) co_return nullptr;
    T* component = row->GetComponent<T>();
    if (!component) {
        OFramework::ODebug::LogError("Row template {0} is not a row of this list", path);
        Engine::Object::Destroy(row);
    }
    co_return component;
}

// Puts a row under `root` (when given) with local position zero, no rotation and scale one.
void AttachRow(Engine::Node& row, Engine::Node* root);

// The rows of `rows` that are still there.
template <class T>
std::vector<T*> Alive(const std::vector<Engine::WeakRef<T>>& rows) {
    std::vector<T*> alive;
    for (const auto& row : rows)
        if (row) alive.push_back(row.Get());
    return alive;
}

} // namespace Star
