// A restart in a fresh process: the records one run of the game writes load in another with
// the same values. The test runs itself a second time as that process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/data/TaskUtil.h"
#include "tests/game/data/PlayerFixture.h"

// Checks that a game's saved records survive a restart by comparing two JSON snapshots, one from
// the process that wrote them and one from a process that only loaded them. The first run fills
// the records, saves them, takes its snapshot and starts its own executable again with two extra
// environment variables. The second run sees those variables, loads the same folder, writes its
// snapshot to a file there and exits. Both sides use the same snapshot code, so a value left out
// of it can be lost without failing the test.
extern char** environ;

using namespace StarTest;
using namespace Star::Data;
using Engine::Json;

namespace {

// Its presence in the environment is what makes a run the second process; RunFreshProcess sets it
// together with the time.
constexpr const char* kChildFolder = "STAR_RESTART_DATA";
constexpr const char* kChildTime = "STAR_RESTART_AT";

Json PetJson(const Pet& pet) {
    return Json{{"id", pet.PetID()},          {"level", pet.Level()},         {"sex", static_cast<int>(pet.Sex())},
                {"speed", pet.ProfitSpeed()}, {"profit", pet.ProfitNum().ToString()}, {"fans", pet.FansNum()},
                {"pos", pet.PetPos()},        {"reward", pet.HasReward()},    {"trainLv", pet.TrainLv()},
                {"state", static_cast<int>(pet.State())}};
}

// The key is written beside the pet, so a pet filed under the wrong key shows up even when its own
// fields are right. The array also keeps the map's iteration order, which therefore has to match
// too.
Json MapJson(const PlayerInfoData::PetMap& map) {
    Json out = Json::array();
    for (const auto& [key, pet] : map) out.push_back(Json{{"key", key}, {"pet", PetJson(*pet)}});
    return out;
}

// Everything the game reads of its records, through the records' own interfaces. The uids are
// left out: they are never stored, and the user record brings them at every start.
Json Snapshot(LocalStorage& storage) {
    PlayerData& player = LocalStorage::PlayerData();
    PlayerInfoData& info = storage.PlayerInfoData();
    EconomyData& economy = storage.EconomyData();
    InvestData& invest = storage.InvestData();
    WithdrawData& withdraw = storage.WithdrawData();
    Json shoots = Json::array();
    // A null list and an empty one both give an empty array here.
    if (economy.ShootInfos())
        for (const auto& s : *economy.ShootInfos()) shoots.push_back(Json{{"time", s.Time()}, {"film", s.FilmId()}, {"pets", s.PetIds()}});
    Json buffers = Json::array();
    for (const auto& b : invest.BufferList()) buffers.push_back(Json{b.ID(), b.Buffer2Level(), b.Mul()});
    Json claimed = Json::array();
    for (int bit = 0; bit < 32; ++bit)
        if (Star::TaskUtil::IsGained(bit)) claimed.push_back(bit);
    return Json{
        {"player", {player.Coin().Value(), player.Cash().Value(), player.AccountType().Value(),
                    player.NickName().Value(), player.Avatar().Value(), player.FirstLoginTime().Value(),
                    player.PlayDays().Value(), player.IsPrivacyAgree().Value(), player.IsBindWechat().Value()}},
        {"info", {info.Money().Value().ToString(), info.Cash().Value(), info.AccountType().Value(), info.Avatar().Value(),
                  info.RecruitNum().Value(), info.RecruitMaxNum().Value(), info.totalCombineCount, info.totalTrainCount,
                  info.levelReach}},
        {"roster", MapJson(info.PetsDic())},
        {"unlocked", MapJson(info.UnlockPetsDic())},
        {"economy", {economy.TotalCount(), economy.DayCountRc().Value(), shoots}},
        {"invest", {invest.BufferCount().Value(), buffers, invest.Contains(4), invest.Contains(9)}},
        {"withdraw", {withdraw.LastActiveTime().Value(), withdraw.ContinuousActiveDayCount()}},
        {"claimed", claimed},
    };
}

// Runs this test again in a new process on `folder` at wall time `utcMs`; answers its exit status.
int RunFreshProcess(const std::string& folder, std::int64_t utcMs, const std::string& output) {
    // Limits the child to this one test; without the filter it would run every test in the binary.
    const std::string filter = std::string("--gtest_filter=") + testing::UnitTest::GetInstance()->current_test_suite()->name() +
                               "." + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::vector<std::string> args{"/proc/self/exe", filter};
    // These two go ahead of the inherited variables because getenv takes the first match.
    std::vector<std::string> env{std::string(kChildFolder) + "=" + folder, std::string(kChildTime) + "=" + std::to_string(utcMs)};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    // The pointers refer into the strings of args and env, so they are collected only once both
    // vectors have stopped growing. Each list must end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: stdout is opened on the file first, then stderr
    // is made a copy of it. Reversed, stderr would still go to the parent's stdout.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal has no exit status and counts as -1, like a failed spawn or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// The child branch returns before any record is filled, so the child never starts a process of its
// own.
TEST_F(PlayerTest, RecordsWrittenByOneProcessLoadInAFreshOne) {
    if (const char* folder = std::getenv(kChildFolder)) {
        // The second process: load the first one's files and say what the game sees.
        Relocate(folder);
        Launch(std::stoll(std::getenv(kChildTime)), 8 * 3600);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the parent's wait ends.
        std::ofstream(std::string(folder) + "/seen.json") << Engine::ToJsonText(Snapshot(Storage()), true);
        return;
    }

    const std::int64_t now = kMarch10Morning;
    Launch(now, 8 * 3600);
    Player().InitServerData({"", 4711, 2, "星探", "https://a.example/a.png", static_cast<std::int32_t>(now / 1000), 6});
    Info().InitServerData({"", 4711, 2, "星探", "https://a.example/a.png", static_cast<std::int32_t>(now / 1000), 6}, {3, 80});
    // 29 digits, more than a 64-bit integer or a double can hold exactly, so a narrowing on the
    // way to disk would show.
    Info().Money() = Engine::BigInteger::Parse("98765432109876543210987654321");
    Info().Cash() = 1234;
    Info().RecruitNum() = 13;
    Player().IsPrivacyAgree() = true;
    // Ids are level * 10 + sex: 10, 31, 30 and 61. The speed 6 - level % 5 gives 5, 3, 3 and 5.
    for (auto [level, pos, sex] : std::vector<std::tuple<int, int, int>>{{1, 0, 0}, {3, 4, 1}, {3, 7, 0}, {6, 2, 1}}) {
        auto pet = std::make_shared<Pet>(level * 10 + sex, level, sex, 6 - level % 5, level * 1000, level * 3);
        pet->SetPetPos(pos);
        Info().AddPet(pet);
    }
    Info().RemovePet(*(*Info().PetsDic().Find(4)));
    Info().AddPet([] {
        auto pet = std::make_shared<Pet>(50, 5, 0, 3, 77777, 20);
        pet->SetPetPos(9);
        return pet;
    }()); // takes the place of the star at 4
    Info().UpdatePetFansNum(3, 12);
    Info().UpdatePetRewardState(6, true);
    Info().levelReach = 6;
    Info().totalCombineCount = 5;
    EconomyData& economy = Storage().EconomyData();
    economy.AddShoot(ShootInfo::CreateShoot(103, {10, 31, 50, 61}), true);
    economy.AddShoot(ShootInfo::CreateShoot(107, {30, 50, 61, 10}), true);
    economy.RemoveShoot(103);
    // Snapshot asks Contains about 4 and 9, the first arguments here; change them together.
    Storage().InvestData().AddBufferList({SpeedBuffer::Create(4, 0, 2), SpeedBuffer::Create(9, 6, 5)});
    SyncServerClock();
    Storage().WithdrawData().OnServerTimeOK();
    Storage().WithdrawData().Active();
    Star::TaskUtil::SetItemGainedState(0);
    Star::TaskUtil::SetItemGainedState(7);
    LocalStorage::SaveAll();
    Leave();
    // Taken from the live records rather than read back from disk, so the comparison covers the
    // saving as well as the loading. It has to come before the runtime is released.
    const Json written = Snapshot(Storage());
    rt.reset(); // this run of the game ends

    const std::string output = data / "child.log";
    // The child gets the same wall time as this run, so no day passes between the two snapshots.
    ASSERT_EQ(RunFreshProcess(data.Path().string(), now, output), 0) << ReadAll(output);
    const auto seen = Engine::ParseJson(ReadAll(data / "seen.json"));
    ASSERT_TRUE(seen) << ReadAll(output);
    EXPECT_EQ(*seen, written) << "written:\n" << Engine::ToJsonText(written, true) << "\nseen:\n" << Engine::ToJsonText(*seen, true);
}
