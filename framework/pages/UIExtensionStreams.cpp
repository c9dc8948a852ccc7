/*
 * Ties a subscription to the life of an owner and hands back a handle that merely watches it.
 * AddButtonClick ends in Bind, as the label bindings in the header do.
 */
#include "framework/pages/UIExtensionStreams.h"

#include "framework/core/ODebug.h"
#include "platform/ui/Selectable.h"

namespace OFramework::Page {

UIExtensionStreams::Binding UIExtensionStreams::Bind(Engine::Subscription subscription,
                                                     const Engine::CancellationToken& owner) {
    // The callback registered on the owner's token holds the lasting strong reference; the
    // Binding's is weak, so dropping the handle ends nothing.
    auto shared = std::make_shared<Engine::Subscription>(std::move(subscription));
    Engine::Subscription([shared] { shared->Dispose(); }).AddTo(owner);
    return Binding(shared);
}

UIExtensionStreams::Binding UIExtensionStreams::AddButtonClick(Engine::Button* button, std::function<void()> onClick,
                                                               const Engine::Object& owner, double skip) {
    if (!button || !onClick) {
        ODebug::LogWarning("AddButtonClick without a button or a callback binds nothing");
        return {};
    }
    // With skip at 0.25, clicks at 0, 0.1 and 0.3 seconds call onClick at 0 and 0.3.
    auto subscription =
        button->OnClickAsObservable().ThrottleFirst(skip).Subscribe([onClick = std::move(onClick)](const Engine::Unit&) {
            onClick();
        });
    return Bind(std::move(subscription), owner.GetCancellationTokenOnDestroy());
}

} // namespace OFramework::Page
