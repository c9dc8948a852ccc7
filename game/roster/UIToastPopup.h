#pragma once
// The short on-screen message every part of the game shows ("已满级", "余额不足"): a small page
// that pops up, floats up, fades and closes by itself two seconds after it appeared. Each call
// opens its own toast; nothing is queued or replaced: a new toast takes the middle place and
// lifts the ones still showing above it, so none covers another.
#include <string>

#include "framework/pages/PageBase.h"
#include "platform/anim/Tween.h"
#include "platform/scene/Object.h"

namespace Engine {
class RichText;
}

namespace Star::Common {

class UIToastPopup : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Common/UIToastPopup";

    Engine::WeakRef<Engine::RichText> MessageLbl;

    // Shows `message` for about two seconds; returns at once.
    static void Show(const std::string& message);

    void Deserialize(const Engine::Json& properties) override;

protected:
    // The first value, when there is one, is the message; else the layout's text stays.
    void OnPageCreate(const OFramework::Arguments& args) override;

private:
    static Engine::Task<void> ShowAsync(std::string message);
    // Lifts the toasts shown before, then pops up in 0.1 s, floats up and fades from 1.7 s to
    // 2 s, and closes.
    void Animate();
    // Moves up by `height` to make room for a newer toast below.
    void Lift(float height);
    // The height is the lift for newer toasts plus the float.
    void Place();

    bool shown_ = false;
    float liftTarget_ = 0;
    float lift_ = 0;
    float float_ = 0;
    Engine::Tween lifting_;
};

} // namespace Star::Common
