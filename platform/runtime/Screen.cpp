#include "platform/runtime/Screen.h"

#include "platform/runtime/Runtime.h"

namespace Engine {
namespace {
struct ScreenState {
    int width = 720;
    int height = 1280;
    Subject<Unit> resized;
};
ScreenState& State() { return Runtime::Current().Service<ScreenState>(); }
} // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    auto& state = State();
    if (state.width == width && state.height == height) return;
    state.width = width;
    state.height = height;
    state.resized.OnNext(Unit{});
}

Observable<Unit> Screen::Resized() { return State().resized.AsObservable(); }

} // namespace Engine
