/*
 * Keeps the size in a service of the current runtime. A new size is stored in full before it is
 * announced, so subscribers can read both dimensions; an unchanged size stays silent.
 */
#include "platform/ui/Screen.h"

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

void Screen::SetResolution(int width, int height) {
    auto& s = State();
    if (s.width == width && s.height == height) return;
    s.width = width;
    s.height = height;
    s.resized.OnNext(Unit{});
}

Observable<Unit> Screen::Resized() { return State().resized.AsObservable(); }

} // namespace Engine
