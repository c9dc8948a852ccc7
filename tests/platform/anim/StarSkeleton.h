#pragma once
#include <gtest/gtest.h>

#include "platform/scene/Math.h"

// A small star picture for the tests: a root, an arm turned a quarter left on it, and a hand
// scaled twice on the arm; a body sprite on the root and a glove on the hand.
inline constexpr const char* kStarSkeleton = R"({
    "name": "n3", "atlas": "Spin/male/3/n3",
    "bones": [
        {"name": "root", "x": 100},
        {"name": "arm", "parent": "root", "x": 10, "rotation": 90},
        {"name": "hand", "parent": "arm", "x": 5, "scaleX": 2, "scaleY": 2}
    ],
    "slots": [
        {"name": "body", "bone": "root", "attachments": [{"name": "body", "sprite": "n3_body", "size": [120, 160]}]},
        {"name": "glove", "bone": "hand", "color": "#ff000080", "attachment": "open",
         "attachments": [{"name": "fist", "atlas": "Common/hands", "offset": [1, 0], "size": [20, 20]},
                         {"name": "open", "offset": [1, 0]}]}
    ],
    "animations": [
        {"name": "idle", "length": 2, "tracks": [
            {"bone": "root", "channel": "translate", "keys": [[0, 0, 0], [1, 10, 20]]},
            {"bone": "arm", "channel": "rotate", "interpolation": "stepped", "keys": [[0, 0], [1, -90]]},
            {"bone": "hand", "channel": "scale", "keys": [[0, 1], [2, 0.5, 1]]},
            {"slot": "glove", "channel": "attachment", "keys": [[0, "open"], [1.5, "fist"], [1.75, null]]},
            {"slot": "glove", "channel": "alpha", "keys": [[0, 1], [2, 0]]},
            {"slot": "body", "channel": "color", "keys": [[0, "#ffffffff"], [2, "#000000ff"]]}
        ]},
        {"name": "wave", "tracks": [{"bone": "arm", "channel": "rotate", "keys": [[0, 45]]}]}
    ]})";

inline void ExpectMatrix(const Engine::Matrix2D& m, float a, float b, float c, float d, float tx, float ty) {
    constexpr float e = 1e-4f;
    EXPECT_NEAR(m.a, a, e);
    EXPECT_NEAR(m.b, b, e);
    EXPECT_NEAR(m.c, c, e);
    EXPECT_NEAR(m.d, d, e);
    EXPECT_NEAR(m.tx, tx, e);
    EXPECT_NEAR(m.ty, ty, e);
}
