#pragma once
// star-bot's command line (docs/bot.md): "play" (the default) runs days of sessions, "kill" the
// SIGKILL run, and "session" is one journaled session that the kill run starts.
#include <filesystem>
#include <optional>
#include <string>

#include "app/bot/Bot.h"

namespace Star::Bot {

struct BotCommand {
    enum class Kind { Play, Kill, Session } kind = Kind::Play;
    BotOptions options;
    int kills = 200;
    std::string baseUrl;              // session: the parent's back end
    std::filesystem::path clockFile;  // session: its clock file
    std::filesystem::path journal;    // session: where the writes are journaled
};

// Reads the command line; nothing when the process should end at once (help, or a bad flag,
// already printed), with `exitCode` 0 for help and 2 otherwise. Paths left out are found beside
// `executable`: the assets, star-backend and its development configuration.
std::optional<BotCommand> ParseBotCommandLine(int argc, const char* const* argv, const std::filesystem::path& executable,
                                              int& exitCode);

} // namespace Star::Bot
