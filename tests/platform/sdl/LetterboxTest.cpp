#include <gtest/gtest.h>

#include "platform/sdl/Shell.h"

namespace Engine {
namespace {

TEST(Letterbox, KeepsTheReferenceAspectCentredInAnyTarget) {
    struct Case {
        int width, height;
        SDL_Rect expected;
    };
    const Case cases[] = {
        {720, 1280, {0, 0, 720, 1280}},   // the reference itself
        {405, 720, {0, 0, 405, 720}},     // the default window
        {1000, 1280, {140, 0, 720, 1280}}, // too wide: bars left and right
        {720, 1600, {0, 160, 720, 1280}}, // too tall: bars above and below
        {1, 1, {0, 0, 1, 1}},             // never empty
        {0, 0, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SDL_Rect r = Letterbox(c.width, c.height, 720, 1280);
        EXPECT_EQ(r.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(r.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(r.w, c.expected.w) << c.width << "x" << c.height;
        EXPECT_EQ(r.h, c.expected.h) << c.width << "x" << c.height;
    }
}

} // namespace
} // namespace Engine
