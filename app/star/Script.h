#pragma once
// Script mode: the headless UI driver as text, one command a line ("#" starts a comment line):
//   frames N                 run N frames
//   wait SECONDS             run that many seconds of frames (1/60 s each, rounded up)
//   tap PATH                 tap the element at PATH (its first segment a scene root)
//   expect-text PATH TEXT    the label at PATH shows TEXT (tags left out); TEXT is the rest of
//                            the line, or a "quoted" text
//   expect-active PATH       the element exists and is active in the hierarchy
//   expect-inactive PATH     the element is missing or inactive
//   screenshot FILE          write a PNG of the screen
//   quit                     end the game
// The run stops at the first failed expect- line (or a tap of a missing element), naming it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class UiDriver;
}

namespace Star::App {

struct ScriptLine {
    int number = 0;
    std::string command;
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

class ScriptRunner {
public:
    using Screenshot = std::function<bool(const std::string& file)>;
    ScriptRunner(Engine::UiDriver& driver, Screenshot screenshot) : driver_(driver), screenshot_(std::move(screenshot)) {}

    struct Outcome {
        bool failed = false;
        bool quit = false;    // a quit line, or the quit request of the game or the window
        std::string message;  // what failed, naming the line
    };
    Outcome Run(const std::vector<ScriptLine>& lines, std::string_view name);

private:
    // Empty when the line holds; else what went wrong.
    std::string Execute(const ScriptLine& line, bool& quit);

    Engine::UiDriver& driver_;
    Screenshot screenshot_;
};

} // namespace Star::App
