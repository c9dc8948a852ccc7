// star-bot: the play-testing bot (docs/bot.md).
#include <filesystem>
#include <iostream>

#include "app/bot/BotCommandLine.h"

// Hands the parsed command to one of three jobs: play, the kill run or a journaled session. The
// executable's own path is read first, since the parser and the kill run take it. The job's result
// is the exit code; a standard exception is printed and gives 2.
int main(int argc, char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    int exitCode = 0;
    const auto command = Star::Bot::ParseBotCommandLine(argc, argv, self, exitCode);
    if (!command) return exitCode;
    try {
        switch (command->kind) {
        case Star::Bot::BotCommand::Kind::Play: return Star::Bot::RunBot(command->options);
        case Star::Bot::BotCommand::Kind::Kill: return Star::Bot::RunKillRun(command->options, self, command->kills);
        case Star::Bot::BotCommand::Kind::Session:
            return Star::Bot::RunJournaledSession(command->options, command->baseUrl, command->clockFile, command->journal);
        }
    } catch (const std::exception& e) {
        std::cerr << "star-bot: " << e.what() << '\n';
        return 2;
    }
    return 0;
}
