/*
 * Makes list rows from layout templates: MakeRow loads, instantiates and releases the template,
 * and AttachRow places a finished row.
 */
#include "game/earning/RowTemplates.h"

#include "framework/core/Ossel.h"
#include "platform/assets/Asset.h"

namespace Star {

Engine::Task<Engine::Node*> MakeRow(std::string path, Engine::WeakRef<Engine::Node> parent) {
    auto load = OFramework::Ossel::LoadAsync<Engine::LayoutAsset>(path);
    std::shared_ptr<Engine::LayoutAsset> asset = co_await load;
    if (!asset) {
        OFramework::ODebug::LogError("Row template {0} cannot be loaded", path);
        co_return nullptr;
    }
    // The parent is held weakly because it can be destroyed during the load above; the row is then
    // null, yet the template is still released below.
    Engine::Node* row = parent ? asset->Instantiate(parent.Get()) : nullptr;
    OFramework::Ossel::Release(path);
    co_return row;
}

void AttachRow(Engine::Node& row, Engine::Node* root) {
    // Reparenting comes before the resets, since local values are relative to the parent.
    if (root && row.Parent() != root) row.SetParent(root);
    row.SetLocalPosition({0, 0, 0});
    row.SetLocalEulerAngles({0, 0, 0});
    row.SetLocalScale({1, 1, 1});
}

} // namespace Star
