// The SIGKILL run. A session in a child process journals each file write just before the write
// replaces its file (the stage at which the complete new content sits in the temporary file);
// the parent kills the child at a random moment and compares every written file with the
// journal. The file writes of one path are ordered, so a crash may lose at most the write whose
// journal line came last: a file must hold its last or its next-to-last journaled content.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "app/bot/BackEnd.h"
#include "app/bot/Bot.h"
#include "app/bot/Report.h"
#include "app/bot/Session.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/ChildProcess.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"

namespace Star::Bot {
namespace {

namespace fs = std::filesystem;

int journalFd = -1;

std::optional<std::string> ReadFile(const std::string& path) { return Engine::Files::ReadAll(path); }

// On the writer's thread, before the rename: "path<TAB>md5\n" in one append.
void JournalWrite(Engine::Files::WriteStage stage, const std::string& path) {
    if (stage != Engine::Files::WriteStage::BeforeRename || journalFd < 0) return;
    const auto content = ReadFile(path + ".tmp");
    const std::string line = path + '\t' + Engine::Crypto::Md5Hex(content.value_or("")) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(journalFd, line.data(), line.size());
}

// The journal: per path, its writes in order (md5 of each content).
std::map<std::string, std::vector<std::string>> ReadJournal(const fs::path& journal) {
    std::map<std::string, std::vector<std::string>> writes;
    std::ifstream in(journal);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos || line.size() != tab + 33) continue; // a line the kill cut short
        writes[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return writes;
}

// Every journaled file holds its last or next-to-last write; the problems found.
std::vector<std::string> CompareWithJournal(const fs::path& journal) {
    std::vector<std::string> problems;
    for (const auto& [path, writes] : ReadJournal(journal)) {
        const auto content = ReadFile(path);
        if (!content) {
            // Only a file's first write may be lost with the file itself.
            if (writes.size() > 1) problems.push_back(path + " is gone");
            continue;
        }
        const std::string md5 = Engine::Crypto::Md5Hex(*content);
        const bool last = md5 == writes.back();
        const bool previous = writes.size() > 1 && md5 == writes[writes.size() - 2];
        if (!last && !previous) {
            const auto older = std::find(writes.begin(), writes.end(), md5);
            problems.push_back(path + (older == writes.end() ? " holds content never written" : " holds an older write"));
        }
    }
    return problems;
}

} // namespace

int RunJournaledSession(const BotOptions& options, const std::string& baseUrl, const fs::path& clockFile, const fs::path& journal) {
    journalFd = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (journalFd < 0) {
        std::cerr << "star-bot: cannot open the journal " << journal << '\n';
        return 2;
    }
    Engine::Files::SetWriteStageHook(JournalWrite);
    Tally tally;
    // The parent's back end keeps its clock with this session's true time.
    auto setClock = [clockFile, last = std::int64_t{0}](std::int64_t seconds) mutable {
        if (seconds == last) return;
        last = seconds;
        const std::string temporary = clockFile.string() + ".new";
        std::ofstream(temporary) << seconds << '\n';
        std::rename(temporary.c_str(), clockFile.c_str());
    };
    Session session({options.startUtcMs, 0, options.offsetSeconds, options.dataDir, options.assetRoot, baseUrl}, setClock);
    if (!session.Start()) return 1;
    std::cout << "session started" << std::endl;
    Policy policy(options.policy, session.Driver(), tally);
    double next = 0;
    while (session.PlaySeconds() < options.sessionMinutes * 60) {
        if (session.PlaySeconds() >= next) {
            policy.Act(session.PlaySeconds());
            next = session.PlaySeconds() + options.thinkSeconds;
        }
        session.Frame();
    }
    session.Close();
    return 0;
}

int RunKillRun(const BotOptions& options, const fs::path& self, int times) {
    BackEnd backend({options.backendProgram, options.backendConfig, options.dataDir / "backend", {}});
    std::int64_t trueMs = options.startUtcMs;
    backend.Start(trueMs / 1000);
    Engine::Files::CreateDirectories(options.dataDir.string());
    const fs::path journal = options.dataDir / "writes.journal";
    std::mt19937 rng(options.seed);
    // Killed between the first frames of the start-up and a few seconds of play.
    std::uniform_int_distribution<int> killAfterMs(20, 3000);
    int failures = 0, loadProblems = 0;
    for (int i = 1; i <= times; ++i) {
        trueMs += 10 * 60 * 1000; // ten minutes away between two sessions
        std::vector<std::string> argv{self.string(),
                                      "session",
                                      "--data-dir",
                                      options.dataDir.string(),
                                      "--assets",
                                      options.assetRoot.string(),
                                      "--base-url",
                                      backend.BaseUrl(),
                                      "--clock-file",
                                      (options.dataDir / "backend/clock.txt").string(),
                                      "--journal",
                                      journal.string(),
                                      "--start-ms",
                                      std::to_string(trueMs),
                                      "--session-minutes",
                                      "30"};
        Engine::ChildProcess child(argv);
        // Every other kill lands anywhere from the start-up on, the rest during play.
        const bool duringPlay = i % 2 == 0;
        bool started = true;
        if (duringPlay)
            started = child.WaitForLine([](const std::string& line) -> std::optional<std::string> {
                               return line == "session started" ? std::optional<std::string>(line) : std::nullopt;
                           }, std::chrono::seconds(60)).has_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
        child.Kill();
        const std::string output = child.Output();
        // The start-up of this session loaded what the previous kill left.
        for (const char* unreadable : {"cannot be read", "Unreadable save", "直接解析失败", "is unreadable", "have members that cannot"}) {
            if (output.find(unreadable) != std::string::npos) {
                ++loadProblems;
                std::cout << "kill " << i << ": the records did not load cleanly: " << unreadable << '\n';
            }
        }
        if (!started) {
            ++failures;
            std::cout << "kill " << i << ": the session did not start\n" << output.substr(0, 2000) << '\n';
        }
        for (const auto& problem : CompareWithJournal(journal)) {
            ++failures;
            std::cout << "kill " << i << ": " << problem << '\n';
        }
        if (i % 20 == 0) std::cout << i << " kills, " << failures << " failures, " << loadProblems << " unclean loads" << std::endl;
    }
    const bool ok = failures == 0 && loadProblems == 0;
    std::cout << times << " kills: " << (ok ? "every record loads back as before or after its last write" : "FAILED") << " ("
              << failures << " failures, " << loadProblems << " unclean loads)\n";
    return ok ? 0 : 1;
}

} // namespace Star::Bot
