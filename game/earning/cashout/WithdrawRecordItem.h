#pragma once
// One past withdrawal in the cash-out page's records panel: amount, title and time as the back
// end wrote them.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "server/ServerRecords.h"

namespace Engine {
class RichText;
}

namespace Star {

class WithdrawRecordItem : public Engine::Component {
public:
    static constexpr const char* PATH = "CollectCash/WithdrawRecordItem";

    void InitData(const Server::WithdrawRecordItemInfo& info);

    void Deserialize(const Engine::Json& properties) override;

private:
    Engine::WeakRef<Engine::RichText> labelContent_txtpro;
    Engine::WeakRef<Engine::RichText> oderDes_txtpro;
    Engine::WeakRef<Engine::RichText> timeDes_txtpro;
};

} // namespace Star
