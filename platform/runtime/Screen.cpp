/*
 * Keeps the screen size as a service of the current runtime, so a new runtime starts again from
 * the default size.
 */
#include "platform/runtime/Screen.h"

#include "platform/runtime/Runtime.h"

namespace Engine {
namespace {
struct ScreenState {
    int width = 720;
    int height = 1280;
};
ScreenState& State() { return Runtime::Current().Service<ScreenState>(); }
} // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }

void Screen::SetSize(int width, int height) {
    // One bad side rejects the pair: (800, 0) changes neither value.
    if (width <= 0 || height <= 0) return;
    auto& state = State();
    state.width = width;
    state.height = height;
}

} // namespace Engine
