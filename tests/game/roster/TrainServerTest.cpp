/*
 * Runs TrainServer on a fake clock and checks what it pays into the player record and when that
 * record reaches its file. A test unlocks levels, buys investments, starts the service and runs
 * frames, then compares the money in memory with the money in the file. The two things that would
 * vary from run to run are taken over: the red packet rolls through Random::SetSource, and the
 * moment of the background writes through HeldWriter. Both act on state shared by the process, so
 * they have to be undone when a test ends.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/FrameworkScope.h"
#include "framework/data/RecordWriter.h"
#include "game/data/InvestData.h"
#include "game/roster/TrainServer.h"
#include "platform/runtime/Random.h"
#include "tests/game/data/PlayerFixture.h"
#include "tests/support/TempDir.h"

using OFramework::Data::RecordWriter;
using OFramework::Data::SaveQueue;
using Star::TrainServer;
using Star::Data::Pet;
using Star::Data::SpeedBuffer;

namespace {

// The multipliers that apply to a level are added, not multiplied: 2 for every level and 3 for
// this one make 5.
struct Buffer {
    std::int32_t level; // 0: every level
    std::int32_t mul;
};

class TrainServerTest : public StarTest::PlayerTest {
protected:
    TrainServerTest() {
        UseGameTables();
        Launch();
    }
    // The random source is static, and a test may install a lambda that refers to its own locals,
    // so it is removed before another test can roll.
    ~TrainServerTest() override { Engine::Random::SetSource(nullptr); }

    // Unlocks `level` (star id 100 + level, on board place level - 1) with its income.
    std::shared_ptr<Pet> Unlock(std::int32_t level, std::int32_t speed, std::int32_t profit) {
        auto pet = std::make_shared<Pet>(100 + level, level, 0, speed, profit, 0);
        pet->SetPetPos(level - 1);
        Info().AddPet(pet);
        // Answers the entry the record holds at this level, so tests watch the object that the
        // service changes; null if there is none.
        return Info().UnlockPetsDic().Find(level) ? *Info().UnlockPetsDic().Find(level) : nullptr;
    }
    void Buy(std::int32_t id, Buffer buffer) {
        Storage().InvestData().AddBuffer(SpeedBuffer::Create(id, buffer.level, buffer.mul), true);
    }
    // Calls Init every time, which works because a second Init changes nothing.
    TrainServer& Service() {
        TrainServer::Instance()->Init();
        return *TrainServer::Instance();
    }
    std::string Money() { return Info().Money().Value().ToString(); }
    // Runs `seconds` in frames of a quarter second, which the fake clock adds up exactly.
    void Run(double seconds) { rt->RunFor(seconds, 0.25); }
    // The money the record's file holds, once the background writes are done.
    std::string StoredMoney() {
        SaveQueue::Current().Flush();
        // The "?" tells a file without the field from a stored amount of 0.
        return Stored("PlayerInfo").value("_money", std::string("?"));
    }
    // Saves of the player record since `ticket` (a ticket taken from its writer).
    std::uint64_t SavesSince(std::uint64_t& ticket) {
        // Taking a ticket uses up a number itself, hence the extra 1 subtracted. With an old
        // ticket 7 and one save that took 8, this call gets 9, and 9 - 7 - 1 is 1. The new ticket
        // then becomes the starting point of the next count.
        auto next = RecordWriter::For(Info().FilePath()).Ticket();
        auto saves = next - ticket - 1;
        ticket = next;
        return saves;
    }
};

// Holds the background writer until released, so a test sees what reached the file at once.
class HeldWriter {
public:
    HeldWriter() {
        // The job waits in the queue ahead of the saves that follow it. share() turns the
        // move-only future into a copyable one, and capturing it by value keeps the job
        // independent of this object's lifetime.
        SaveQueue::Current().Enqueue([held = gate_.get_future().share()] { held.wait(); });
    }
    // Releases even when a test leaves early, as otherwise the queue would stay blocked.
    ~HeldWriter() { Release(); }
    void Release() {
        // Setting a promise twice throws, and the destructor runs after an explicit Release, so
        // the flag lets only the first call through.
        if (!released_) gate_.set_value();
        released_ = true;
    }

private:
    std::promise<void> gate_;
    bool released_ = false;
};

} // namespace

TEST_F(TrainServerTest, EveryLevelEarnsItsIncomeTimesItsMultipliersEachSecond) {
    struct Case {
        const char* name;
        std::vector<Buffer> buffers;
        const char* perSecond;
    } cases[] = {
        {"no investment", {}, "50"},
        {"multipliers summing to 0", {{0, 0}, {1, 0}}, "50"},
        {"2 for every level and 3 for this one", {{0, 2}, {1, 3}}, "250"},
        {"another level's investment", {{2, 4}}, "50"},
        {"2 for every level", {{0, 2}}, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and launch for each case: money starts at 0 again and the investments of
        // the case before are gone.
        StarTest::TempDir folder;
        Relocate(folder.Path());
        Launch();
        Unlock(1, 1, 50);
        // A sum of 0 counts as a factor of 1, so the income stays 50; 2 and 3 give 50 * 5 = 250; a
        // multiplier for level 2 leaves level 1 at 50.
        for (std::size_t i = 0; i < c.buffers.size(); ++i) Buy(static_cast<std::int32_t>(i + 1), c.buffers[i]);
        Service();
        Run(0.75);
        EXPECT_EQ(Money(), "0") << "nothing before the first second";
        Run(0.25);
        EXPECT_EQ(Money(), c.perSecond);
        Run(2);
        EXPECT_EQ(Info().Money().Value(), Engine::BigInteger::Parse(c.perSecond) * 3);
    }
}

TEST_F(TrainServerTest, ASlowLevelPaysOnTheFirstTickAfterMoreThanItsIntervalSinceItsLastPayout) {
    // Speed 5 means more than 5 seconds must pass, so on whole-second ticks the payout falls on
    // the sixth. With a profit of 7 the money is 7 after 6 seconds and 14 after 12.
    auto slow = Unlock(2, 5, 7);
    auto& service = Service();
    // The first query counts as a payout: the training tab asks at once.
    EXPECT_EQ(service.GetCountDown(*slow), 6);
    Run(3);
    EXPECT_EQ(service.GetCountDown(*slow), 3);
    EXPECT_EQ(service.GetCountDownMilliseconds(*slow), 3000);
    Run(2);
    EXPECT_EQ(Money(), "0") << "5 seconds are not more than 5";
    Run(1);
    EXPECT_EQ(Money(), "7");
    EXPECT_EQ(service.GetCountDown(*slow), 6);
    Run(5);
    EXPECT_EQ(Money(), "7");
    Run(1);
    EXPECT_EQ(Money(), "14");
}

TEST_F(TrainServerTest, ALongFramePaysEachWholeSecondItCoveredOnceAtThatSecondsOwnTime) {
    Unlock(1, 1, 50);
    Unlock(2, 2, 1000); // first asked at 1 s, then due at 4, 7, 10 s
    Service();
    // A single frame of 10.5 seconds holds ten whole ticks: level 1 pays ten times 50 and level 2
    // three times 1000, 3500 in all.
    rt->RunFrames(1, 10.5);
    EXPECT_EQ(Money(), std::to_string(10 * 50 + 3 * 1000));
    Run(0.5);
    EXPECT_EQ(Money(), std::to_string(11 * 50 + 3 * 1000)) << "the half second left over counts towards the next";
}

TEST_F(TrainServerTest, PausedTimeIsNeitherPaidNorOwed) {
    Unlock(1, 1, 50);
    Service();
    // Two seconds are paid and half a second is carried. The pause adds nothing to it: two more
    // quarters afterwards complete the third second and bring 150.
    Run(2.5);
    EXPECT_EQ(Money(), "100");
    Engine::Application::NotifyPause(true);
    Run(60);
    EXPECT_EQ(Money(), "100");
    Engine::Application::NotifyPause(false);
    Run(0.25);
    EXPECT_EQ(Money(), "100") << "the half second before the pause still needs its other half";
    Run(0.25);
    EXPECT_EQ(Money(), "150");
}

TEST_F(TrainServerTest, ATickWritesThePlayerRecordOnceAndNeverOnTheMainThread) {
    for (std::int32_t level = 1; level <= 3; ++level) Unlock(level, 1, 10);
    Service();
    Engine::Random::SetSource([] { return 0.01; }); // every payout brings a red packet
    auto ticket = RecordWriter::For(Info().FilePath()).Ticket();
    {
        // With the writer held, the file can only show what was written before this block, while
        // the tickets still count the saves that were asked for.
        HeldWriter held;
        Run(1);
        EXPECT_EQ(Money(), "30");
        EXPECT_EQ(SavesSince(ticket), 1u) << "three payouts and three red packets, one write";
        auto file = Stored("PlayerInfo");
        EXPECT_EQ(file.value("_money", std::string()), "0") << "the tick did not wait for the file";
    }
    // Must stay outside the block above: the flush waits for the queue, which moves on only once
    // held has been released.
    EXPECT_EQ(StoredMoney(), "30");
    auto file = Stored("PlayerInfo");
    for (const auto& level : file["_unlockPetsList"]) EXPECT_TRUE(level.value("_hasReward", false));

    Run(1);
    EXPECT_EQ(SavesSince(ticket), 1u);
    EXPECT_EQ(StoredMoney(), "60");
}

TEST_F(TrainServerTest, PausingOrQuittingWritesTheLastStateAtOnce) {
    Unlock(1, 1, 50);
    Service();
    HeldWriter held;
    Run(2);
    // Two ticks have queued their writes behind the held job, so the file still has the starting
    // amount.
    EXPECT_EQ(Stored("PlayerInfo").value("_money", std::string()), "0");
    Engine::Application::NotifyPause(true);
    EXPECT_EQ(Stored("PlayerInfo").value("_money", std::string()), "100") << "written by the pause itself";
    held.Release();
    EXPECT_EQ(StoredMoney(), "100") << "the older background writes do not overwrite it";

    Engine::Application::NotifyPause(false);
    // The first holder is already released, so the quit needs a new one to prove that it writes
    // without the queue.
    HeldWriter again;
    Run(1);
    Engine::Application::NotifyQuit();
    EXPECT_EQ(Stored("PlayerInfo").value("_money", std::string()), "150");
}

TEST_F(TrainServerTest, RedPacketsComeWithThreePayoutsInAHundredAndWaitToBeClaimed) {
    auto level = Unlock(1, 1, 50);
    Service();
    int rolls = 0;
    // The source's answers are read as rolls out of a hundred: 0.5 is 50, 0.02 is 2 and 0.9 is 90,
    // and only the 2 wins.
    std::vector<double> answers = {0.5, 0.02, 0.9};
    Engine::Random::SetSource([&] { return answers[static_cast<std::size_t>(rolls++) % answers.size()]; });
    Run(1);
    EXPECT_FALSE(level->HasReward()) << "a roll of 50";
    Run(1);
    EXPECT_TRUE(level->HasReward()) << "a roll of 2";
    Run(3);
    EXPECT_EQ(rolls, 2) << "a waiting red packet is not rolled for again";
    EXPECT_EQ(Money(), "250");

    // Clearing the reward lets the next payout roll again, which takes the third answer.
    Info().UpdatePetRewardState(1, false); // claimed
    Run(1);
    EXPECT_EQ(rolls, 3);
    EXPECT_FALSE(level->HasReward()) << "a roll of 90";
}

TEST_F(TrainServerTest, ASecondInitChangesNothingAndAnInvestmentBoughtWhileRunningCountsAtOnce) {
    Unlock(1, 1, 50);
    Service();
    // If the second Init started another tick, the first second would pay 100 instead of 50.
    Service();
    Run(1);
    EXPECT_EQ(Money(), "50");
    // Bought between two ticks, it doubles the very next payout: 50 + 100 = 150. The multiplier of
    // 3 bought later makes 5 for level 1 alone, so 250 more gives 400.
    Buy(7, {0, 2});
    EXPECT_EQ(TrainServer::Instance()->AllBuffer, 2);
    EXPECT_EQ(TrainServer::Instance()->GetBufferMul(1), 2);
    Run(1);
    EXPECT_EQ(Money(), "150");
    Buy(8, {1, 3});
    EXPECT_EQ(TrainServer::Instance()->GetBufferMul(1), 5);
    EXPECT_EQ(TrainServer::Instance()->GetBufferMul(2), 2);
    Run(1);
    EXPECT_EQ(Money(), "400");
}

TEST_F(TrainServerTest, TheTrainingStepsAreFoundByStarAndFans) {
    auto& service = Service();
    auto step = service.FindTrainCfgEntryByFans(10, 1);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->DataId(), 10001);
    EXPECT_EQ(step->Rewardtime(), 4);
    EXPECT_EQ(service.FindTrainCfgEntryByFans(10, 1000000), nullptr) << "no step at those fans";
    EXPECT_EQ(service.FindTrainCfgEntryByFans(99999, 0), nullptr) << "no such star";
}

// A plain TEST, because the fixture launches the player and so loads the records. Here the service
// ticks for three seconds with nothing to pay and has to report that and carry on.
TEST(TrainServerWithoutRecords, StartsAndPaysNothingUntilTheRecordsExist) {
    Engine::FakeTimeRuntime runtime;
    // The framework's state ends with this engine and takes the service with it, so the next
    // test in this process starts a fresh one.
    OFramework::FrameworkScope::Current();
    Engine::LogCapture log{true};
    TrainServer::Instance()->Init();
    runtime.RunFor(3, 0.25);
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "the player records are not loaded"));
    EXPECT_EQ(TrainServer::Instance()->FindTrainCfgEntryByFans(10, 0), nullptr);
}

TEST_F(TrainServerTest, AFailingWriteIsLoggedOnceAndTheIncomeGoesOn) {
    Unlock(1, 1, 50);
    Service();
    const std::string file = Info().FilePath();
    std::filesystem::remove(file);
    std::filesystem::create_directory(file); // nothing can be renamed over a folder
    // Flushing after each second makes every payout's write fail on its own, so three failures
    // stand against the single error expected below.
    for (int second = 0; second < 3; ++second) {
        Run(1);
        SaveQueue::Current().Flush();
    }
    Run(0.25); // the last completion reaches the main thread
    EXPECT_EQ(Money(), "150");
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1u);
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "the player record cannot be written"));

    // With the folder gone the next write succeeds. It holds the whole amount, so the three
    // payouts whose writes failed are in the 200 as well.
    std::filesystem::remove(file);
    Run(1);
    EXPECT_EQ(StoredMoney(), "200");
    Run(0.25);
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Log, "the player record is written again"));
}
