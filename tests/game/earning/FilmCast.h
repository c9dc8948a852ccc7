#pragma once
// The small cast and film tables of the film tab's tests: eight stars, one per level, whose
// genres are easy to follow, and films asking for a few of them.
#include <string>
#include <vector>

#include "tests/game/earning/EarningRig.h"

namespace StarTest {

inline const std::string A = "喜剧", B = "动作", C = "爱情", D = "悬疑", E = "科幻", F = "古装", G = "武侠", H = "青春";

// Star id = 10 x level, in level order: one key casts film 101 with the first four and film 102
// with the last four.
inline std::vector<StarRow> Cast() {
    return {{10, 1, {A, B}, 2, 10}, {20, 2, {F}, 5, 1}, {30, 3, {G}}, {40, 4, {H}},
            {50, 5, {C}},           {60, 6, {D}},       {70, 7, {E}}, {80, 8, {A, H}}};
}
inline const std::vector<int> kCastIds = {10, 20, 30, 40, 50, 60, 70, 80};

// Films 101 to 104: 101 asks for A, 102 for C and D, 103 for B and G, 104 for a genre no one has.
inline Engine::Json FilmRows() { return FilmTable({{101, {A}}, {102, {C, D}}, {103, {B, G}}, {104, {"战争"}}}); }

} // namespace StarTest
