#pragma once
// Bindings page code makes in one line: a throttled button click tied to an owner, and labels
// that follow an observable value. Every binding ends with its owner (the label, for the text
// bindings); the handle returned may end it sooner and may be dropped.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/runtime/Format.h"
#include "platform/runtime/Subscription.h"
#include "platform/scene/Object.h"
#include "platform/ui/RichText.h"

namespace Engine {
class Button;
}

namespace OFramework::Page {

class UIExtensionStreams {
public:
    class Binding {
    public:
        Binding() = default;
        explicit Binding(std::weak_ptr<Engine::Subscription> subscription) : subscription_(std::move(subscription)) {}
        void Dispose() {
            if (auto subscription = subscription_.lock()) subscription->Dispose();
        }
        bool IsDisposed() const {
            auto subscription = subscription_.lock();
            return !subscription || subscription->IsDisposed();
        }

    private:
        std::weak_ptr<Engine::Subscription> subscription_;
    };

    // Calls onClick on a click of the button, then ignores its clicks for `skip` seconds of real
    // time; ends when `owner` is destroyed.
    static Binding AddButtonClick(Engine::Button* button, std::function<void()> onClick, const Engine::Object& owner,
                                  double skip = 0.25);

    // The label shows each value of `source` (an Observable<T> or ObservableValue<T>) as text.
    template <class Source>
    static Binding SubscribeToRichText(const Source& source, Engine::RichText* text) {
        return Follow(source, text, [](const auto& value) { return Engine::FormatArg(value).ToString(); });
    }
    // ... as selector(value).
    template <class Source, class Selector>
        requires(!std::is_convertible_v<Selector, std::string_view>)
    static Binding SubscribeToRichText(const Source& source, Engine::RichText* text, Selector selector) {
        return Follow(source, text, std::move(selector));
    }
    // ... as the composite format with the value ("{0} 粉丝").
    template <class Source>
    static Binding SubscribeToRichText(const Source& source, Engine::RichText* text, std::string format) {
        return Follow(source, text, [format](const auto& value) { return Engine::Format(format, value); });
    }
    // ... as formatFunc(value).
    template <class Source, class FormatFunc>
    static Binding SubscribeToRichTextFormat(const Source& source, Engine::RichText* text, FormatFunc formatFunc) {
        return Follow(source, text, std::move(formatFunc));
    }

    // Keeps `subscription` until `owner` ends (or the handle disposes it).
    static Binding Bind(Engine::Subscription subscription, const Engine::CancellationToken& owner);

private:
    template <class Source, class ToText>
    static Binding Follow(const Source& source, Engine::RichText* text, ToText toText) {
        if (!text) return {};
        Engine::WeakRef<Engine::RichText> label(text);
        auto subscription = source.Subscribe([label, toText](const auto& value) {
            if (label) label->SetText(std::string(toText(value)));
        });
        return Bind(std::move(subscription), text->GetCancellationTokenOnDestroy());
    }
};

} // namespace OFramework::Page
