#pragma once
// The animated star pictures: one skeleton per level and sex ("Spin/male/3/n3_SkeletonData",
// "Spin/female/3/w3_SkeletonData"), each playing its looping "idle". The board, the pick-a-star
// popup and the film slots show them.
#include <cstdint>
#include <string>

#include "game/data/Pet.h"

namespace Engine {
class SkeletonGraphic;
}

namespace Star {

class StarSpine {
public:
    static constexpr const char* kIdle = "idle";

    // The picture's asset path: "Spin/{female|male}/{level}/{w|n}{level}_SkeletonData".
    static std::string SpinPath(Data::ePetSex sex, std::int32_t level);
    static std::string SpinPath(const Data::Pet& pet) { return SpinPath(pet.Sex(), pet.Level()); }

    // Shows the picture at `path` in `graphic`, looping "idle" from `trackTime` seconds in, and
    // lets taps pass through it; returns at once. When a graphic is asked for several pictures
    // in a row, the last one asked for is the one it shows, whichever load ends first. Each
    // picture is loaded once per engine (KeptAssets).
    static void Show(Engine::SkeletonGraphic* graphic, const std::string& path, float trackTime = 0);
};

} // namespace Star
