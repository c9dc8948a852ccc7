#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "framework/core/Ossel.h"
#include "tests/framework/data/DataFixture.h"

using namespace StarTest;

namespace {

// Two full states of one record, a few kilobytes each.
void Fill(SampleData& record, int state) {
    record.coins = state;
    record.title = "state " + std::to_string(state);
    record.pets.clear();
    for (int i = 0; i < 60 + state * 20; ++i) record.pets.push_back({i + state, "pet-" + std::to_string(i * state)});
}

bool IsState(const SampleData& loaded, int state) {
    SampleData expected;
    Fill(expected, state);
    return loaded.coins == expected.coins && loaded.title == expected.title && loaded.pets == expected.pets;
}

} // namespace

// A child saves one record in a loop, alternating two states, and is killed at random moments;
// every time, the record loads back as one of the two complete states.
TEST_F(DataTest, AKilledSaveLeavesTheOldOrTheNewState) {
    auto record = OFramework::Ossel::LoadData<SampleData>();
    Fill(*record, 1);
    record->Save();
    int onDisk = 1;
    int changed = 0;
    std::mt19937 rng(20260101);
    for (int round = 0; round < 200; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            [[maybe_unused]] auto n = ::write(ready[1], "r", 1);
            // The first save writes the state that is not on disk, so a kill inside it shows.
            for (int state = 3 - onDisk;; state = 3 - state) {
                Fill(*record, state);
                try {
                    record->Save();
                } catch (...) {
                    ::_exit(2);
                }
                n = ::write(ready[1], "s", 1);
            }
        }
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child is saving";
        // Mostly kill inside the first save; now and then let a few saves finish first.
        for (int finished = round % 8 == 0 ? 1 + round % 3 : 0; finished > 0; --finished)
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        for (unsigned spin = std::uniform_int_distribution<unsigned>(0, 400000)(rng); spin > 0; --spin)
            asm volatile("" ::: "memory");
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);

        auto loaded = OFramework::Ossel::LoadData<SampleData>();
        ASSERT_TRUE(IsState(*loaded, 1) || IsState(*loaded, 2)) << "round " << round << ": coins " << loaded->coins;
        changed += loaded->coins != onDisk;
        onDisk = loaded->coins;
    }
    EXPECT_GT(changed, 0) << "some kills came after a finished save";
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);
    EXPECT_EQ(log.Count(Engine::LogType::Log), 0u);
}
