/*
 * Rolls random numbers from a generator that each runtime keeps as its own service, made on first
 * use. The public rolls go through Next, which asks the scripted source if one is set and
 * otherwise the generator, and then map its 0 to 1 answer. OsRandomBytes needs no runtime and
 * supplies the first seed.
 */
#include "platform/runtime/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/runtime/Runtime.h"

namespace Engine {
namespace {

struct RandomState {
    RandomState() {
        std::uint64_t seed = 0;
        if (!OsRandomBytes(&seed, sizeof seed)) seed = std::random_device{}();
        generator.seed(seed);
    }
    std::mt19937_64 generator;
    std::function<double()> source;
};

RandomState& State() { return Runtime::Current().Service<RandomState>(); }

// The next roll, from 0 to 1 inclusive.
double Next() {
    auto& state = State();
    if (state.source) {
        double u = state.source();
        return std::isnan(u) ? 0.0 : (u < 0 ? 0.0 : (u > 1 ? 1.0 : u));
    }
    // The shift keeps the top 53 bits, as many as a double holds exactly; the largest value, 2^53
    // - 1, gives exactly 1.0.
    return static_cast<double>(state.generator() >> 11) / 9007199254740991.0; // 2^53 - 1
}

} // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // 64 bits, because the span of the full int range does not fit in an int.
    auto span = static_cast<std::int64_t>(maxExclusive) - minInclusive;
    auto k = static_cast<std::int64_t>(std::floor(Next() * static_cast<double>(span)));
    // A roll of exactly 1 would land one past the end: Range(0, 10) gets k = 10, pulled back to 9.
    return static_cast<int>(minInclusive + (k >= span ? span - 1 : k));
}

float Random::Range(float minInclusive, float maxInclusive) {
    return static_cast<float>(minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * Next());
}

float Random::value() { return static_cast<float>(Next()); }

// The 32-bit step keeps a negative seed from sign-extending: -1 seeds 4294967295. A scripted
// source stays in place.
void Random::InitState(int seed) { State().generator.seed(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed))); }

void Random::SetSource(std::function<double()> source) { State().source = std::move(source); }

bool OsRandomBytes(void* data, std::size_t size) {
    auto* out = static_cast<unsigned char*>(data);
    while (size > 0) {
        ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // After a short read the next call, or the device below, fills only the rest.
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    if (size == 0) return true;
    // Kernels without getrandom still have the device.
    std::FILE* device = std::fopen("/dev/urandom", "rb");
    if (!device) return false;
    bool ok = std::fread(out, 1, size, device) == size;
    std::fclose(device);
    return ok;
}

} // namespace Engine
