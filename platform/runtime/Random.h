#pragma once
// The engine's random numbers: one seedable source per engine, seeded from the OS at start.
// Tests can script the rolls with SetSource.
#include <cstddef>
#include <functional>

namespace Engine {

class Random {
public:
    // A whole number from minInclusive up to maxExclusive - 1; minInclusive when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // A number from minInclusive to maxInclusive, both included.
    static float Range(float minInclusive, float maxInclusive);
    // A number from 0 to 1, both included.
    static float value();
    // Restarts the engine's generator from `seed`: the same seed gives the same rolls.
    static void InitState(int seed);
    // Replaces the generator with `source`, whose answers (from 0 to 1) every roll then maps:
    // Range(0, 10) gives floor(u * 10), value() gives u. An empty function restores the generator.
    static void SetSource(std::function<double()> source);
};

// Fills `data` from the operating system's cryptographic random source; false when none answers.
bool OsRandomBytes(void* data, std::size_t size);

} // namespace Engine
