#pragma once
// Script mode's language: the headless UI driver as text, one command a line ("#" starts a
// comment line). The README lists the commands; ScriptRunner runs them. A PATH may be a pattern
// ("**/UIMain/moneyText", see UiDriver::Find); a TEXT is the rest of the line, or a "quoted"
// text with \", \\ and \n escapes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Star::App {

struct ScriptLine {
    int number = 0;
    std::string command;
    // As written, but for wait-until: PATH, the limit's seconds ("10" unless given), then TEXT
    // when given.
    std::vector<std::string> arguments;
    std::string source; // the line as written
};

struct ParsedScript {
    std::string name; // for messages ("smoke.txt:3: ...")
    std::vector<ScriptLine> lines;
    std::string error; // empty when every line is a command
};

ParsedScript ParseScript(std::string_view text, std::string_view name);
// Reads and parses a script file, named by its file name; a file that cannot be read is an error.
ParsedScript LoadScript(const std::string& file);

// The argument readers the parser checks lines with and the runner reads them by.
bool ReadCount(const std::string& text, int& out);
// Non-negative seconds, at most 100 years.
bool ReadSeconds(const std::string& text, double& out);
// The frames a span of seconds takes in frames of 1/60 s: whole frames, at least the seconds.
int FramesFor(double seconds);

// A clock line's moment: an ISO-8601 time, or "+DURATION" after `utcNowMilliseconds`.
std::optional<std::int64_t> ReadClockTarget(const std::string& text, std::int64_t utcNowMilliseconds);

} // namespace Star::App
