/*
 * Writes one past withdrawal into three text labels that Deserialize looks up.
 */
#include "game/earning/cashout/WithdrawRecordItem.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/RichText.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<WithdrawRecordItem>("Star.WithdrawRecordItem");
} // namespace

void WithdrawRecordItem::Deserialize(const Engine::Json& properties) {
    Component::Deserialize(properties);
    labelContent_txtpro = LayoutComponent<Engine::RichText>("content/labelContent_txtpro");
    oderDes_txtpro = LayoutComponent<Engine::RichText>("content/oderDes_txtpro");
    timeDes_txtpro = LayoutComponent<Engine::RichText>("content/timeDes_txtpro");
}

// Deserialize must have run first: until then the label references are empty, each write is
// skipped and nothing fills it in later. The amount gets the currency suffix, while title and time
// are shown unchanged.
void WithdrawRecordItem::InitData(const Server::WithdrawRecordItemInfo& info) {
    if (labelContent_txtpro) labelContent_txtpro->SetText(info.amount_text + "元");
    if (oderDes_txtpro) oderDes_txtpro->SetText(info.title);
    if (timeDes_txtpro) timeDes_txtpro->SetText(info.time);
}

} // namespace Star
