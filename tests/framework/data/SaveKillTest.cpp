#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/core/Ossel.h"
#include "tests/framework/data/DataFixture.h"
#include "tests/support/KilledWriter.h"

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
    KilledWriter writer(20260101);
    for (int round = 0; round < 200; ++round) {
        // Mostly kill inside the first save; now and then let a few saves finish first.
        const int finished = round % 8 == 0 ? 1 + round % 3 : 0;
        // The first save writes the state that is not on disk, so a kill inside it shows.
        auto saveForever = [&record, onDisk](const std::function<void()>& wrote) {
            for (int state = 3 - onDisk;; state = 3 - state) {
                Fill(*record, state);
                try {
                    record->Save();
                } catch (...) {
                    return;
                }
                wrote();
            }
        };
        ASSERT_TRUE(writer.KillDuring(saveForever, finished)) << "round " << round;

        auto loaded = OFramework::Ossel::LoadData<SampleData>();
        ASSERT_TRUE(IsState(*loaded, 1) || IsState(*loaded, 2)) << "round " << round << ": coins " << loaded->coins;
        changed += loaded->coins != onDisk;
        onDisk = loaded->coins;
    }
    EXPECT_GT(changed, 0) << "some kills came after a finished save";
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);
    EXPECT_EQ(log.Count(Engine::LogType::Log), 0u);
}

// Killed in the middle of writing the new state and just before it replaces the old file, a
// save leaves the old state; the next save writes the new one.
TEST_F(DataTest, ASaveKilledInsideItsWriteLeavesTheOldState) {
    auto record = OFramework::Ossel::LoadData<SampleData>();
    Fill(*record, 1);
    record->Save();
    for (auto stage : {Engine::Files::WriteStage::HalfWritten, Engine::Files::WriteStage::BeforeRename}) {
        ASSERT_TRUE(KilledWriter::KillAt(stage, [&record] {
            Fill(*record, 2);
            record->Save();
        }));
        EXPECT_TRUE(IsState(*OFramework::Ossel::LoadData<SampleData>(), 1));
    }
    Fill(*record, 2);
    record->Save();
    EXPECT_TRUE(IsState(*OFramework::Ossel::LoadData<SampleData>(), 2));
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);
}
