/*
 * Checks how a SaveBatch defers the saves of a record: while one is open, Save only marks that a
 * write is wanted. Ending the outermost batch explicitly hands that write to the caller, while
 * leaving the scope without End performs it.
 */
#include <gtest/gtest.h>

#include "framework/core/Ossel.h"
#include "framework/data/DataBase.h"
#include "tests/framework/data/DataFixture.h"

using OFramework::Ossel;
using OFramework::Data::SaveBatch;
using StarTest::DataTest;
using StarTest::SampleData;

TEST_F(DataTest, ABatchHoldsTheSavesOfABurstAndReportsThemOnceAtItsOutermostEnd) {
    auto record = Ossel::LoadData<SampleData>();
    const std::string before = ReadFile("SampleData");
    {
        SaveBatch outer(*record);
        record->coins = 1;
        record->Save();
        {
            SaveBatch inner(*record);
            record->coins = 2;
            record->Save();
            EXPECT_FALSE(inner.End()) << "an inner batch leaves the write to the outer one";
        }
        record->Save();
        EXPECT_EQ(ReadFile("SampleData"), before) << "nothing reaches the file while the batch is open";
        // True means a save was held, and the batch does not write it: the file stays as it was
        // until the caller saves.
        EXPECT_TRUE(outer.End());
        EXPECT_FALSE(outer.End()) << "a batch ends once";
    }
    EXPECT_EQ(ReadFile("SampleData"), before) << "the caller writes the record";

    SaveBatch quiet(*record);
    EXPECT_FALSE(quiet.End()) << "no save was asked for";
    // The ended batch is still in scope, so it is End, not destruction, that lets saves through
    // again.
    record->Save();
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 2) << "saves write again once the batch ended";
}

TEST_F(DataTest, ABatchLeftOpenWritesWhatItHeld) {
    auto record = Ossel::LoadData<SampleData>();
    try {
        // Unwinding destroys the batch without End, so its destructor must write the 7; otherwise
        // the load would give the default 10.
        SaveBatch batch(*record);
        record->coins = 7;
        record->Save();
        throw std::runtime_error("a failure in the middle of the burst");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Ossel::LoadData<SampleData>()->coins, 7);
}
