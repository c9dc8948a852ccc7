// The SIGKILL run: sessions in child processes journal their file writes (WriteJournal.h); the
// parent kills each at a random moment, compares the files with the journal, and the next
// session loads what the kill left.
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
#include "app/bot/WriteJournal.h"
#include "platform/runtime/ChildProcess.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"

namespace Star::Bot {

namespace fs = std::filesystem;

int RunJournaledSession(const BotOptions& options, const std::string& baseUrl, const fs::path& clockFile, const fs::path& journal) {
    if (!StartWriteJournal(journal)) {
        std::cerr << "star-bot: cannot open the journal " << journal << '\n';
        return 2;
    }
    Tally tally;
    // The parent's back end keeps its clock with this session's true time.
    auto setClock = [clock = ClockFile(clockFile)](std::int64_t seconds) mutable { clock.Set(seconds); };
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
                                      backend.ClockFilePath().string(),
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
        for (const auto& problem : CompareWithWriteJournal(journal)) {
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
