#pragma once
// Mixing two values of a kind that tweens and tracks move between: `t` of the way from `a` to
// `b`. Numbers and vectors mix by their operators; other kinds add an overload.
#include "platform/scene/Math.h"

namespace Engine {

template <class T>
T Mix(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}

inline Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace Engine
