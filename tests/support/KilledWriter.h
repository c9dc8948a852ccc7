#pragma once
// Crash-safety tests: a writer runs in a forked child and is killed with SIGKILL, at a random
// moment or at a stage of the file write the test names, after which the test checks what the
// writes left on disk.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/runtime/Files.h"

namespace StarTest {

class KilledWriter {
public:
    explicit KilledWriter(unsigned seed) : rng_(seed) {}

    // Forks a child that runs `writeForever`, which must loop for ever and call `wrote()` after
    // each complete write. Once the child has started and finished `completedWrites` writes, a
    // random spin later it is killed. Fails when the child stops on its own or cannot be made.
    testing::AssertionResult KillDuring(const std::function<void(const std::function<void()>& wrote)>& writeForever,
                                        int completedWrites);

    // Forks a child that runs `write` and kills it with SIGKILL the first time a file write
    // reaches `stage` (Engine::Files::SetWriteStageHook). Fails when the child ends otherwise.
    static testing::AssertionResult KillAt(Engine::Files::WriteStage stage, const std::function<void()>& write);

private:
    std::mt19937 rng_;
};

} // namespace StarTest
